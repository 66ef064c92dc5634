#include "Database.h"
#include "CommitOnTheDisk.h"
#include "EngineCause.h"
#include "EngineDefences.h"
#include "EngineHandle.h"
#include "EngineSetUp.h"
#include "SchemaSql.h"
#include "SqlNames.h"
#include "TableRebuild.h"
#include "WriteHold.h"
#include "../files/CrashPoint.h"
#include "../files/FileBytes.h"
#include "../files/OfdLock.h"
#include "../files/PlainFile.h"
#include "../files/SystemCause.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace dk::db {

using schema_sql::quoteIdent;

namespace {
QAtomicInteger<quint64> g_connectionCounter;

// The name the engine opens a file by: a URI whose mode never lets the
// engine make the file (rw or ro). The file is there, or was just made new
// by us under its name: should a link take that name meanwhile, the engine
// makes nothing at the far end of it.
QString engineName(const QString &path, const QString &mode)
{
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setScheme(QStringLiteral("file"));
    uri.setQuery(QStringLiteral("mode=") + mode);
    return QString::fromUtf8(uri.toEncoded());
}

void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, toStorage(params[i]));
}

DbError errorOf(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.text();
    return DbError::fromSqlite(text, e.nativeErrorCode().toInt());
}

// Hands each row of an executed query to the visitor until it returns false.
void readRows(QSqlQuery &q, const std::function<bool(Row &&)> &visit)
{
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    auto shared = std::make_shared<const QStringList>(names);
    while (q.next()) {
        QVariantList vals;
        vals.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            vals << q.value(i);
        if (!visit(Row(shared, std::move(vals))))
            break;
    }
}

Rows collect(QSqlQuery &q)
{
    Rows rows;
    readRows(q, [&](Row &&r) { rows.push_back(std::move(r)); return true; });
    return rows;
}

} // namespace

bool Database::isOnLocalFileSystem(const QString &path)
{
    struct statfs st {};
    const QString dir = QFileInfo(path).absolutePath();
    if (::statfs(dir.toLocal8Bit().constData(), &st) != 0)
        return true;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0x6969UL:        // NFS
    case 0x517BUL:        // SMB
    case 0xFF534D42UL:    // CIFS
    case 0xFE534D42UL:    // SMB2
    case 0x65735546UL:    // FUSE (sshfs and friends)
    case 0x01021997UL:    // 9P
    case 0x00C36400UL:    // Ceph
    case 0x5346414FUL:    // AFS
    case 0x73757245UL:    // Coda
        return false;
    default:
        return true;
    }
}

QString Database::lockFilePath(const QString &dbPath)
{
    // The lock names the file itself, beside it, whatever path or link led
    // to it: every station of the file meets every other at the same lock.
    const QString file = QFileInfo(dbPath).canonicalFilePath();
    QFileInfo fi(file.isEmpty() ? dbPath : file);
    const QString dir = fi.absolutePath();
    const QString stem = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
    return dir + '/' + stem + QStringLiteral(".ldb");
}

namespace {
// What the engine keeps beside a database file, by what it adds to the name.
struct EngineName {
    const char *suffix;
    const char *what;
};
constexpr EngineName kEngineNames[] = {
    {"-journal", "rollback journal"},
    {"-wal", "write-ahead log"},
    {"-shm", "log's index in shared memory"},
};
} // namespace

QString Database::keptBesideAs(const QString &fileName, const QString &dbFileName)
{
    for (const EngineName &n : kEngineNames)
        if (fileName.compare(dbFileName + QLatin1String(n.suffix), Qt::CaseInsensitive) == 0)
            return QLatin1String(n.what);
    return {};
}

QString Database::whyNamesBesideTaken(const QString &dbPath)
{
    // The engine names them after the file at the end of the path's links.
    const QString file = QFileInfo(dbPath).canonicalFilePath();
    const QString named = file.isEmpty() ? QFileInfo(dbPath).absoluteFilePath() : file;
    for (const EngineName &n : kEngineNames) {
        const QString why = files::whyNotPlain(named + QLatin1String(n.suffix));
        if (!why.isEmpty())
            return QStringLiteral("The database file %1 cannot be opened: %2; the database engine keeps the file's %3 under that "
                                  "name. Have it removed, then try again.")
                .arg(dbPath, why, QLatin1String(n.what));
    }
    return {};
}

QString Database::whyNotOneName(const QString &dbPath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(dbPath).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink <= 1)
        return {};
    return QStringLiteral("The database file %1 has another name: it is one file under %2 names (hard links). The database "
                          "engine keeps the log of the file's changes beside the name it was opened by, and the stations' lock "
                          "lies beside that name too, so whoever comes by another name would neither see those changes nor be "
                          "kept out by the lock. Remove the file's other name; a symbolic link to the file serves in its place.")
        .arg(dbPath)
        .arg(qulonglong(st.st_nlink));
}

bool Database::logHoldsChanges(const QString &dbPath)
{
    // The log's header is 32 bytes, its salts at 16; each frame has a header
    // of 24 bytes, which repeats the salts at 8. The log may be open in the
    // engine in this process: its bytes are read through the engine's own
    // descriptor then. Only a regular file under the log's name is read.
    const QString log = dbPath + QStringLiteral("-wal");
    if (files::kindOf(log) != files::NameKind::Regular)
        return false;
    const QByteArray start = files::firstBytes(log, 32 + 24);
    return start.size() == 32 + 24 && start.mid(16, 8) == start.mid(32 + 8, 8);
}

std::unique_ptr<Database> Database::open(const QString &path, Mode mode, Journal journal)
{
    QFileInfo fi(path);
    // Looked at as the engine reaches it (a work copy in a folder a run
    // holds through the folder's descriptor).
    const qint64 size = files::sizeReached(path);
    if (size < 0)
        throw DbError(err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    // An empty file is not a database we made (the engine would take it for a
    // new one). Other contents are judged by the engine itself: no descriptor
    // of our own is opened on the file, since closing one would drop the
    // engine's locks on it in this process.
    if (size == 0)
        throw DbError(err::NotADatabase, QStringLiteral("Unrecognized database format '%1'.").arg(path));
    // A station's lock and log meet every other's only on a file of one name.
    if (mode != Mode::Private)
        if (const QString why = whyNotOneName(path); !why.isEmpty())
            throw DbError(err::General, why);
    // The stations' lock is a file of its own beside the file: a file named
    // as its own lock would be locked, and let go of, through a descriptor
    // of the file itself, which takes the engine's locks on it with it.
    if (mode != Mode::Private && lockFilePath(path) == fi.canonicalFilePath())
        throw DbError(err::General, QStringLiteral("The database file %1 cannot be opened: its name is the one the stations give "
                                                   "the lock file they keep beside it. Give the file a name that ends in \".mdb\", "
                                                   "then try again.")
                                        .arg(path));
    std::unique_ptr<Database> db(new Database);
    db->m_path = fi.absoluteFilePath();
    db->m_mode = mode;
    db->m_journal = journal;
    db->m_presence = std::make_unique<files::LockFile>();
    const auto kind = mode == Mode::Exclusive ? files::OfdLock::Kind::Exclusive : files::OfdLock::Kind::Shared;
    if (mode != Mode::Private && !db->m_presence->acquire(lockFilePath(db->m_path), kind, db->m_path)) {
        // No station runs without the stations' lock: a lock held by someone
        // else, or one that cannot be taken, is a refusal that says which.
        const files::LockFile &lock = *db->m_presence;
        // A folder that takes no locks, or no file left to open, is no
        // refusal of the file's: told as itself.
        if (files::systemCauseOf(lock.failure()) != files::SystemCause::None)
            throw DbError::ofSystemCause(lock.failure(), lockFilePath(db->m_path));
        if (lock.failure() == 0)
            throw DbError(err::OpenedExclusively,
                          mode == Mode::Exclusive
                              ? QStringLiteral("Could not use '%1'; file already in use.").arg(path)
                              : QStringLiteral("You attempted to open a database that is already opened exclusively by another user."));
        const bool refused = lock.failure() == EACCES || lock.failure() == EPERM || lock.failure() == EROFS;
        throw DbError(refused ? err::ReadOnly : err::Io,
                      !lock.refusal().isEmpty()
                          ? lock.refusal()
                          : QStringLiteral("The lock file %1 that the stations of the database %2 take could not be made (%3).")
                                .arg(lockFilePath(db->m_path), path, QString::fromLocal8Bit(std::strerror(lock.failure()))));
    }
    db->openConnection();
    if (mode != Mode::Private)
        noteStationFile(db->m_path);
    return db;
}

std::unique_ptr<Database> Database::create(const QString &path, bool acceptEmptyFile, Journal journal, const FileHeader &header)
{
    QFileInfo fi(path);
    if (files::kindReached(fi.absolutePath()) != files::NameKind::Folder)
        throw DbError(err::Io, QStringLiteral("The folder of '%1' does not exist.").arg(path));
    const QString file = fi.absoluteFilePath();
    // The file is made new under its very name, never through a link; an
    // empty regular file standing there is taken only when asked (a name
    // the caller reserved by making it so, or a making cut short). It is
    // looked at, never opened: a descriptor of ours on a file the engine
    // holds in this process, closed, would drop the engine's locks on it.
    files::FileOpen made = files::createNew(file, 0644);
    struct stat st {};
    bool taken = false;
    if (made.ok()) {
        taken = ::fstat(made.fd, &st) == 0 && st.st_size == 0;
        ::close(made.fd);
        if (!taken)
            made = files::FileOpen{-1, EEXIST, {}};
    } else if (made.error == EEXIST && acceptEmptyFile) {
        taken = files::statNamed(file, &st) && S_ISREG(st.st_mode) && st.st_size == 0;
    }
    if (!taken) {
        if (made.error == EEXIST) {
            const QString standing = files::whyNotPlain(file);
            if (standing.isEmpty())
                throw DbError(3204, QStringLiteral("Database '%1' already exists.").arg(path));
            throw DbError(3204, standing + QStringLiteral("; a new database is made only where nothing stands under its name."));
        }
        throw DbError(made.error == EACCES || made.error == EPERM || made.error == EROFS ? err::ReadOnly : err::Io,
                      QStringLiteral("The database %1 cannot be made: %2.").arg(path, made.why));
    }
    const FileId id{quint64(st.st_dev), quint64(st.st_ino)};
    std::unique_ptr<Database> db(new Database);
    db->m_path = file;
    db->m_mode = Mode::Private;
    db->m_journal = journal;
    db->m_presence = std::make_unique<files::LockFile>();
    db->m_newFile = header;
    db->openConnection(&id);
    // Writing the header's own numbers makes the file a real database on disk.
    db->exec(QStringLiteral("PRAGMA user_version = %1").arg(header.userVersion));
    if (header.applicationId != 0)
        db->exec(QStringLiteral("PRAGMA application_id = %1").arg(header.applicationId));
    if (header.defaultCacheSize != 0)
        db->exec(QStringLiteral("PRAGMA default_cache_size = %1").arg(header.defaultCacheSize));
    return db;
}

std::unique_ptr<Database> Database::inMemory()
{
    std::unique_ptr<Database> db(new Database);
    db->m_path = QStringLiteral(":memory:");
    db->m_mode = Mode::Private;
    db->m_journal = Journal::AsItIs;
    db->m_presence = std::make_unique<files::LockFile>();
    db->openConnection();
    return db;
}

void Database::setTriggersFire(bool fire)
{
    sqlite3 *s = engineHandle(connection());
    int now = -1;
    if (!s || sqlite3_db_config(s, SQLITE_DBCONFIG_ENABLE_TRIGGER, fire ? 1 : 0, &now) != SQLITE_OK || now != (fire ? 1 : 0))
        throw DbError(err::General, QStringLiteral("The database engine could not turn its triggers %1.").arg(fire ? QStringLiteral("on") : QStringLiteral("off")));
}

void Database::openConnection(const FileId *made)
{
    setUpEngine();
    if (m_path != QLatin1String(":memory:"))
        if (const QString why = whyNamesBesideTaken(m_path); !why.isEmpty())
            throw DbError(err::Io, why);
    m_connectionName = QStringLiteral("dk_%1").arg(++g_connectionCounter);
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (m_path == QLatin1String(":memory:")) {
        c.setDatabaseName(m_path);
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    } else {
        c.setDatabaseName(engineName(m_path, QStringLiteral("rw")));
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(kBusyTimeoutMs));
    }
    if (!c.open()) {
        const QString text = c.lastError().databaseText();
        const QByteArray name = c.databaseName().toUtf8();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
        throw openWithSystemCause(DbError::fromSqlite(text.isEmpty() ? QStringLiteral("unable to open database file") : text),
                                  name, m_path);
    }
    try {
        // A file just made is still the file under its name: nothing is
        // written into one that took its place.
        struct stat st {};
        if (made && (!files::statNamed(m_path, &st) || !S_ISREG(st.st_mode) ||
                     quint64(st.st_dev) != made->device || quint64(st.st_ino) != made->inode))
            throw DbError(err::Io, QStringLiteral("The database %1 cannot be made: the file made for it was taken from under its name "
                                                  "while it was being made (%2).")
                                       .arg(m_path, files::whyNotPlain(m_path).isEmpty() ? QStringLiteral("another file stands there")
                                                                                          : files::whyNotPlain(m_path)));
        configure();
        restoreLinksAndQueries();
    } catch (...) {
        close();
        throw;
    }
}

void Database::configure()
{
    // The engine's defences are on before the file's schema is read.
    turnOnEngineDefences(engineHandle(connection()), m_path);
    // Reading the schema proves the file is a database the engine understands.
    scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // A new file's settings, set before its journal (the engine writes the
    // file's first page with it): they hold from the first write on.
    if (m_newFile)
        setUpNewFile(*m_newFile);
    if (m_journal == Journal::AsItIs)
        return;
    const bool local = m_journal == Journal::ByFileSystem && isOnLocalFileSystem(m_path);
    try {
        const QString current = scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower();
        if (local && current != QLatin1String("wal"))
            scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        else if (!local && current == QLatin1String("wal"))
            scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const DbError &) {
        // A read-only file keeps the journal it has.
    }
    try {
        // A rollback journal that commits with another file syncs in full,
        // the journal's removal too: its commit is on the disk before the
        // other file's step that counts on it (a journal a cut brought back
        // would roll the commit back).
        exec(m_journal == Journal::Rollback ? QStringLiteral("PRAGMA synchronous=EXTRA") : QStringLiteral("PRAGMA synchronous=NORMAL"));
    } catch (const DbError &) {
    }
}

void Database::setUpNewFile(const FileHeader &header)
{
    if (header.pageSize > 0)
        exec(QStringLiteral("PRAGMA page_size = %1").arg(header.pageSize));
    if (header.reservedBytes > 0) {
        int reserved = header.reservedBytes;
        sqlite3 *s = engineHandle(connection());
        if (!s || sqlite3_file_control(s, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved) != SQLITE_OK)
            throw DbError(err::General, QStringLiteral("The database engine could not keep %1 bytes at the end of each page of %2.")
                                            .arg(header.reservedBytes)
                                            .arg(m_path));
    }
    exec(QStringLiteral("PRAGMA encoding = '%1'").arg(encodingName(header.encoding)));
    exec(QStringLiteral("PRAGMA auto_vacuum = %1").arg(int(header.autoVacuum)));
    m_encoding = header.encoding;
}

TextEncoding Database::textEncoding()
{
    if (!m_encoding) {
        const QString e = scalar(QStringLiteral("PRAGMA encoding")).toString();
        m_encoding = TextEncoding::Utf8;
        for (const TextEncoding named : {TextEncoding::Utf16le, TextEncoding::Utf16be})
            if (e.compare(encodingName(named), Qt::CaseInsensitive) == 0)
                m_encoding = named;
    }
    return *m_encoding;
}

Database::~Database()
{
    close();
}

void Database::close()
{
    if (!m_connectionName.isEmpty()) {
        {
            QSqlDatabase c = QSqlDatabase::database(m_connectionName, false);
            if (c.isOpen()) {
                if (m_depth > 0) {
                    QSqlQuery q(c);
                    q.exec(QStringLiteral("ROLLBACK"));
                }
                c.close();
            }
        }
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
    m_depth = 0;
    m_encoding.reset();
    m_aliases.clear();
    m_links.clear();
    if (m_presence)
        m_presence->release();
}

bool Database::isOpen() const
{
    return !m_connectionName.isEmpty() && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

void Database::fail(const QSqlQuery &q) const
{
    throw withSystemCause(errorOf(q), engineHandle(connection()), q.lastError().nativeErrorCode().toInt());
}

namespace {
// Whether a statement run outside a transaction of ours commits a change
// to the file when it returns: a change on its own, or the commit of a
// transaction begun by hand; not a read, nor the start of a transaction,
// nor a rollback (which leaves the file as it was, whatever the disk says
// after it).
bool commitsAChange(const QString &sql)
{
    const QString s = sql.trimmed().left(10).toUpper();
    for (const char *start : {"SELECT", "PRAGMA", "BEGIN", "SAVEPOINT", "WITH", "ROLLBACK"})
        if (s.startsWith(QLatin1String(start)))
            return false;
    return true;
}
} // namespace

int Database::exec(const QString &sql, const QVariantList &params)
{
    return run(sql, params, m_depth == 0 && commitsAChange(sql));
}

int Database::run(const QString &sql, const QVariantList &params, bool commits)
{
    if (!isOpen())
        throw DbError(3420, QStringLiteral("Object invalid or no longer set."));
    QSqlQuery q(connection());
    if (commits)
        takeFolderNotWritten(); // what came before is no part of this statement's commit
    if (params.isEmpty()) {
        if (!q.exec(sql))
            fail(q);
    } else {
        if (!q.prepare(sql))
            fail(q);
        bindAll(q, params);
        if (!q.exec())
            fail(q);
    }
    const int n = q.numRowsAffected();
    if (commits) {
        if (const FolderNotWritten after = takeFolderNotWritten(); after.error != 0)
            tellUnconfirmedCommit(unconfirmedCommitWords(m_path, after));
        crash::point("database write");
    }
    return n < 0 ? 0 : n;
}

Rows Database::query(const QString &sql, const QVariantList &params)
{
    Rows rows;
    forEach(sql, params, [&](const Row &r) { rows.push_back(r); return true; });
    return rows;
}

void Database::forEach(const QString &sql, const QVariantList &params, const std::function<bool(const Row &)> &visit)
{
    if (!isOpen())
        throw DbError(3420, QStringLiteral("Object invalid or no longer set."));
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q);
    bindAll(q, params);
    if (!q.exec())
        fail(q);
    readRows(q, [&](Row &&r) { return visit(r); });
    if (q.lastError().isValid())
        fail(q);
}

std::optional<Row> Database::first(const QString &sql, const QVariantList &params)
{
    std::optional<Row> out;
    forEach(sql, params, [&](const Row &r) { out = r; return false; });
    return out;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    auto r = first(sql, params);
    if (!r || r->size() == 0)
        return {};
    return r->value(0);
}

qint64 Database::lastInsertId()
{
    return readLong(scalar(QStringLiteral("SELECT last_insert_rowid()")));
}

Statement Database::prepare(const QString &sql)
{
    return Statement(this, sql);
}

void Database::begin()
{
    if (m_depth == 0)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        exec(QStringLiteral("SAVEPOINT dk_sp_%1").arg(m_depth));
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0)
        throw DbError(3034, QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    if (m_depth == 1) {
        takeFolderNotWritten(); // what came before is no part of this commit
        exec(QStringLiteral("COMMIT"));
        m_depth = 0;
        m_commitUnconfirmed = false;
        // The commit is made: what the disk said after it is told as that.
        if (const FolderNotWritten after = takeFolderNotWritten(); after.error != 0) {
            m_commitUnconfirmed = true;
            tellUnconfirmedCommit(unconfirmedCommitWords(m_path, after));
        }
        crash::point("database commit");
    } else {
        exec(QStringLiteral("RELEASE dk_sp_%1").arg(m_depth - 1));
        --m_depth;
    }
}

void Database::rollback()
{
    if (m_depth == 0)
        throw DbError(3034, QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction."));
    // A write the system refused (a full disk, a file-size limit, memory run
    // out) may have rolled the whole transaction back in the engine already:
    // there is nothing left to roll back, and the failure that did it stays
    // the one told.
    if (sqlite3 *s = engineHandle(connection()); s && sqlite3_get_autocommit(s)) {
        --m_depth;
        return;
    }
    // A rollback is never a commit: nothing is told of what the disk says
    // after it (the file is as it was either way). The depth follows what
    // the engine holds, even where the statement fails.
    if (m_depth == 1) {
        try {
            run(QStringLiteral("ROLLBACK"), {}, false);
        } catch (...) {
            if (sqlite3 *s = engineHandle(connection()); !s || sqlite3_get_autocommit(s))
                m_depth = 0;
            throw;
        }
        m_depth = 0;
    } else {
        run(QStringLiteral("ROLLBACK TO dk_sp_%1").arg(m_depth - 1), {}, false);
        run(QStringLiteral("RELEASE dk_sp_%1").arg(m_depth - 1), {}, false);
        --m_depth;
    }
}

QStringList Database::tableNames()
{
    QStringList names;
    for (const auto &r : query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' "
             "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name NOT LIKE '!_dk!_%' ESCAPE '!' ORDER BY rowid")))
        names << r.text(QStringLiteral("name"));
    names << linkNames();
    return names;
}

QString Database::findTable(const QString &name)
{
    for (const auto &t : tableNames())
        if (sameSqlName(t, name))
            return t;
    return {};
}

TableDef Database::tableDef(const QString &name)
{
    const QString actual = findTable(name);
    if (actual.isEmpty())
        throw DbError(err::NoSuchTable, QStringLiteral("The database engine cannot find the input table or query '%1'.").arg(name));
    // A link is described by its source table in the attached file.
    QString schema = QStringLiteral("main");
    QString physical = actual;
    if (linkNames().contains(actual)) {
        QString source;
        schema = linkAlias(actual, &source);
        physical = readText(scalar(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type='table' AND name=? COLLATE NOCASE").arg(quoteIdent(schema)),
                                   {source}));
    }
    const QString sch = quoteIdent(schema);
    TableDef def;
    def.name = actual;
    const QString createSql = scalar(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(sch), {physical}).toString();
    QHash<QString, QString> colText;
    for (const auto &c : schema_sql::columnDefinitions(createSql))
        colText.insert(sqlNameKey(schema_sql::columnNameOf(c)), c);
    for (const auto &r : query(QStringLiteral("PRAGMA %1.table_info(%2)").arg(sch, quoteIdent(physical)))) {
        FieldDef f;
        f.name = r.text(QStringLiteral("name"));
        int size = 0;
        f.type = schema_sql::typeFromDeclared(r.text(QStringLiteral("type")), r.integer(QStringLiteral("pk")) > 0, &size);
        f.size = size;
        f.required = r.integer(QStringLiteral("notnull")) != 0 || f.type == FieldType::AutoNumber;
        const QString text = colText.value(sqlNameKey(f.name));
        const bool isText = f.type == FieldType::Text || f.type == FieldType::Memo;
        f.allowZeroLength = isText && !text.contains(QLatin1String("\"zl:"));
        f.defaultValue = schema_sql::defaultFromSql(f.type, r.text(QStringLiteral("dflt_value")));
        if (f.type == FieldType::YesNo && f.defaultValue == QLatin1String("False"))
            f.defaultValue.clear(); // the engine's own default for a Yes/No field
        def.fields << f;
    }
    const Rows list = query(QStringLiteral("PRAGMA %1.index_list(%2)").arg(sch, quoteIdent(physical)));
    // index_list gives the newest first; keep the order of creation.
    for (int i = list.size() - 1; i >= 0; --i) {
        const Row &r = list[i];
        const QString phys = r.text(QStringLiteral("name"));
        IndexDef ix;
        bool primary = false;
        QString ixName;
        if (schema_sql::parsePhysicalIndexName(physical, phys, &ixName, &primary)) {
            ix.name = ixName;
            ix.primary = primary;
        } else {
            ix.name = phys;
            ix.primary = r.text(QStringLiteral("origin")) == QLatin1String("pk");
        }
        ix.unique = r.integer(QStringLiteral("unique")) != 0 && !ix.primary;
        for (const auto &c : query(QStringLiteral("PRAGMA %1.index_info(%2)").arg(sch, quoteIdent(phys))))
            ix.fields << c.text(QStringLiteral("name"));
        def.indexes << ix;
    }
    return def;
}

bool Database::hasField(const QString &table, const QString &field)
{
    return tableDef(table).fieldIndex(field) >= 0;
}

FieldType Database::fieldType(const QString &table, const QString &field)
{
    const TableDef def = tableDef(table);
    const FieldDef *f = def.field(field);
    if (!f)
        throw DbError(err::NoSuchField, QStringLiteral("Item not found in this collection. (%1.%2)").arg(table, field));
    return f->type;
}

void Database::attach(const QString &path, const QString &alias, Access access)
{
    if (!QFileInfo::exists(path))
        throw DbError(err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path));
    // Only a regular file is a database to attach: whatever a link leads to
    // now is looked at first (a FIFO would hold the engine's open for good).
    // It is looked at, never opened: the file may be one the engine holds
    // open in this process already (a report's database attaches the
    // station's own file), and a descriptor of ours, closed, would drop the
    // engine's locks on it. The engine's own open waits on no FIFO put there
    // since.
    if (const files::FileStep looked = files::lookToRead(path); !looked.ok()) {
        if (files::systemCauseOf(looked.error) != files::SystemCause::None)
            throw DbError::ofSystemCause(looked.error, path);
        throw DbError(err::Io, looked.why);
    }
    if (const QString why = whyNamesBesideTaken(path); !why.isEmpty())
        throw DbError(err::Io, why);
    // Read only: a write transaction of this connection takes no lock on it.
    exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdent(alias)),
         {engineName(path, access == Access::ReadWrite ? QStringLiteral("rw") : QStringLiteral("ro"))});
}

void Database::detach(const QString &alias)
{
    exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdent(alias)));
}

QStringList Database::integrityProblems(bool quick, bool checkRules)
{
    QStringList problems;
    const auto check = [&] {
        for (const auto &r : query(quick ? QStringLiteral("PRAGMA main.quick_check") : QStringLiteral("PRAGMA main.integrity_check")))
            problems << r.value(0).toString();
    };
    // The full check looks each row up in every index of its table: with
    // the usual cache it reads the same index pages from the file again and
    // again (a large file's check takes three times as long), so it runs
    // with a cache of 128 MB, given back after it.
    struct LargerCache {
        Database &db;
        qint64 was = 0;
        explicit LargerCache(Database &d) : db(d), was(d.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong())
        {
            db.exec(QStringLiteral("PRAGMA cache_size = -131072"));
        }
        ~LargerCache()
        {
            try {
                db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(was));
            } catch (const DbError &) {
            }
        }
    };
    std::optional<LargerCache> cache;
    if (!quick)
        cache.emplace(*this);
    if (checkRules)
        check();
    else
        withoutCheckRules(*this, check);
    if (problems.size() == 1 && problems.first() == QLatin1String("ok"))
        problems.clear();
    return problems;
}

// ---------------------------------------------------------------------------

struct Statement::Impl {
    Database *db;
    QSqlQuery q;
};

Statement::Statement(Database *db, const QString &sql)
    : d(std::make_unique<Impl>(Impl{db, QSqlQuery(db->connection())}))
{
    if (!d->q.prepare(sql))
        throw errorOf(d->q);
}

Statement::~Statement() = default;
Statement::Statement(Statement &&) noexcept = default;

int Statement::exec(const QVariantList &params)
{
    bindAll(d->q, params);
    if (!d->q.exec())
        throw errorOf(d->q);
    const int n = d->q.numRowsAffected();
    d->q.finish();
    return n < 0 ? 0 : n;
}

Rows Statement::query(const QVariantList &params)
{
    bindAll(d->q, params);
    if (!d->q.exec())
        throw errorOf(d->q);
    Rows rows = collect(d->q);
    d->q.finish();
    return rows;
}

} // namespace dk::db
