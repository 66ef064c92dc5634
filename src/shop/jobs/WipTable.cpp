/*
 * Describes the WIPDAT table and creates it when it is missing. checkWIP looks for the table
 * first. Only when it is absent does checkWIP open a transaction, create the table from wipLayout
 * and fill it from JOBLOG joined to STOCK. As checkWIP goes it records which step it is on, so a
 * failure reports that step and wipStepText can put it into words. The text sizes in the layout
 * match the SUBSTR cuts in the fill query.
 */
#include "WipTable.h"

#include "database/NeededNames.h"
#include "platform/db/Database.h"
#include "platform/db/Values.h"

namespace dk::jobs {

using db::FieldDef;
using db::FieldType;

db::TableDef wipLayout()
{
    db::TableDef t;
    t.name = wipTableName();
    // A shorthand for the many DateTime columns, which take no size or rule.
    auto dt = [](const char *n) { return FieldDef::of(QString::fromLatin1(n), FieldType::DateTime); };
    t.fields << FieldDef::text(QStringLiteral("JOBNO"), 8).req()
             << FieldDef::text(QStringLiteral("QUOTE"), 8).zeroLength()
             << dt("STARTDATE").req()
             << FieldDef::text(QStringLiteral("ACCTNO"), 10)
             << FieldDef::text(QStringLiteral("ACCTNAME"), 20)
             << FieldDef::text(QStringLiteral("DESC"), 45)
             << FieldDef::of(QStringLiteral("QTY"), FieldType::Double)
             << FieldDef::of(QStringLiteral("COST"), FieldType::Double)
             << FieldDef::of(QStringLiteral("PRICE"), FieldType::Double)
             << dt("PROOFDATE") << dt("DUEDATE")
             << dt("TYPTIME") << dt("ARTTIME") << dt("CAMTIME") << dt("STRIPTIME")
             << dt("PLATETIME") << dt("PRESSTIME") << dt("BINDTIME") << dt("DELIVERY")
             << FieldDef::of(QStringLiteral("PRESSNO"), FieldType::Integer)
             << FieldDef::text(QStringLiteral("PRESS"), 12).zeroLength()
             << FieldDef::text(QStringLiteral("STOCKID"), 4)
             << FieldDef::text(QStringLiteral("STOCKDESC"), 20)
             << dt("PRESSDATE") << dt("BINDDATE")
             << FieldDef::text(QStringLiteral("INKCOLORS"), 18).zeroLength()
             << dt("DUETIME")
             << FieldDef::text(QStringLiteral("SEG"), 1)
             << FieldDef::of(QStringLiteral("PRIORITY"), FieldType::Integer);
    // Each index is named after its single column: JOBNO for looking a job up and STARTDATE for
    // ordering by start.
    t.indexes << db::IndexDef{QStringLiteral("JOBNO"), {QStringLiteral("JOBNO")}}
              << db::IndexDef{QStringLiteral("STARTDATE"), {QStringLiteral("STARTDATE")}};
    return t;
}

QString wipStepText(WipStep step)
{
    switch (step) {
    case WipStep::Checking: return QStringLiteral(" while checking for WIP table.");
    case WipStep::Creating: return QStringLiteral(" while creating WIP table.");
    case WipStep::Filling: return QStringLiteral(" while populating WIP table.");
    }
    // Reached only for a value outside the three enumerators; it gives an empty string.
    return {};
}

Outcome checkWIP(db::Database &db, WipStep *failedAt)
{
    // Each DbError reports the step set last, so every step assignment must come before the call
    // it covers.
    WipStep step = WipStep::Checking;
    try {
        if (db.hasTable(wipTableName()))
            return Outcome::done();
        step = WipStep::Creating;
        // Both the early return below and a thrown error leave without commit, so a failed create
        // or fill does not leave a table behind.
        db::Transaction t(db);
        // Another station may have made it while this one waited for the lock.
        step = WipStep::Checking;
        if (db.hasTable(wipTableName()))
            return Outcome::done();
        step = WipStep::Creating;
        db.createTable(wipLayout());
        // Every job with a stock row; a row the table's rules refuse (no start
        // date, an empty account or description) is left out.
        step = WipStep::Filling;
        // One time-only value at midnight, bound to each of the eight placeholders for the stage
        // times TYPTIME through DELIVERY.
        const QVariant zero = QDateTime(db::timeOnlyDay(), QTime(0, 0));
        // INSERT OR IGNORE skips rows the table's rules refuse. The inner join leaves out jobs
        // whose STOCKNO matches no stock row. The SUBSTR cuts trim the account name, stock
        // description and description to the 20, 20 and 45 characters of their columns. PRICE and
        // PRESSNO start at 0, PRESS and INKCOLORS empty, SEG '0' and PRIORITY 9.
        db.exec(QStringLiteral(
                    "INSERT OR IGNORE INTO WIPDAT (JOBNO, STARTDATE, PROOFDATE, DUEDATE, ACCTNO, ACCTNAME, QUOTE, COST, "
                    "STOCKID, STOCKDESC, \"DESC\", QTY, PRESSDATE, BINDDATE, DUETIME, PRICE, TYPTIME, ARTTIME, CAMTIME, "
                    "STRIPTIME, PLATETIME, PRESSTIME, BINDTIME, DELIVERY, PRESSNO, PRESS, INKCOLORS, SEG, PRIORITY) "
                    "SELECT JOBLOG.JOB, JOBLOG.STARTDATE, JOBLOG.PROOFDATE, JOBLOG.DUEDATE, JOBLOG.ACCTNO, "
                    "SUBSTR(JOBLOG.ACCTNAME, 1, 20), JOBLOG.QUOTENO, JOBLOG.ESTCOST, JOBLOG.STOCKNO, "
                    "SUBSTR(STOCK.\"DESC\", 1, 20), SUBSTR(JOBLOG.\"DESC\", 1, 45), JOBLOG.QTY, JOBLOG.PRESSDATE, "
                    "JOBLOG.BINDDATE, JOBLOG.DUETIME, 0, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', '', '0', 9 "
                    "FROM JOBLOG INNER JOIN STOCK ON JOBLOG.STOCKNO = STOCK.STOCKID"),
                {zero, zero, zero, zero, zero, zero, zero, zero});
        t.commit();
        return Outcome::done();
    } catch (const db::DbError &e) {
        // failedAt may be null when the caller only needs the outcome.
        if (failedAt)
            *failedAt = step;
        return Outcome::failed(e);
    }
}

} // namespace dk::jobs
