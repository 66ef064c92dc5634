// The links and stored queries a database file keeps (tables _dk_links and
// _dk_queries), and how far they are trusted when the file is opened: the
// file may have been written by anyone who may write the shop's folder, so
// a link reaches only a database of the file's own folder, read only, and a
// stored query is made only as the one SELECT it is. Both are made as views
// of the connection's own, which the engine trusts as the program's: each
// is held first to the rules the engine holds the file's own views to.
#include "Database.h"
#include "EngineHandle.h"
#include "FileViewCheck.h"
#include "SchemaSql.h"
#include "SqlNames.h"
#include "../files/PlainFile.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace dk::db {

using schema_sql::quoteIdent;

namespace {

const QString kLinks = QStringLiteral("_dk_links");
const QString kQueries = QStringLiteral("_dk_queries");

QMutex g_stationFilesMutex;
QSet<QString> g_stationFiles;

QString folderOf(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

} // namespace

void Database::noteStationFile(const QString &path)
{
    QMutexLocker lock(&g_stationFilesMutex);
    g_stationFiles.insert(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

bool Database::isStationFile(const QString &path)
{
    QMutexLocker lock(&g_stationFilesMutex);
    return g_stationFiles.contains(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

QString Database::aliasFor(const QString &file)
{
    auto it = m_aliases.find(file);
    if (it != m_aliases.end())
        return it.value();
    // A file let go of frees its alias: the next one is a name not in use.
    int n = m_aliases.size() + 1;
    while (std::find(m_aliases.cbegin(), m_aliases.cend(), QStringLiteral("link%1").arg(n)) != m_aliases.cend())
        ++n;
    const QString alias = QStringLiteral("link%1").arg(n);
    // Nothing is written through a link: its file is attached read only.
    attach(file, alias, Access::ReadOnly);
    m_aliases.insert(file, alias);
    return alias;
}

void Database::letGoOf(const QString &file)
{
    const auto it = m_aliases.find(file);
    if (it == m_aliases.end())
        return;
    try {
        detach(it.value());
    } catch (const DbError &) {
        return; // still attached: its alias stays taken
    }
    m_aliases.erase(it);
}

// The file a stored link names: a file of this file's own folder, by its
// name alone; "" with why set when the link may not name it (why stays ""
// for a file that is not there, which a read of the link tells).
QString Database::linkedFile(const QString &storedName, QString *why)
{
    why->clear();
    if (storedName.isEmpty() || storedName.contains(QLatin1Char('/')) || storedName == QLatin1String(".") ||
        storedName == QLatin1String("..") || storedName.contains(QChar(0))) {
        *why = QStringLiteral("'%1' is not the name of a database of the folder %2").arg(storedName, folderOf(m_path));
        return {};
    }
    const QString file = folderOf(m_path) + QLatin1Char('/') + storedName;
    switch (files::kindOf(file)) {
    case files::NameKind::Regular:
        return file;
    case files::NameKind::Absent:
        return {};
    case files::NameKind::Link:
        // A link the user made to the shop's database, which the station
        // itself opened by that name; any other leads out of the folder.
        if (isStationFile(file))
            return file;
        *why = QStringLiteral("'%1' is a symbolic link, not a database of the folder %2").arg(file, folderOf(m_path));
        return {};
    default:
        *why = files::whyNotPlain(file);
        return {};
    }
}

// Why a stored name may not be made on this connection: the engine keeps
// it for its own, or it is the name of a table or view the file holds,
// which it would hide.
QString Database::whyNameTaken(const QString &name)
{
    if (engineKeepsName(name))
        return whyEngineKeepsName();
    const QVariant kind = scalar(QStringLiteral("SELECT type FROM main.sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
                                 {name});
    if (!kind.isValid() || kind.isNull())
        return {};
    return QStringLiteral("the file holds a %1 of that name, which it would hide").arg(kind.toString());
}

// Why a stored query's text is not one SELECT, asked of the engine itself:
// the view it makes must be one statement with nothing after it (the
// view's grammar takes a SELECT alone), and the text, where the engine can
// prepare it on its own, reads and changes nothing.
QString Database::whyNotOneSelect(const QString &sql)
{
    sqlite3 *s = engineHandle(connection());
    if (!s)
        return QStringLiteral("the database engine cannot check it");
    const auto prepared = [&](const QString &statement, bool *readOnly, QString *error) {
        const QByteArray text = statement.toUtf8();
        sqlite3_stmt *st = nullptr;
        const char *tail = nullptr;
        const bool ok = sqlite3_prepare_v2(s, text.constData(), int(text.size()), &st, &tail) == SQLITE_OK && st;
        if (!ok)
            *error = QString::fromUtf8(sqlite3_errmsg(s));
        if (readOnly)
            *readOnly = st && sqlite3_stmt_readonly(st) != 0 && sqlite3_column_count(st) > 0;
        sqlite3_finalize(st);
        if (ok && tail && !QByteArray(tail).trimmed().isEmpty())
            *error = QStringLiteral("it holds more than one statement");
        return ok;
    };
    QString error;
    if (!prepared(QStringLiteral("CREATE TEMP VIEW \"dk query being checked\" AS ") + sql, nullptr, &error))
        return QStringLiteral("it is not a SELECT (%1)").arg(error);
    if (!error.isEmpty())
        return error;
    bool readOnly = false;
    QString alone;
    if (prepared(sql, &readOnly, &alone) && !readOnly)
        return QStringLiteral("it is not a SELECT");
    return {};
}

// Why a stored query may not be made under its name: it would hide a table
// or view of the file, it is not one SELECT, or the engine would refuse it
// as a view of the file (it calls what the engine lets no view of a file
// call: a function or virtual table not marked harmless).
QString Database::whyQueryRefused(const QString &name, const QString &sql)
{
    QString why = whyNameTaken(name);
    if (why.isEmpty())
        why = whyNotOneSelect(sql);
    if (why.isEmpty())
        if (const QString engine = whyNoViewOfTheFile(engineHandle(connection()), name, sql); !engine.isEmpty())
            why = QStringLiteral("the database engine refuses it in a view of the file (%1)").arg(engine);
    return why;
}

// Why a link may not read its source in the linked file: the engine lets no
// view of a file read a virtual table (the file's, or one the engine makes
// under a name of its own), and the link's view, being the program's, would
// read it unasked. The kind of the source is the engine's word, read by its
// PRAGMA statement, which no name in either file can stand in front of. A
// source that is not there is left for the read to tell.
QString Database::whyLinkSourceRefused(const QString &alias, const QString &source)
{
    QString type;
    for (const auto &r : query(QStringLiteral("PRAGMA %1.table_list(%2)").arg(quoteIdent(alias), quoteIdent(source))))
        type = r.text(QStringLiteral("type"));
    if (!type.isEmpty())
        return type == QLatin1String("virtual")
                   ? QStringLiteral("'%1' is a virtual table, which the database engine lets no view of a file read").arg(source)
                   : QString();
    if (enginePrepares(engineHandle(connection()), QStringLiteral("SELECT * FROM %1.%2").arg(quoteIdent(alias), quoteIdent(source))))
        return QStringLiteral("'%1' is no table of the linked file but a virtual table of the database engine's, which it lets no view of a "
                              "file read")
            .arg(source);
    return {};
}

void Database::restoreLinksAndQueries()
{
    m_links.clear();
    m_storedRefusals.clear();
    const auto has = [&](const QString &table) {
        return scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND name=?"), {table}).toInt() > 0;
    };
    if (has(kLinks))
        for (const auto &r : query(QStringLiteral("SELECT NAME, DBPATH, SOURCE FROM main.%1 ORDER BY rowid").arg(kLinks)))
            restoreLink(r.text(QStringLiteral("NAME")), r.text(QStringLiteral("DBPATH")), r.text(QStringLiteral("SOURCE")));
    if (has(kQueries))
        for (const auto &r : query(QStringLiteral("SELECT NAME, SQL FROM main.%1 ORDER BY rowid").arg(kQueries)))
            restoreQuery(r.text(QStringLiteral("NAME")), r.text(QStringLiteral("SQL")));
}

void Database::restoreLink(const QString &name, const QString &stored, const QString &source)
{
    const auto refuse = [&](const QString &why) {
        m_storedRefusals << QStringLiteral("The link '%1' stored in %2 is not made: %3.").arg(name, m_path, why);
    };
    QString why = whyNameTaken(name);
    if (!why.isEmpty())
        return refuse(why);
    const QString file = linkedFile(stored, &why);
    if (!why.isEmpty())
        return refuse(why);
    if (file.isEmpty())
        return; // its file is gone: the link shows that when it is read
    const bool attachedBefore = m_aliases.contains(file);
    try {
        const QString alias = aliasFor(file);
        if (why = whyLinkSourceRefused(alias, source); !why.isEmpty()) {
            // A file attached for this link alone is let go of with it.
            if (!attachedBefore)
                letGoOf(file);
            return refuse(why);
        }
        exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3").arg(quoteIdent(name), quoteIdent(alias), quoteIdent(source)));
        m_links << name;
    } catch (const DbError &e) {
        refuse(e.description());
    }
}

void Database::restoreQuery(const QString &name, const QString &sql)
{
    QString why = whyQueryRefused(name, sql);
    if (why.isEmpty()) {
        try {
            exec(QStringLiteral("CREATE TEMP VIEW %1 AS %2").arg(quoteIdent(name), sql));
            return;
        } catch (const DbError &e) {
            why = e.description();
        }
    }
    m_storedRefusals << QStringLiteral("The stored query '%1' of %2 is not made: %3.").arg(name, m_path, why);
}

QString Database::linkAlias(const QString &linkName, QString *sourceTable)
{
    const Row r = *first(QStringLiteral("SELECT DBPATH, SOURCE FROM main.%1 WHERE NAME = ?").arg(kLinks), {linkName});
    *sourceTable = r.text(QStringLiteral("SOURCE"));
    QString why;
    const QString file = linkedFile(r.text(QStringLiteral("DBPATH")), &why);
    if (file.isEmpty())
        throw DbError(err::FileNotFound, why.isEmpty() ? QStringLiteral("The database of the link '%1' is gone.").arg(linkName) : why);
    return aliasFor(file);
}

void Database::link(const QString &linkName, const QString &sourceDbPath, const QString &sourceTable)
{
    // Kept by the engine for its own, or taken: by a table or view of the
    // file, a stored query, or a stored link, restored or not.
    if (engineKeepsName(linkName))
        throw DbError(err::General, QStringLiteral("The link '%1' cannot be made: %2.").arg(linkName, whyEngineKeepsName()));
    const bool storedLink = scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?"), {kLinks}).toInt() > 0 &&
                            scalar(QStringLiteral("SELECT count(*) FROM main.%1 WHERE NAME = ?").arg(kLinks), {linkName}).toInt() > 0;
    if (!findTable(linkName).isEmpty() || !whyNameTaken(linkName).isEmpty() || hasSqlName(queryNames(), linkName) ||
        storedLink)
        throw DbError(3012, QStringLiteral("Object '%1' already exists.").arg(linkName));
    // The link keeps the file's name alone: a database of this file's folder.
    if (folderOf(sourceDbPath) != folderOf(m_path))
        throw DbError(err::FileNotFound, QStringLiteral("A link reaches only a database of the folder %1, not %2.").arg(folderOf(m_path), sourceDbPath));
    const QString stored = QFileInfo(sourceDbPath).fileName();
    QString why;
    const QString file = linkedFile(stored, &why);
    if (!why.isEmpty())
        throw DbError(err::FileNotFound, why);
    if (file.isEmpty())
        throw DbError(err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(sourceDbPath));
    const bool attachedBefore = m_aliases.contains(file);
    const QString alias = aliasFor(file);
    // A file attached for a link that is refused is let go of with it.
    const auto refuse = [&](const DbError &e) {
        if (!attachedBefore)
            letGoOf(file);
        throw e;
    };
    const int found = scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE").arg(quoteIdent(alias)),
                             {sourceTable}).toInt();
    if (found == 0)
        refuse(DbError(err::NoSuchTable, QStringLiteral("The database engine cannot find the input table or query '%1'.").arg(sourceTable)));
    if (const QString refused = whyLinkSourceRefused(alias, sourceTable); !refused.isEmpty())
        refuse(DbError(err::General, QStringLiteral("The link '%1' cannot be made: %2.").arg(linkName, refused)));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.%1 (NAME TEXT PRIMARY KEY COLLATE NOCASE, DBPATH TEXT, SOURCE TEXT)").arg(kLinks));
    exec(QStringLiteral("INSERT INTO main.%1 (NAME, DBPATH, SOURCE) VALUES (?, ?, ?)").arg(kLinks), {linkName, stored, sourceTable});
    exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%3").arg(quoteIdent(linkName), quoteIdent(alias), quoteIdent(sourceTable)));
    m_links << linkName;
}

QStringList Database::linkNames()
{
    return m_links;
}

QStringList Database::storedLinkNames()
{
    QStringList names;
    if (scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?"), {kLinks}).toInt() == 0)
        return names;
    for (const auto &r : query(QStringLiteral("SELECT NAME FROM main.%1 ORDER BY rowid").arg(kLinks)))
        names << r.text(QStringLiteral("NAME"));
    return names;
}

void Database::defineQuery(const QString &name, const QString &selectSql)
{
    if (const QString why = whyQueryRefused(name, selectSql); !why.isEmpty())
        throw DbError(err::Syntax, QStringLiteral("The query '%1' cannot be stored: %2.").arg(name, why));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS main.%1 (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)").arg(kQueries));
    begin();
    try {
        exec(QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteIdent(name)));
        exec(QStringLiteral("CREATE TEMP VIEW %1 AS %2").arg(quoteIdent(name), selectSql));
        exec(QStringLiteral("DELETE FROM main.%1 WHERE NAME = ?").arg(kQueries), {name});
        exec(QStringLiteral("INSERT INTO main.%1 (NAME, SQL) VALUES (?, ?)").arg(kQueries), {name, selectSql});
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void Database::deleteQuery(const QString &name)
{
    if (querySql(name).isEmpty())
        throw DbError(3265, QStringLiteral("Item not found in this collection. (%1)").arg(name));
    exec(QStringLiteral("DROP VIEW IF EXISTS temp.%1").arg(quoteIdent(name)));
    exec(QStringLiteral("DELETE FROM main.%1 WHERE NAME = ?").arg(kQueries), {name});
}

QStringList Database::queryNames()
{
    QStringList names;
    if (scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND name=?"), {kQueries}).toInt() == 0)
        return names;
    for (const auto &r : query(QStringLiteral("SELECT NAME FROM main.%1 ORDER BY rowid").arg(kQueries)))
        names << r.text(QStringLiteral("NAME"));
    return names;
}

QString Database::querySql(const QString &name)
{
    if (scalar(QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type='table' AND name=?"), {kQueries}).toInt() == 0)
        return {};
    return scalar(QStringLiteral("SELECT SQL FROM main.%1 WHERE NAME = ?").arg(kQueries), {name}).toString();
}

} // namespace dk::db
