/*
 * Compares SQL names and makes keys for them by turning only a–z into capitals, one UTF-16 unit at
 * a time. The same test spots the names the engine keeps for itself.
 */
#include "SqlNames.h"

namespace dk::db {

namespace {

char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    // Only a–z changes; é, ß and every other unit stay, so the length never changes.
    return u >= u'a' && u <= u'z' ? char16_t(u - u'a' + u'A') : u;
}

} // namespace

QString sqlNameKey(QStringView name)
{
    QString key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        key[i] = QChar(folded(name[i]));
    return key;
}

bool sameSqlName(QStringView a, QStringView b)
{
    // Folding keeps the length, so names of different lengths are never the same.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

bool hasSqlName(const QStringList &names, QStringView name)
{
    for (const QString &n : names)
        if (sameSqlName(n, name))
            return true;
    return false;
}

bool sqlNameStartsWith(QStringView name, QStringView prefix)
{
    return name.size() >= prefix.size() && sameSqlName(name.left(prefix.size()), prefix);
}

bool engineKeepsName(QStringView name)
{
    return sqlNameStartsWith(name, u"sqlite_") || sqlNameStartsWith(name, u"pragma_");
}

bool isEnginesOwn(const QString &type, const QString &name, bool hasSql)
{
    if (type == QLatin1String("table"))
        for (const char16_t *own : {u"sqlite_sequence", u"sqlite_stat1", u"sqlite_stat2", u"sqlite_stat3", u"sqlite_stat4"})
            if (sameSqlName(name, QStringView(own)))
                return true;
    // An autoindex is the engine's only when it has no SQL text.
    return type == QLatin1String("index") && !hasSql && sqlNameStartsWith(name, u"sqlite_autoindex_");
}

QString whyEngineKeepsName()
{
    return QStringLiteral("the database engine keeps that name for its own tables and lists (a name beginning \"sqlite_\" or \"pragma_\"), "
                          "where it would stand in front of the engine's own");
}

} // namespace dk::db
