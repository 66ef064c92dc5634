/*
 * Holds a work table's definition and builds it in a report database. It drops and remakes the
 * table on create, and on fill replaces every row within one transaction through a RowInserter.
 * The static helpers give the column kinds the definitions are made of.
 */
#include "ResultTable.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

namespace dk {

using namespace db;

ResultTable::ResultTable(const QString &name, const QList<FieldDef> &columns, const QList<IndexDef> &indexes)
{
    m_def.name = name;
    m_def.fields = columns;
    m_def.indexes = indexes;
}

FieldDef ResultTable::text(const QString &name)
{
    // Memo with zeroLength, so an empty text can be stored.
    return FieldDef::of(name, FieldType::Memo).zeroLength();
}

FieldDef ResultTable::number(const QString &name)
{
    return FieldDef::of(name, FieldType::Double);
}

FieldDef ResultTable::whole(const QString &name)
{
    return FieldDef::of(name, FieldType::Long);
}

FieldDef ResultTable::date(const QString &name)
{
    return FieldDef::of(name, FieldType::DateTime);
}

QStringList ResultTable::columnNames() const
{
    QStringList names;
    for (const FieldDef &f : m_def.fields)
        names << f.name;
    return names;
}

void ResultTable::create(Database &result) const
{
    // Dropping first means a changed column list takes effect; any rows the old table held are
    // lost.
    if (result.hasTable(m_def.name))
        result.dropTable(m_def.name);
    result.createTable(m_def);
}

void ResultTable::fill(Database &result, const QList<QVariantList> &rows) const
{
    // The DELETE and every insert share t; commit is reached only when every row had the right
    // width.
    Transaction t(result);
    result.exec(QStringLiteral("DELETE FROM ") + schema_sql::quoteIdent(m_def.name));
    RowInserter insert(result, m_def.name, columnNames(), 50);
    for (const QVariantList &row : rows) {
        // A row of 3 values for the 4 columns of SUMSHIFT throws "A row of 3 values for the 4
        // columns of SUMSHIFT." Values go in by column order, so a wrong count is refused rather
        // than misplaced.
        if (row.size() != m_def.fields.size())
            throw DbError(err::General, QStringLiteral("A row of %1 values for the %2 columns of %3.")
                                            .arg(row.size())
                                            .arg(m_def.fields.size())
                                            .arg(m_def.name));
        insert.add(row);
    }
    // Flushing before commit means whatever the inserter still holds is written within the
    // transaction.
    insert.flush();
    t.commit();
}

} // namespace dk
