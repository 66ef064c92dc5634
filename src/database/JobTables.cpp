/*
 * Builds the layouts of the job register JOBLOG and its archive JOBARCH from one shared field
 * list, and creates or upgrades those tables. JOBLOG differs only by a DESCRIPTION column and a
 * STATUS index. An older JOBLOG without DESCRIPTION gets that column, filled from DESC and DESC2
 * inside one transaction. Each create function catches DbError and passes it to
 * rethrowSystemCause; if that call returns, the function returns false.
 */
#include "JobTables.h"

namespace dk {

using namespace db;

namespace {
TableDef jobLayout(const QString &name, bool withDescription)
{
    TableDef t;
    t.name = name;
    // Every text column except JOB is built with zeroLength.
    auto text = [](const char *n, int size) { return FieldDef::text(n, size).zeroLength(); };
    t.fields << FieldDef::text("JOB", 8).req()
             << FieldDef::of("STARTDATE", FieldType::DateTime)
             << FieldDef::of("PROOFDATE", FieldType::DateTime)
             << FieldDef::of("DUEDATE", FieldType::DateTime)
             << text("ACCTNO", 10)
             << text("ACCTNAME", 25)
             << text("PRODCODE", 2)
             << text("PHONE", 14)
             << text("QUOTENO", 8)
             << FieldDef::of("ESTCOST", FieldType::Single)
             << text("STOCKNO", 4);
    // DESCRIPTION sits between STOCKNO and DESC, so the two layouts' field orders differ only by
    // that column.
    if (withDescription)
        t.fields << text("DESCRIPTION", 255);
    t.fields << text("DESC", 47)
             << text("DESC2", 29)
             << FieldDef::of("QTY", FieldType::Long)
             << FieldDef::of("STATUS", FieldType::Byte).dflt("0")
             << FieldDef::of("PRESSDATE", FieldType::DateTime)
             << FieldDef::of("BINDDATE", FieldType::DateTime)
             << FieldDef::of("DUETIME", FieldType::DateTime)
             << text("ESTHRS", 8)
             << text("CSRCODE", 2);
    // PrimaryKey on JOB is the only index given true as its third member; the six others each
    // cover one column and take its name.
    t.indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("JOB")}, true};
    for (const char *f : {"ACCTNO", "CSRCODE", "DUEDATE", "PRODCODE", "PROOFDATE", "STARTDATE"})
        t.indexes << IndexDef{QString::fromLatin1(f), {QString::fromLatin1(f)}};
    return t;
}
} // namespace

TableDef jobLogLayout()
{
    TableDef t = jobLayout(QStringLiteral("JOBLOG"), true);
    // The work-in-process views pick the open (or closed) jobs.
    t.indexes << IndexDef{QStringLiteral("STATUS"), {QStringLiteral("STATUS")}};
    return t;
}

TableDef jobArchLayout()
{
    return jobLayout(QStringLiteral("JOBARCH"), false);
}

bool createJobLogTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("JOBLOG"))) {
            db.createTable(jobLogLayout());
            return true;
        }
        // A JOBLOG that already has DESCRIPTION is taken as upgraded and is left unchanged.
        if (db.hasField(QStringLiteral("JOBLOG"), QStringLiteral("DESCRIPTION")))
            return true;
        // The new column and its filling land together or not at all.
        Transaction t(db);
        db.addField(QStringLiteral("JOBLOG"), FieldDef::text("DESCRIPTION", 255).zeroLength());
        // DESC is quoted because it is an SQL keyword. For example, DESC "  Flyers " and DESC2
        // "red" give "Flyers red"; a Null DESC2 adds no space, so that DESC alone gives "Flyers".
        db.exec(QStringLiteral(
            "UPDATE JOBLOG SET DESCRIPTION = COALESCE(TRIM(\"DESC\"), '') "
            "|| CASE WHEN DESC2 IS NULL THEN '' ELSE ' ' END || COALESCE(TRIM(DESC2), '')"));
        t.commit();
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

bool createJobArchTable(Database &db)
{
    try {
        // An existing JOBARCH is neither compared with the layout nor altered.
        if (!db.hasTable(QStringLiteral("JOBARCH")))
            db.createTable(jobArchLayout());
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

} // namespace dk
