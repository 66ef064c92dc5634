/*
 * Adds to an existing file the named indexes from each table's current layout that the file lacks.
 * It compares the file's index names with the layout's through sqlNameKey and creates only the
 * named ones that are missing.
 */
#include "ReportIndexes.h"

#include "JobTables.h"
#include "LabourTables.h"
#include "SuiteTables.h"
#include "platform/db/SqlNames.h"

namespace dk {

using namespace db;

namespace {

bool addMissingIndexes(Database &db, const TableDef &layout, const QStringList &wanted)
{
    // A table the file lacks is skipped, not made.
    if (!db.hasTable(layout.name))
        return true;
    QStringList have;
    for (const IndexDef &ix : db.tableDef(layout.name).indexes)
        have << sqlNameKey(ix.name);
    for (const IndexDef &ix : layout.indexes) {
        // Only indexes listed in wanted are made; other layout indexes the file lacks stay
        // missing.
        if (!hasSqlName(wanted, ix.name) || have.contains(sqlNameKey(ix.name)))
            continue;
        db.createIndex(layout.name, ix);
    }
    return true;
}

} // namespace

bool createReportIndexes(Database &db)
{
    try {
        addMissingIndexes(db, jobLogLayout(), {QStringLiteral("STATUS")});
        addMissingIndexes(db, jobLinesLayout(), {QStringLiteral("JobCost")});
        addMissingIndexes(db, modaLayout(), {QStringLiteral("LabourHours"), QStringLiteral("EmplDate")});
        addMissingIndexes(db, emplStdDetlLayout(), {QStringLiteral("Analysis")});
        addMissingIndexes(db, deptStdDetlLayout(), {QStringLiteral("Analysis")});
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

} // namespace dk
