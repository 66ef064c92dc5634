#include "LabourTables.h"
#include "ProgramState.h"

namespace dk {

using namespace db;

namespace {
QList<FieldDef> lineFields()
{
    return {
        FieldDef::text("JOB", 8).req(),
        FieldDef::of("DATE", FieldType::DateTime).req(),
        FieldDef::text("EMPLID", 4).req(),
        FieldDef::of("LOGINTIME", FieldType::DateTime).req(),
        FieldDef::of("LOGOUTTIME", FieldType::DateTime).req(),
        FieldDef::text("ELAPSED", 10),
        FieldDef::text("CODE", 8).req(),
        FieldDef::of("ORDERBY", FieldType::Integer),
    };
}
} // namespace

TableDef jobLinesLayout()
{
    TableDef t;
    t.name = QStringLiteral("JOB");
    t.fields = lineFields();
    t.fields << FieldDef::of("ID", FieldType::AutoNumber);
    // The transaction in MODA that mirrors the line (MODA.ID); empty for a
    // line that no booking of this program has linked yet.
    t.fields << FieldDef::of("MODAID", FieldType::Long);
    // True while the line stands in its job's DOS detail file: loaded from
    // it, or written to it by a save in compatible mode. A refresh deletes
    // only such a line, once the file no longer holds it.
    t.fields << FieldDef::of("INDOSFILE", FieldType::YesNo);
    for (const char *f : {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "CODE"})
        t.indexes << IndexDef{QString::fromLatin1(f), {QString::fromLatin1(f)}};
    // Covers what the cost figures read of a job's lines, so that they come
    // from the index alone.
    t.indexes << IndexDef{QStringLiteral("JobCost"), {QStringLiteral("JOB"), QStringLiteral("ORDERBY"), QStringLiteral("CODE"), QStringLiteral("ELAPSED")}};
    return t;
}

QList<NumberReference> numberReferences()
{
    return {{QStringLiteral("JOB"), QStringLiteral("MODAID"), QStringLiteral("MODA")}};
}

TableDef jobDetlArchLayout()
{
    TableDef t;
    t.name = QStringLiteral("JOBDETLARCH");
    t.fields = lineFields();
    for (const char *f : {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "CODE", "ORDERBY"})
        t.indexes << IndexDef{QString::fromLatin1(f), {QString::fromLatin1(f)}};
    return t;
}

TableDef maxJobLayout()
{
    TableDef t;
    t.name = QStringLiteral("MAXJOB");
    t.fields << FieldDef::text("JOB", 8).req();
    return t;
}

bool createJobTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("JOB"))) {
            db.createTable(jobLinesLayout());
            return true;
        }
        if (!db.hasField(QStringLiteral("JOB"), QStringLiteral("ORDERBY")))
            db.addField(QStringLiteral("JOB"), FieldDef::of("ORDERBY", FieldType::Integer));
        // The labour-line editor pairs material rows by the order they were added.
        if (!db.hasField(QStringLiteral("JOB"), QStringLiteral("ID")))
            db.addField(QStringLiteral("JOB"), FieldDef::of("ID", FieldType::AutoNumber));
        if (!db.hasField(QStringLiteral("JOB"), QStringLiteral("MODAID")))
            db.addField(QStringLiteral("JOB"), FieldDef::of("MODAID", FieldType::Long));
        if (!db.hasField(QStringLiteral("JOB"), QStringLiteral("INDOSFILE")))
            db.addField(QStringLiteral("JOB"), FieldDef::of("INDOSFILE", FieldType::YesNo));
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

bool upgradeModaId(Database &db)
{
    try {
        const QString moda = db.findTable(QStringLiteral("MODA"));
        if (moda.isEmpty())
            return true; // the terminal side makes it; nothing to give a key yet
        if (!db.hasField(moda, QStringLiteral("ID")))
            db.addField(moda, FieldDef::of("ID", FieldType::AutoNumber));
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

bool createJobDetlArchTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("JOBDETLARCH"))) {
            db.createTable(jobDetlArchLayout());
            return true;
        }
        if (!db.hasField(QStringLiteral("JOBDETLARCH"), QStringLiteral("ORDERBY")))
            db.addField(QStringLiteral("JOBDETLARCH"), FieldDef::of("ORDERBY", FieldType::Integer));
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

bool createMaxJobTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("MAXJOB")))
            db.createTable(maxJobLayout());
        if (db.scalar(QStringLiteral("SELECT count(*) FROM MAXJOB")).toInt() > 0)
            return true;
        // No register yet: nothing to seed from.
        if (!db.hasTable(QStringLiteral("JOBLOG")))
            return true;
        // The value of a job number is that of its leading digits. Nothing
        // qualifies: the maximum is Null and no row is stored.
        db.exec(QStringLiteral(
                    "INSERT OR IGNORE INTO MAXJOB (JOB) SELECT CAST(MAX(CAST(JOB AS INTEGER)) AS TEXT) FROM JOBLOG "
                    "WHERE JOB <> ? AND JOB <> ? HAVING MAX(CAST(JOB AS INTEGER)) IS NOT NULL"),
                {QStringLiteral("00099998"), state().breakJob()});
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

} // namespace dk
