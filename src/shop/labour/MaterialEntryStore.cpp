#include "MaterialEntryStore.h"

#include "BookingCodes.h"
#include "LabourTimes.h"

#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "shop/ChangedMeanwhile.h"
#include "shop/EntryText.h"
#include "platform/text/HoursMinutes.h"
#include "platform/db/SchemaSql.h"

#include <QRegularExpression>
#include <optional>
#include <tuple>

namespace dk::labour {

namespace {
constexpr int kStockIdLength = 4;
constexpr int kQuantityDigits = 8;

// The stock item's row (found with its rowid as RID) takes the figures,
// as text, the month's use in its column.
void putStockFigures(db::Database &db, const db::Row &stock, const QString &month, const dos::StockFigures &figures)
{
    db.exec(QStringLiteral("UPDATE STOCK SET AVAIL = ?, USED = ?, %1 = ? WHERE rowid = ?").arg(db::schema_sql::quoteIdent(month)),
            {figureText(figures.avail), figureText(figures.used), figureText(figures.inMonth), stock.value(QStringLiteral("RID"))});
}
} // namespace

QString MaterialEntryStore::monthColumn(int month)
{
    static const char *names[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    return QString::fromLatin1(names[qBound(1, month, 12) - 1]);
}

MaterialEntryStore::Problem MaterialEntryStore::problem(const MaterialEntry &e)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (e.emplId.trimmed().isEmpty())
        return {Field::Employee, QStringLiteral("Choose the employee first.")};
    const QString code = shop::paddedCode(e.matlCode, kStockIdLength).trimmed();
    if (code.isEmpty())
        return {Field::Material, QStringLiteral("Type the material code first.")};
    const std::tuple<Field, BookingCode, const QString &> codes[] = {
        {Field::Employee, BookingCode::Employee, e.emplId}, {Field::Material, BookingCode::Material, code}};
    for (const auto &[field, kind, text] : codes)
        if (const QString why = bookingCodeProblem(kind, text); !why.isEmpty())
            return {field, why};
    const QString qty = e.quantity.trimmed();
    if (qty.isEmpty())
        return {Field::Quantity, QStringLiteral("Type the quantity in sheets first.")};
    if (!digits.match(qty).hasMatch())
        return {Field::Quantity, QStringLiteral("The quantity \"%1\" must be a whole number of sheets.").arg(qty)};
    if (qty.size() > kQuantityDigits)
        return {Field::Quantity, QStringLiteral("The quantity \"%1\" is too large: at most %2 digits.").arg(qty).arg(kQuantityDigits)};
    if (qty.toLongLong() == 0)
        return {Field::Quantity, QStringLiteral("The quantity must be more than 0 sheets.")};
    return {};
}

Outcome MaterialEntryStore::save(const MaterialEntry &e, const QDateTime &now)
{
    if (const QString why = check(e); !why.isEmpty())
        return Outcome::refused(why);
    qint64 codeLine = 0;
    const Outcome saved = dos::SaveJournal::save(m_dos, [&](dos::SaveJournal &journal) { return write(e, now, journal, codeLine); });
    if (saved.ok())
        m_lastLine = codeLine;
    return saved;
}

Outcome MaterialEntryStore::write(const MaterialEntry &e, const QDateTime &now, dos::SaveJournal &journal, qint64 &codeLine)
{
    // Employee 5 typed is booked as 05, as Employees keeps it; a text that
    // is no employee's key is booked as typed.
    const QString empl = bookedEmployee(e.emplId).value_or(e.emplId.trimmed());
    const QString &job = e.job.text();
    const QString code = shop::paddedCode(e.matlCode, kStockIdLength).trimmed();
    const QString qtyText = QString::number(e.quantity.trimmed().toLongLong());
    const double qty = qtyText.toDouble();
    const QDate day = now.date();
    const QTime atSecond = QTime(now.time().hour(), now.time().minute(), now.time().second());
    const QDateTime moment(day, atSecond);
    const QString month = monthColumn(day.month());
    const QString hhnn = text::clockText(atSecond);
    if (Outcome o = shop::jobStillOnFile(m_db, job, e.jobShownOnFile); !o.ok())
        return o;

    QString desc = QStringLiteral("NON-STOCK");
    QString size = QStringLiteral("8.5x11");
    // The cartons the booking takes from a stock item.
    float cartons = 0;
    const auto stock = m_db.first(QStringLiteral("SELECT rowid AS RID, * FROM STOCK WHERE STOCKID = ? ORDER BY rowid LIMIT 1"),
                                  {code});
    if (stock) {
        float thous = figureValue(stock->text(QStringLiteral("THOUSPERCTN")));
        if (thous == 0.0f)
            thous = 1.0f;
        cartons = float(qty) / (1000.0f * thous);
        desc = stock->text(QStringLiteral("DESC"));
        size = stock->text(QStringLiteral("SIZE"));
        const float avail = figureValue(stock->text(QStringLiteral("AVAIL"))) - cartons;
        // USED falls with AVAIL: the DOS programs read the figures so.
        const float used = figureValue(stock->text(QStringLiteral("USED"))) - cartons;
        const float inMonth = figureValue(stock->text(month)) + cartons;
        putStockFigures(m_db, *stock, month, {avail, used, inMonth});
    } else {
        const float q = float(qty) / 1000.0f;
        m_db.insert(QStringLiteral("STOCK"), {"STOCKID", "DESC", "SIZE", "AVAIL", "USED", month},
                    {code, desc, size, figureText(-q), figureText(-q), figureText(q)});
    }

    m_db.insert(QStringLiteral("MODA"),
                {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "MATLCODE",
                 "QTY", "TERM"},
                {day, empl, moment, moment, hhnn, hhnn, QStringLiteral("00:00"), job, code, qty, 0});
    const qint64 modaId = m_db.lastInsertId();
    m_db.insert(QStringLiteral("INV"), {"DATE", "TERMID", "EMPLID", "TIME", "JOB", "MATLCODE", "DESC", "SIZE", "QTY"},
                {day, QStringLiteral("00"), empl, moment, job, code, desc, size, -qty});
    const qint64 invId = m_db.lastInsertId();
    const QStringList lineColumns{"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "JOB", "CODE", "ORDERBY", "MODAID", "INDOSFILE"};
    const QString noTime = QStringLiteral("00:00");
    // In compatible mode both lines go to the job's detail file below.
    const bool inFile = m_dos.compatible;
    m_db.insert(QStringLiteral("JOB"), lineColumns, {day, empl, atSecond, atSecond, noTime, job, code, 1, modaId, inFile});
    codeLine = m_db.lastInsertId();
    m_db.insert(QStringLiteral("JOB"), lineColumns, {day, empl, atSecond, atSecond, noTime, job, qtyText, 2, modaId, inFile});
    const qint64 qtyLine = m_db.lastInsertId();

    if (m_dos.compatible) {
        // Every DOS line is built from the rows this save wrote, found by key.
        const db::Row modaRow = *m_db.first(QStringLiteral("SELECT * FROM MODA WHERE ID = ?"), {modaId});
        const db::Row invRow = *m_db.first(QStringLiteral("SELECT * FROM INV WHERE rowid = ?"), {invId});
        const db::Row codeRow = *m_db.first(QStringLiteral("SELECT * FROM JOB WHERE ID = ?"), {codeLine});
        const db::Row qtyRow = *m_db.first(QStringLiteral("SELECT * FROM JOB WHERE ID = ?"), {qtyLine});
        // The writers show nothing: the first outcome that is not done
        // (the check's refusal first) is the save's, and the
        // transaction rolls back. Each write is noted in the journal
        // before it is made.
        if (Outcome checked = dos::checkDOSMatlEntry(m_dos, modaRow, invRow, codeRow, qtyRow); !checked.ok())
            return checked;
        // stock.dat's figures move by the booking's difference where the
        // item's record stands, after what the DOS version booked meanwhile;
        // the item's row takes what the record then holds.
        std::optional<dos::StockFigures> held;
        const Outcome written = journal.run(modaRow, [&] {
            Outcome written;
            // A non-stock row has no record in stock.dat: the file stays as it was.
            if (stock && dos::dosFileExists(m_dos.folder, QStringLiteral("stock.dat")))
                written = dos::moveDOSStock(m_dos, {code, day.month(), -cartons, -cartons, cartons}, held);
            if (written.ok())
                written = dos::writeDOSModa(m_dos, modaRow);
            if (written.ok())
                written = dos::writeDOSInv(m_dos, invRow);
            if (written.ok())
                written = dos::writeDOSJobMatl(m_dos, codeRow, qtyRow);
            return written;
        });
        if (written.ok() && held)
            putStockFigures(m_db, *stock, month, *held);
        return written;
    }
    return Outcome::done();
}

} // namespace dk::labour
