/*
 * Finds a row's fields by name through sameSqlName, so only ASCII letters fold case; an unknown
 * name gives -1, or makes value() throw.
 */
#include "Row.h"
#include "DbError.h"
#include "SqlNames.h"

namespace dk::db {

int Row::indexOf(const QString &name) const
{
    if (!m_names)
        return -1;
    // When two fields share a name, the first one wins.
    for (int i = 0; i < m_names->size(); ++i)
        if (sameSqlName(m_names->at(i), name))
            return i;
    return -1;
}

QVariant Row::value(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DbError(err::NoSuchField, QStringLiteral("Item not found in this collection. (%1)").arg(name));
    return m_values.at(i);
}

} // namespace dk::db
