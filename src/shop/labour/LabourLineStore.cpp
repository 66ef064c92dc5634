#include "LabourLineStore.h"

#include "BookingCodes.h"
#include "LabourTimes.h"
#include "TimeEntryStore.h"

#include "shop/ChangedMeanwhile.h"
#include "shop/cost/CostRule.h"
#include "database/JobNumbers.h"
#include "database/RecordKeys.h"
#include "dos/files/DosFiles.h"
#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace dk::labour {

using db::Database;
using shop::StaleAct;
using shop::changedMeanwhile;
using shop::jobGoneText;
using shop::jobStillOnFile;

namespace {
QTime timeOf(const QString &text)
{
    return clockTime(text).value_or(QTime());
}

dos::JobLineValues dosValues(const LineValues &v)
{
    return {v.emplId.trimmed(), v.date, v.start, v.end, v.elapsed, v.code.trimmed()};
}

// The sheets of a material booking's quantity line: the number its code
// begins with, to the whole sheet (halves to the even neighbour), as the
// booking's transaction holds them.
double quantityOf(const QString &code)
{
    return std::nearbyint(text::leadingNumber(code));
}

// One move of an employee's minutes of a day.
struct MinutesMove {
    QString emplId;
    QDate day;
    int minutes = 0;
};

// How a line's save or delete moves the employees' minutes in EMPL_SUMMARY
// (the minutes files move by what the day files gain and lose, which the
// DOS write-back knows): a new line adds its minutes to its day; a line put
// on another employee or day takes them off the old day and adds them to
// the new; a corrected one moves its day by the difference; a deleted one
// takes them off. was: the line as stored (null for a new line); now: as
// saved (null when deleted). Material rows book no minutes.
QList<MinutesMove> minutesMoves(const LabourLine *was, const LabourLine *now)
{
    const LabourLine &line = now ? *now : *was;
    if (line.kind == 1 || line.kind == 2)
        return {};
    const auto minutes = [](const LabourLine &l) { return text::storedMinutes(l.values.elapsed).value_or(0); };
    const auto move = [](const LabourLine &l, int m) { return MinutesMove{l.values.emplId.trimmed(), l.values.date, m}; };
    if (!was)
        return {move(*now, minutes(*now))};
    if (!now)
        return {move(*was, -minutes(*was))};
    if (was->values.emplId.trimmed().compare(now->values.emplId.trimmed(), Qt::CaseInsensitive) != 0
        || was->values.date != now->values.date)
        return {move(*was, -minutes(*was)), move(*now, minutes(*now))};
    if (const int by = minutes(*now) - minutes(*was); by != 0)
        return {move(*now, by)};
    return {};
}
} // namespace

bool LabourLineStore::sameLine(const LabourLine &a, const LabourLine &b)
{
    const auto same = [](const QString &x, const QString &y) { return x.trimmed().compare(y.trimmed(), Qt::CaseInsensitive) == 0; };
    const LineValues &v = a.values, &w = b.values;
    return a.kind == b.kind && same(a.job, b.job) && same(v.emplId, w.emplId) && v.date == w.date && v.start == w.start
           && v.end == w.end && v.elapsed.trimmed() == w.elapsed.trimmed() && v.code.trimmed() == w.code.trimmed();
}

QString LabourLineStore::lineText(const LabourLine &l)
{
    const LineValues &v = l.values;
    return QStringLiteral("employee %1, %2, %3 to %4 (%5), %6")
        .arg(v.emplId.trimmed(), v.date.toString(QStringLiteral("MM/dd/yyyy")), v.start, v.end, v.elapsed, v.code.trimmed());
}

QStringList LabourLineStore::jobNumbers()
{
    return dk::jobNumbers(m_db);
}

std::optional<db::Row> LabourLineStore::header(const QString &job)
{
    return m_db.first(QStringLiteral("SELECT JOBLOG.JOB, JOBLOG.ACCTNAME, JOBLOG.\"DESC\", "
                                     "COALESCE(STOCK.STOCKID, '') || ' - ' || COALESCE(STOCK.\"DESC\", '') AS STOCK, "
                                     "JOBLOG.STARTDATE, JOBLOG.PROOFDATE, JOBLOG.DUEDATE, JOBLOG.QTY, JOBLOG.ESTCOST "
                                     "FROM JOBLOG LEFT JOIN STOCK ON JOBLOG.STOCKNO = STOCK.STOCKID WHERE JOBLOG.JOB = ?"),
                      {job});
}

QString LabourLineStore::linesSql()
{
    return QStringLiteral("SELECT ID AS RID, ID, JOB, EMPLID, DATE, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY, MODAID "
                          "FROM JOB WHERE JOB = ? ORDER BY ID");
}

db::Rows LabourLineStore::lines(const QString &job)
{
    return m_db.query(linesSql(), {job});
}

LabourLine LabourLineStore::fromRow(const db::Row &r)
{
    LabourLine l;
    l.id = r.integer(QStringLiteral("ID"));
    l.job = r.text(QStringLiteral("JOB"));
    l.kind = int(r.integer(QStringLiteral("ORDERBY")));
    l.values.emplId = r.text(QStringLiteral("EMPLID"));
    l.values.date = r.date(QStringLiteral("DATE"));
    l.values.start = text::clockText(r.time(QStringLiteral("LOGINTIME")));
    l.values.end = text::clockText(r.time(QStringLiteral("LOGOUTTIME")));
    l.values.elapsed = r.text(QStringLiteral("ELAPSED"));
    l.values.code = r.text(QStringLiteral("CODE"));
    l.inDosFiles = r.has(QStringLiteral("INDOSFILE")) && r.flag(QStringLiteral("INDOSFILE"));
    return l;
}

std::optional<LabourLine> LabourLineStore::line(qint64 id)
{
    const auto r = m_db.first(QStringLiteral("SELECT * FROM JOB WHERE ID = ?"), {id});
    if (!r)
        return std::nullopt;
    return fromRow(*r);
}

QString LabourLineStore::check(const LineValues &v)
{
    if (v.emplId.trimmed().isEmpty())
        return QStringLiteral("Empl ID must not be blank.");
    if (!v.date.isValid())
        return QStringLiteral("The date is not a day of the calendar. Type it as mm/dd/yyyy.");
    if (v.code.trimmed().isEmpty())
        return QStringLiteral("Op Codes must not be blank.");
    if (const QString why = clockTimesProblem(v.start, v.end); !why.isEmpty())
        return why;
    if (blankTime(v.elapsed))
        return QStringLiteral("The elapsed time is empty: type it as hh:mm.");
    if (v.elapsed.trimmed().size() != 5 || !text::readTypedTime(v.elapsed))
        return QStringLiteral("The elapsed time \"%1\" must read hh:mm (at most 23:59).").arg(v.elapsed);
    return {};
}

bool LabourLineStore::employeeOnFile(const QString &emplId)
{
    // In either form a store may hold the key in ("05", or 5 an older
    // version stored).
    const QStringList forms = text::keyForms(emplId, recordKey::Employee.width);
    QStringList marks;
    QVariantList params;
    for (const QString &f : forms) {
        marks << QStringLiteral("?");
        params << f;
    }
    return m_db.first(QStringLiteral("SELECT 1 FROM EMPLOYEES WHERE EMPLID IN (%1)").arg(marks.join(QLatin1String(", "))), params)
        .has_value();
}

std::optional<LabourLine> LabourLineStore::partner(const LabourLine &l)
{
    if (l.kind != 1 && l.kind != 2)
        return std::nullopt;
    const bool after = l.kind == 1;
    const auto r = m_db.first(after ? QStringLiteral("SELECT * FROM JOB WHERE ID > ? ORDER BY ID LIMIT 1")
                                    : QStringLiteral("SELECT * FROM JOB WHERE ID < ? ORDER BY ID DESC LIMIT 1"),
                              {l.id});
    if (!r || r->integer(QStringLiteral("ORDERBY")) != (after ? 2 : 1)
        || r->text(QStringLiteral("JOB")).compare(l.job, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return fromRow(*r);
}

qint64 LabourLineStore::linkedTransaction(const LabourLine &before, const std::optional<LabourLine> &other)
{
    QList<qint64> ids{before.id};
    if (other)
        ids << other->id;
    for (qint64 id : ids) {
        const QVariant m = m_db.scalar(QStringLiteral("SELECT MODA.ID FROM JOB JOIN MODA ON MODA.ID = JOB.MODAID WHERE JOB.ID = ?"), {id});
        if (!db::isNull(m) && m.isValid())
            return db::readLong(m);
    }
    // Not linked yet: the first transaction with the line's stored values
    // that no other line of the job names.
    const LineValues &v = before.values;
    QString sql = QStringLiteral("SELECT ID FROM MODA WHERE JOB = ? AND DATE >= ? AND DATE < ? AND EMPLID = ? AND SLOGINTIME = ? "
                                 "AND SLOGOUTTIME = ? AND ELAPSED = ? ");
    QVariantList params{before.job, v.date, v.date.addDays(1), v.emplId.trimmed(), v.start, v.end, v.elapsed};
    if (before.kind == 0) {
        sql += QStringLiteral("AND OPCODE = ? ");
        params << v.code.trimmed();
    } else {
        if (!other)
            return 0;
        const LabourLine &codeRow = before.kind == 1 ? before : *other;
        const LabourLine &qtyRow = before.kind == 1 ? *other : before;
        sql += QStringLiteral("AND MATLCODE = ? AND QTY = ? ");
        params << codeRow.values.code.trimmed() << quantityOf(qtyRow.values.code);
    }
    sql += QStringLiteral("AND ID NOT IN (SELECT MODAID FROM JOB WHERE JOB = ? AND MODAID IS NOT NULL) ORDER BY ID LIMIT 1");
    params << before.job;
    const QVariant m = m_db.scalar(sql, params);
    return m.isValid() && !db::isNull(m) ? db::readLong(m) : 0;
}

void LabourLineStore::writeLine(const JobNumber &job, LabourLine &l, const LabourLine &before, std::optional<CarriedRow> &carried)
{
    const bool isNew = l.id == 0;
    l.job = job.text();
    const LineValues &v = l.values;
    const QTime in = timeOf(v.start);
    const QTime out = timeOf(v.end);
    const QString empl = v.emplId.trimmed();
    const QString code = v.code.trimmed();
    if (!isNew)
        l.kind = before.kind;

    // The transaction: by its key, else by the stored values, else a new one.
    std::optional<LabourLine> other = isNew ? std::nullopt : partner(before);
    const bool material = l.kind == 1 || l.kind == 2;
    qint64 modaId = isNew ? 0 : linkedTransaction(before, other);
    const bool mirror = !material || other.has_value();
    if (mirror) {
        QString opCode, matlCode;
        QVariant qty;
        if (material) {
            matlCode = l.kind == 1 ? code : other->values.code.trimmed();
            const QString q = l.kind == 2 ? code : other->values.code.trimmed();
            qty = quantityOf(q);
        } else {
            opCode = code;
        }
        const QVariant start = material ? QVariant(QDateTime(v.date, in)) : QVariant(in);
        const QVariant end = material ? QVariant(QDateTime(v.date, out)) : QVariant(out);
        QVariantList values{l.job, v.date, empl, start, end, v.start, v.end, v.elapsed};
        if (modaId) {
            values << (material ? QVariant(matlCode) : QVariant(opCode));
            if (material)
                values << qty;
            values << modaId;
            m_db.exec(material ? QStringLiteral("UPDATE MODA SET JOB = ?, DATE = ?, EMPLID = ?, LOGINTIME = ?, LOGOUTTIME = ?, "
                                                "SLOGINTIME = ?, SLOGOUTTIME = ?, ELAPSED = ?, MATLCODE = ?, QTY = ? WHERE ID = ?")
                               : QStringLiteral("UPDATE MODA SET JOB = ?, DATE = ?, EMPLID = ?, LOGINTIME = ?, LOGOUTTIME = ?, "
                                                "SLOGINTIME = ?, SLOGOUTTIME = ?, ELAPSED = ?, OPCODE = ? WHERE ID = ?"),
                      values);
        } else {
            values << (material ? QVariant() : QVariant(opCode)) << (material ? QVariant(matlCode) : QVariant())
                   << (material ? qty : QVariant());
            m_db.insert(QStringLiteral("MODA"),
                        {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "OPCODE",
                         "MATLCODE", "QTY"},
                        values);
            modaId = m_db.lastInsertId();
        }
    }

    const QVariant link = modaId ? QVariant(modaId) : QVariant();
    if (isNew) {
        m_db.insert(QStringLiteral("JOB"), {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "JOB", "CODE", "MODAID"},
                    {v.date, empl, in, out, v.elapsed, l.job, code, link});
        l.id = m_db.lastInsertId();
    } else if (m_db.exec(QStringLiteral("UPDATE JOB SET DATE = ?, EMPLID = ?, LOGINTIME = ?, LOGOUTTIME = ?, ELAPSED = ?, "
                                        "CODE = ?, MODAID = ? WHERE ID = ?"),
                         {v.date, empl, in, out, v.elapsed, code, link, l.id})
               == 0) {
        throw db::DbError(3167, QStringLiteral("Record is deleted."));
    }
    if (other && modaId)
        m_db.exec(QStringLiteral("UPDATE JOB SET MODAID = ? WHERE ID = ?"), {modaId, other->id});
    // The booking's other row takes the employee, date and times of this
    // one, so that both rows stand where their transaction and day line do.
    if (other) {
        CarriedRow row{*other, *other};
        LineValues &o = row.now.values;
        o.emplId = empl;
        o.date = v.date;
        o.start = v.start;
        o.end = v.end;
        o.elapsed = v.elapsed;
        const LineValues &w = row.was.values;
        if (w.emplId.trimmed() != o.emplId || w.date != o.date || timeOf(w.start) != in || timeOf(w.end) != out || w.elapsed != o.elapsed) {
            m_db.exec(QStringLiteral("UPDATE JOB SET DATE = ?, EMPLID = ?, LOGINTIME = ?, LOGOUTTIME = ?, ELAPSED = ? WHERE ID = ?"),
                      {v.date, empl, in, out, v.elapsed, other->id});
            carried = row;
        }
    }

    // The employee's minutes of the day move by the difference.
    for (const MinutesMove &m : minutesMoves(isNew ? nullptr : &before, &l))
        addEmplMinutes(m_db, m.emplId, m.day, m.minutes);
}

QList<LabourLine> LabourLineStore::deleteLine(qint64 id)
{
    const auto l = line(id);
    if (!l)
        throw db::DbError(3167, QStringLiteral("Record is deleted."));
    QList<LabourLine> gone{*l};
    const auto other = partner(*l);
    if (other)
        gone << *other;
    const qint64 modaId = linkedTransaction(*l, other);
    if (modaId)
        m_db.exec(QStringLiteral("DELETE FROM MODA WHERE ID = ?"), {modaId});
    for (const LabourLine &g : gone)
        m_db.exec(QStringLiteral("DELETE FROM JOB WHERE ID = ?"), {g.id});
    for (const MinutesMove &m : minutesMoves(&*l, nullptr))
        addEmplMinutes(m_db, m.emplId, m.day, m.minutes);
    return gone;
}

QList<LabourLine> LabourLineStore::deleteJobLines(const QString &job)
{
    QList<LabourLine> gone;
    for (;;) {
        const QVariant id = m_db.scalar(QStringLiteral("SELECT ID FROM JOB WHERE JOB = ? ORDER BY ID LIMIT 1"), {job});
        if (!id.isValid() || db::isNull(id))
            return gone;
        gone += deleteLine(db::readLong(id));
    }
}

Outcome LabourLineStore::writeDos(const dos::Context &dos, const LabourLine &l, const LabourLine &before, bool stood,
                                  const std::optional<CarriedRow> &carried)
{
    // A line the DOS files do not hold goes into them as a new one: its
    // stored values find nothing of its own there.
    bool adding = !stood;
    dos::JobLine line{l.job, dosValues(l.values), stood ? dosValues(before.values) : dos::JobLineValues{}};
    // The booking's other row carried with the line is rewritten where the
    // files hold it; one they do not hold has nothing there to rewrite.
    const bool withPartner = carried && carried->was.inDosFiles;
    const dos::JobLine partnerLine{l.job, withPartner ? dosValues(carried->now.values) : dos::JobLineValues{},
                                   withPartner ? dosValues(carried->was.values) : dos::JobLineValues{}};
    return dos::writeDOSJobLine(dos, line, adding, l.kind, withPartner ? &partnerLine : nullptr);
}

Outcome LabourLineStore::deleteDos(const dos::Context &dos, const QList<LabourLine> &deleted)
{
    for (const LabourLine &l : deleted) {
        if (!l.inDosFiles)
            continue; // nothing of it to take out
        dos::JobLine line{l.job, {}, dosValues(l.values)};
        if (const Outcome o = dos::deleteDOSJobLine(dos, line, l.kind); !o.ok())
            return o;
    }
    return Outcome::done();
}

Outcome LabourLineStore::unchanged(const LabourLine &shown, const std::optional<LabourLine> &now, StaleAct act, bool compatible)
{
    if (now && sameLine(*now, shown))
        return Outcome::done();
    // A line gone with its job: the job was deleted or archived.
    if (!now && !m_db.first(QStringLiteral("SELECT 1 FROM JOBLOG WHERE JOB = ?"), {shown.job}))
        return Outcome::stale(jobGoneText(shown.job.trimmed()), true);
    return changedMeanwhile(QStringLiteral("line"), !now, act, compatible, now ? lineText(*now) : QString());
}

Outcome LabourLineStore::save(const JobNumber &job, LabourLine &l, const LabourLine &before, const dos::Context &dos, Step *stoppedAt,
                              bool jobShownOnFile)
{
    Step step = Step::Check;
    const auto stopped = [&](const Outcome &o) {
        if (stoppedAt)
            *stoppedAt = o.ok() ? Step::None : step;
        return o;
    };
    if (const QString why = check(l.values); !why.isEmpty())
        return stopped(Outcome::refused(why));
    const bool adding = l.id == 0;
    // The line's employee in the one form of the employee's key, as every
    // store and DOS file keeps it ("5" is 05). A line kept on its employee
    // keeps the id as it stands; a new line, or one put on another
    // employee, takes only an employee's key, of an employee on file.
    const bool keptEmployee = !adding && l.values.emplId.trimmed().compare(before.values.emplId.trimmed(), Qt::CaseInsensitive) == 0;
    if (const std::optional<QString> key = bookedEmployee(l.values.emplId))
        l.values.emplId = *key;
    else if (!keptEmployee)
        return stopped(Outcome::refused(bookedEmployeeProblem()));
    const bool newEmployee = adding || l.values.emplId.trimmed().compare(before.values.emplId.trimmed(), Qt::CaseInsensitive) != 0;
    LabourLine written = l;
    step = Step::Commit;
    // The DOS writes go back when the save does not commit.
    const Outcome saved = dos::SaveJournal::save(dos.on(m_db), [&](dos::SaveJournal &journal) {
        step = Step::Row;
        // The line as it stands now. The minutes move by the difference
        // from the line as the entry read it (before), and the DOS records
        // are found by its values: a line another station changed or
        // deleted since is not written over.
        const std::optional<LabourLine> stored = adding ? std::nullopt : line(l.id);
        if (!adding)
            if (Outcome o = unchanged(before, stored, StaleAct::Save, dos.compatible); !o.ok())
                return o;
        // The line rests on its job: one the view showed on file that
        // another station deleted or archived since takes no line.
        if (Outcome o = jobStillOnFile(m_db, job.text(), jobShownOnFile); !o.ok())
            return o;
        if (newEmployee && !employeeOnFile(written.values.emplId))
            return Outcome::refused(QStringLiteral("Employee %1 is not on file.").arg(written.values.emplId));
        // Whether the DOS files hold the line, as the database says now.
        const bool stood = stored && stored->inDosFiles;
        std::optional<CarriedRow> carried;
        writeLine(job, written, before, carried);
        // In compatible mode the detail file holds the line as saved once
        // the write-back below is done (else the save does not commit);
        // saved stand-alone, its values are not in the file. The booking's
        // other row, carried with it, stands there when it stood there.
        m_db.exec(QStringLiteral("UPDATE JOB SET INDOSFILE = ? WHERE ID = ?"), {dos.compatible, written.id});
        if (carried)
            m_db.exec(QStringLiteral("UPDATE JOB SET INDOSFILE = ? WHERE ID = ?"),
                      {dos.compatible && carried->was.inDosFiles, carried->now.id});
        step = Step::Dos;
        if (const Outcome o = journal.run([&] { return writeDos(dos.on(m_db), written, before, stood, carried); }); !o.ok())
            return o; // the transaction rolls back
        step = Step::Commit;
        return Outcome::done();
    });
    if (saved.ok())
        l = written;
    return stopped(saved);
}

Outcome LabourLineStore::remove(qint64 id, const dos::Context &dos, Step *stoppedAt, const std::optional<LabourLine> &shown)
{
    Step step = Step::Commit;
    const Outcome removed = dos::SaveJournal::save(dos.on(m_db), [&](dos::SaveJournal &journal) {
        step = Step::Row;
        // A line another station changed or deleted since it was shown is
        // not deleted: the user chose to delete the line as shown.
        if (shown)
            if (Outcome o = unchanged(*shown, line(id), StaleAct::Delete, dos.compatible); !o.ok())
                return o;
        const QList<LabourLine> gone = deleteLine(id);
        step = Step::Dos;
        if (const Outcome o = journal.run([&] { return deleteDos(dos.on(m_db), gone); }); !o.ok())
            return o;
        step = Step::Commit;
        return Outcome::done();
    });
    if (stoppedAt)
        *stoppedAt = removed.ok() ? Step::None : step;
    return removed;
}

} // namespace dk::labour
