/*
 * Gives the display names of field types and looks up fields and indexes in a table definition by
 * name. Names are compared with sameSqlName, and each lookup returns an index, or a pointer into
 * the lists, with -1 or nullptr when no name matches.
 */
#include "TableDef.h"
#include "SqlNames.h"

namespace dk::db {

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Text: return QStringLiteral("Text");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Byte: return QStringLiteral("Byte");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Long: return QStringLiteral("Long");
    case FieldType::Single: return QStringLiteral("Single");
    case FieldType::Double: return QStringLiteral("Double");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::DateTime: return QStringLiteral("Date/Time");
    case FieldType::YesNo: return QStringLiteral("Yes/No");
    case FieldType::AutoNumber: return QStringLiteral("AutoNumber");
    }
    // Reached only for a value outside the listed enumerators, and gives an empty string.
    return {};
}

int TableDef::fieldIndex(const QString &f) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (sameSqlName(fields[i].name, f))
            return i;
    return -1;
}

const FieldDef *TableDef::field(const QString &n) const
{
    int i = fieldIndex(n);
    // The pointer points into fields, so appending to or removing from that list can invalidate
    // it.
    return i < 0 ? nullptr : &fields[i];
}

FieldDef *TableDef::field(const QString &n)
{
    int i = fieldIndex(n);
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef *TableDef::index(const QString &n) const
{
    // The first matching index wins.
    for (const auto &ix : indexes)
        if (sameSqlName(ix.name, n))
            return &ix;
    return nullptr;
}

} // namespace dk::db
