// The schema changes of a database: making and dropping tables and indexes,
// adding, changing and dropping fields. A change the engine cannot make in
// place rebuilds the table: a copy in the new layout, filled in one
// transaction, keeping column order, indexes, defaults and data.
#include "Database.h"
#include "EngineDefences.h"
#include "SchemaSql.h"
#include "TableRebuild.h"
#include "SqlNames.h"

namespace dk::db {

using schema_sql::quoteIdent;

// Runs f with the tables' CHECK rules off; they are on again however f ends.
void withoutCheckRules(Database &db, const std::function<void()> &f)
{
    db.exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    try {
        f();
    } catch (...) {
        db.exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        throw;
    }
    db.exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
}

void Database::createTable(const TableDef &def)
{
    if (hasTable(def.name))
        throw DbError(3010, QStringLiteral("Table '%1' already exists.").arg(def.name));
    begin();
    try {
        exec(schema_sql::createTableDdl(def.name, def.name, def.fields));
        for (const auto &ix : def.indexes)
            exec(schema_sql::createIndexDdl(def.name, ix));
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void Database::dropTable(const QString &name)
{
    const QString actual = findTable(name);
    if (actual.isEmpty())
        throw DbError(err::NoSuchTable, QStringLiteral("The database engine cannot find the input table or query '%1'.").arg(name));
    exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(actual)));
}

void Database::createIndex(const QString &table, const IndexDef &ix)
{
    const QString actual = findTable(table);
    if (actual.isEmpty())
        throw DbError(err::NoSuchTable, QStringLiteral("The database engine cannot find the input table or query '%1'.").arg(table));
    if (tableDef(actual).index(ix.name))
        throw DbError(3284, QStringLiteral("Index already exists."));
    exec(schema_sql::createIndexDdl(actual, ix));
}

void Database::addField(const QString &table, const FieldDef &f)
{
    TableDef def = tableDef(table);
    if (def.fieldIndex(f.name) >= 0)
        throw DbError(3191, QStringLiteral("Cannot define field more than once. (%1)").arg(f.name));
    const bool simple = !f.required && f.type != FieldType::AutoNumber && !schema_sql::defaultToSql(f).startsWith('(');
    if (simple) {
        exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(quoteIdent(def.name), schema_sql::columnDdl(def.name, f)));
        return;
    }
    def.fields << f;
    rebuildTable(def.name, def);
}

void Database::rebuildTable(const QString &table, const TableDef &newDef)
{
    rebuildAs(*this, table, newDef, {});
}

void rebuildAs(Database &db, const QString &table, const TableDef &newDef, const QHash<QString, QString> &renamedFrom)
{
    const TableDef old = db.tableDef(table);
    const QString tmp = QStringLiteral("_dk_rebuild");
    QStringList targetCols, sourceCols;
    for (const auto &f : newDef.fields) {
        const FieldDef *of = old.field(renamedFrom.value(sqlNameKey(f.name), f.name));
        if (!of || (f.type == FieldType::AutoNumber && of->type != FieldType::AutoNumber))
            continue;
        targetCols << quoteIdent(f.name);
        sourceCols << quoteIdent(of->name);
    }
    // The rows met the old rules when they were written: only the rules of
    // fields that are new or changed need testing on the copy.
    QStringList changedRules;
    for (const auto &f : newDef.fields) {
        const FieldDef *of = old.field(renamedFrom.value(sqlNameKey(f.name), f.name));
        if (!of || of->type != f.type || of->size != f.size || of->allowZeroLength != f.allowZeroLength ||
            of->defaultValue != f.defaultValue) {
            const QString rule = schema_sql::checkExpression(old.name, f);
            if (!rule.isEmpty())
                changedRules << '(' + rule + ')';
        }
    }
    const QString copy = targetCols.isEmpty() ? QString()
                                              : QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                                                    .arg(quoteIdent(tmp), targetCols.join(','), sourceCols.join(','), quoteIdent(old.name));
    db.begin();
    try {
        db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdent(tmp)));
        db.exec(schema_sql::createTableDdl(tmp, old.name, newDef.fields));
        if (!copy.isEmpty()) {
            withoutCheckRules(db, [&] { db.exec(copy); });
            if (!changedRules.isEmpty() &&
                db.first(QStringLiteral("SELECT 1 FROM %1 WHERE NOT (%2) LIMIT 1").arg(quoteIdent(tmp), changedRules.join(QStringLiteral(" AND "))))) {
                // A row the new rules refuse: copy again under the rules, so
                // that the engine names the rule in its error.
                db.exec(QStringLiteral("DELETE FROM %1").arg(quoteIdent(tmp)));
                db.exec(copy);
            }
        }
        db.exec(QStringLiteral("DROP TABLE %1").arg(quoteIdent(old.name)));
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdent(tmp), quoteIdent(old.name)));
        for (const auto &ix : newDef.indexes)
            db.exec(schema_sql::createIndexDdl(old.name, ix));
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
}

void Database::alterField(const QString &table, const QString &field, const FieldDef &newDef)
{
    TableDef def = tableDef(table);
    const int i = def.fieldIndex(field);
    if (i < 0)
        throw DbError(err::NoSuchField, QStringLiteral("Item not found in this collection. (%1.%2)").arg(table, field));
    const QString oldName = def.fields[i].name;
    const FieldDef oldField = def.fields[i];
    def.fields[i] = newDef;
    for (auto &ix : def.indexes)
        for (auto &f : ix.fields)
            if (sameSqlName(f, oldName))
                f = newDef.name;
    // A change that every stored value already meets (a wider number or
    // text) changes the definition alone, without copying the rows.
    if (storedValuesFit(oldField, newDef) && redefineTable(*this, def))
        return;
    // A renamed field takes its data from the old name.
    QHash<QString, QString> renamedFrom;
    if (!sameSqlName(oldName, newDef.name))
        renamedFrom.insert(sqlNameKey(newDef.name), oldName);
    rebuildAs(*this, table, def, renamedFrom);
}

bool storedValuesFit(const FieldDef &from, const FieldDef &to)
{
    if (from.name != to.name || from.required != to.required || from.defaultValue != to.defaultValue ||
        from.allowZeroLength != to.allowZeroLength)
        return false;
    if (from.type == FieldType::Text && to.type == FieldType::Text)
        return to.size >= from.size;
    // Whole numbers into a type that holds every value of the old one.
    const auto rank = [](FieldType t) {
        switch (t) {
        case FieldType::Byte: return 1;
        case FieldType::Integer: return 2;
        case FieldType::Long: return 3;
        case FieldType::Double: return 4;
        default: return 0;
        }
    };
    return rank(from.type) > 0 && rank(to.type) >= rank(from.type) && from.type != FieldType::Double;
}

bool redefineTable(Database &db, const TableDef &newDef)
{
    const QString sql = schema_sql::createTableDdl(newDef.name, newDef.name, newDef.fields);
    db.begin();
    try {
        const qint64 version = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
        // The program's own text in place of the table's: the one step that
        // writes the schema as stored, which defensive mode forbids.
        withWritableSchema(db, [&] {
            const int changed =
                db.exec(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"), {sql, newDef.name});
            db.exec(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
            if (changed != 1)
                throw DbError(err::General, QStringLiteral("The definition of %1 was not found.").arg(newDef.name));
        });
        db.commit();
    } catch (const DbError &) {
        if (db.isOpen())
            db.rollback();
        return false;
    }
    return true;
}

void Database::dropField(const QString &table, const QString &field)
{
    TableDef def = tableDef(table);
    const int i = def.fieldIndex(field);
    if (i < 0)
        throw DbError(err::NoSuchField, QStringLiteral("Item not found in this collection. (%1.%2)").arg(table, field));
    const QString name = def.fields[i].name;
    def.fields.removeAt(i);
    QList<IndexDef> kept;
    for (const auto &ix : def.indexes) {
        bool uses = false;
        for (const auto &f : ix.fields)
            uses = uses || sameSqlName(f, name);
        if (!uses)
            kept << ix;
    }
    def.indexes = kept;
    rebuildTable(table, def);
}

} // namespace dk::db
