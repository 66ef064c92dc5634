#include "SchemaCheck.h"
#include "ReportIndexes.h"

#include "ClientTables.h"
#include "JobTables.h"
#include "LabourTables.h"
#include "NeededNames.h"
#include "ProgramState.h"
#include "Repair.h"
#include "StockTables.h"
#include "SuiteTables.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/SqlNames.h"
#include "platform/prompter/HelpPlaces.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace dk {

using namespace db;

TableDef testDbLayout()
{
    TableDef t;
    t.name = QStringLiteral("TESTDB");
    t.fields << FieldDef::text("TEST", 1).zeroLength() << FieldDef::of("DATETEST", FieldType::DateTime);
    return t;
}

TableDef refreshingLayout()
{
    TableDef t;
    t.name = QStringLiteral("REFRESHING");
    t.fields << FieldDef::of("REFRESHING", FieldType::YesNo).dflt("False");
    return t;
}

bool createRefreshingTable(Database &db)
{
    try {
        if (db.hasTable(QStringLiteral("REFRESHING")))
            return true;
        Transaction t(db);
        db.createTable(refreshingLayout());
        db.insert(QStringLiteral("REFRESHING"), {"REFRESHING"}, {false});
        t.commit();
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

namespace {
bool parseTypeName(const QString &typeName, FieldDef *f)
{
    static const QRegularExpression sized(QStringLiteral("^(TEXT|VARCHAR|CHAR)\\s*\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
    const QString t = sqlNameKey(typeName.trimmed());
    if (auto m = sized.match(t); m.hasMatch()) {
        f->type = FieldType::Text;
        f->size = m.captured(2).toInt();
        return true;
    }
    f->size = 0;
    static const QHash<QString, FieldType> words = {
        {QStringLiteral("DOUBLE"), FieldType::Double},     {QStringLiteral("FLOAT"), FieldType::Double},
        {QStringLiteral("SINGLE"), FieldType::Single},     {QStringLiteral("REAL"), FieldType::Single},
        {QStringLiteral("CURRENCY"), FieldType::Currency}, {QStringLiteral("MONEY"), FieldType::Currency},
        {QStringLiteral("LONG"), FieldType::Long},         {QStringLiteral("INTEGER"), FieldType::Long},
        {QStringLiteral("SHORT"), FieldType::Integer},     {QStringLiteral("SMALLINT"), FieldType::Integer},
        {QStringLiteral("BYTE"), FieldType::Byte},         {QStringLiteral("YESNO"), FieldType::YesNo},
        {QStringLiteral("BIT"), FieldType::YesNo},         {QStringLiteral("DATETIME"), FieldType::DateTime},
        {QStringLiteral("MEMO"), FieldType::Memo},         {QStringLiteral("TEXT"), FieldType::Text},
    };
    auto it = words.find(t);
    if (it == words.end())
        return false;
    f->type = it.value();
    if (f->type == FieldType::Text)
        f->size = 255;
    return true;
}
} // namespace

Outcome alterFieldType(const QString &dbPath, const QString &table, const QString &field, const QString &typeName)
{
    if (!QFileInfo::exists(dbPath))
        return Outcome::failed(QStringLiteral("Database file %1 not found.").arg(dbPath));
    try {
        // A connection of its own, for a caller that holds none.
        auto db = Database::open(dbPath);
        return alterFieldType(*db, table, field, typeName);
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

Outcome alterFieldType(Database &db, const QString &table, const QString &field, const QString &typeName)
{
    try {
        const QString actual = db.findTable(table);
        if (actual.isEmpty())
            return Outcome::failed(QStringLiteral("Table %1 not found.").arg(table));
        const TableDef def = db.tableDef(actual);
        const FieldDef *f = def.field(field);
        if (!f)
            return Outcome::failed(QStringLiteral("Field %1 not found.").arg(field));
        FieldDef changed = *f;
        if (!parseTypeName(typeName, &changed))
            return Outcome::failed(err::Syntax, QStringLiteral("Syntax error in field definition."));
        if (changed.type != FieldType::Text && changed.type != FieldType::Memo)
            changed.allowZeroLength = false;
        db.alterField(actual, f->name, changed);
        return Outcome::done();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

namespace {
// Throws when the table or field is missing, as the check expects.
bool upgradeQty(Database &db, const QString &table)
{
    const FieldType t = db.fieldType(table, QStringLiteral("QTY"));
    if (t == FieldType::Double)
        return true;
    return alterFieldType(db, db.findTable(table), QStringLiteral("QTY"), QStringLiteral("DOUBLE")).ok();
}
} // namespace

bool upgradeInvQty(Database &db)
{
    return upgradeQty(db, QStringLiteral("INV"));
}

bool upgradeModaQty(Database &db)
{
    bool ok = true;
    for (const char *t : {"MODA", "MODATEMP", "MODASTD"})
        ok = upgradeQty(db, QString::fromLatin1(t)) && ok;
    return ok;
}

bool indexModaOpcodes(Database &db)
{
    const QString moda = db.findTable(QStringLiteral("MODA"));
    if (moda.isEmpty())
        return false;
    if (db.tableDef(moda).index(QStringLiteral("OPCODE")))
        return true;
    try {
        db.createIndex(moda, IndexDef{QStringLiteral("OPCODE"), {QStringLiteral("OPCODE")}, false, false});
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

namespace {
// The tables the program owns, each with the step that makes it when it is
// missing (and seeds it), in the order the check makes them.
struct OwnedTable {
    const char *name;
    bool (*make)(Database &);
};
const OwnedTable kOwnedTables[] = {
    {"JOB", createJobTable},         {"STOCKCAT", createStockCatTable}, {"STOCKMARKUP", createStockMarkupTable},
    {"MAXJOB", createMaxJobTable},   {"CLIENT", createClientTable},     {"SALESMEN", createSalesmenTable},
    {"JOBARCH", createJobArchTable}, {"REFRESHING", createRefreshingTable}, {"JOBDETLARCH", createJobDetlArchTable},
    {"JOBLOG", createJobLogTable},   {"PROD", createProdTable},
};

// STOCK comes from the stock loader: until it exists, the markup seed and
// the stock columns wait for a later start.
bool madeOrWaits(Database &db, const OwnedTable &t)
{
    const bool made = t.make(db);
    return made || (QLatin1String(t.name) == QLatin1String("STOCKMARKUP") && !db.hasTable(QStringLiteral("STOCK")));
}
} // namespace

bool upgradeDatabase(Database &db)
{
    // Every step runs, whatever the ones before it returned; the check fails
    // when any step that should have succeeded did not.
    bool ok = true;
    for (const OwnedTable &t : kOwnedTables)
        ok = madeOrWaits(db, t) && ok;
    ok = upgradeInvQty(db) && ok;
    ok = upgradeModaQty(db) && ok;
    ok = upgradeModaId(db) && ok;
    ok = indexModaOpcodes(db) && ok;
    ok = upgradeStockColumns(db) != StockUpgrade::Failed && ok;
    ok = fillOutProductKeys(db) && ok;
    // The indexes the report views' queries need, for files made before them.
    ok = createReportIndexes(db) && ok;
    return ok;
}

QStringList ownedTableNames()
{
    QStringList names;
    for (const OwnedTable &t : kOwnedTables)
        names << QString::fromLatin1(t.name);
    return names;
}

bool makeMissingOwnedTables(Database &db)
{
    bool ok = true;
    for (const OwnedTable &t : kOwnedTables)
        if (!db.hasTable(QString::fromLatin1(t.name)))
            ok = madeOrWaits(db, t) && ok;
    return createReportIndexes(db) && ok;
}

namespace {
// Statistics for the query planner, so that the reports after start-up find
// their indexes: a first sampled analysis, then whatever the engine finds
// worth redoing. A failure here costs speed only.
void refreshPlannerStatistics(Database &db)
{
    try {
        db.exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
        if (!db.first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_stat1'")))
            db.exec(QStringLiteral("ANALYZE"));
        db.exec(QStringLiteral("PRAGMA optimize"));
    } catch (const DbError &) {
    }
}

bool checkPass(const QString &path, const QString &testValue)
{
    // Start-up checks the file before it opens the shared connection.
    auto db = Database::open(path);
    if (const QString taken = whyNeededNamesTaken(*db); !taken.isEmpty())
        throw DbError(err::NameTaken, taken);
    if (!db->hasTable(QStringLiteral("TESTDB")))
        db->createTable(testDbLayout());
    db->insert(QStringLiteral("TESTDB"), {"TEST", "DATETEST"}, {testValue, clock().now()});
    const bool result = upgradeDatabase(*db);
    if (result)
        refreshPlannerStatistics(*db);
    db->close();
    return result;
}
} // namespace

bool isInUseElsewhere(const DbError &e)
{
    return e.number() == err::OpenedExclusively || e.number() == err::Locked;
}

bool isNoDamage(const DbError &e)
{
    return isInUseElsewhere(e) || isSystemCause(e) || e.number() == err::NameTaken;
}

bool checkDatabase(const QString &path, bool repairAllowed)
{
    if (!QFileInfo(path).isFile())
        return false;
    if (repairAllowed)
        cleanLeftoverRepairFiles(path);
    try {
        return checkPass(path, QStringLiteral("N"));
    } catch (const DbError &e) {
        // The engine's words for a full disk name no folder: the file's is.
        if (e.number() == err::DiskFull)
            throw DbError::ofSystemCause(ENOSPC, path);
        // Another station holding the file (its repair or import), a cause
        // of the system's or a name taken is no damage.
        if (isNoDamage(e))
            throw;
    }
    if (!repairAllowed)
        return false;
    const RepairOutcome repaired = repairSharedFile(path);
    if (!repaired.ok) {
        showRepairOutcome(path, repaired, help::repairAtStart());
        return false;
    }
    // The second pass has no trap of its own: an error goes to the caller.
    if (!checkPass(path, QStringLiteral("Y")))
        return false;
    // The repair is reported as done once the program can run on what it
    // made: the user is told what it could not save, above all.
    showRepairOutcome(path, repaired, help::repairAtStart());
    return true;
}

} // namespace dk
