#include "TempDatabase.h"

#include "ProgramState.h"
#include "RepairFiles.h"

#include "platform/files/PlainFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dk {

using namespace db;

namespace {
QMutex g_mutex;
QStringList g_own;
quint64 g_sequence = 0;

QString stationTag()
{
    static const QString tag = [] {
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        return QString::fromLatin1(QCryptographicHash::hash(QByteArray(host), QCryptographicHash::Sha1).toHex().left(8));
    }();
    return tag;
}
} // namespace

QString reportDatabasePrefix()
{
    return QStringLiteral("~~");
}

Outcome createTempDatabase(const QString &prefix, QString *created)
{
    created->clear();
    QString dir = state().dataDir;
    if (!dir.isEmpty() && !dir.endsWith('/'))
        dir += '/';
    try {
        if (dir.isEmpty() || !QFileInfo(dir).isDir())
            throw DbError(err::FileNotFound, QStringLiteral("Path not found: %1").arg(dir.isEmpty() ? QStringLiteral("(data folder not set)") : dir));
        for (int attempt = 0; attempt < 1000; ++attempt) {
            quint64 seq;
            {
                QMutexLocker lock(&g_mutex);
                seq = ++g_sequence;
            }
            const QString path = QStringLiteral("%1%2%3%4_%5.mdb").arg(dir, prefix, stationTag()).arg(QCoreApplication::applicationPid()).arg(seq);
            // Made new under its name, the station's user's alone: no other
            // station's user reads or changes a report while it runs.
            const files::FileOpen made = files::createNew(path, 0600);
            if (!made.ok()) {
                if (made.error == EEXIST)
                    continue; // a leftover of an earlier run, or anything else there: draw another name
                throw DbError(err::Io, QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(strerror(made.error)), path));
            }
            ::close(made.fd);
            try {
                auto db = Database::create(path, true);
                db->close();
            } catch (...) {
                QFile::remove(path);
                throw;
            }
            QMutexLocker lock(&g_mutex);
            g_own << path;
            *created = path;
            return Outcome::done();
        }
        throw DbError(err::Io, QStringLiteral("No free name for a temporary database in %1").arg(dir));
    } catch (const DbError &e) {
        // The box shows the first 128 characters of "Error N: description".
        const int over = qMax(0, int(e.text().size()) - 128);
        return Outcome::failed(e.number(), e.description().chopped(qMin(over, int(e.description().size()))));
    }
}

void attachTable(Database &db, const QString &linkName, const QString &connect, const QString &sourceTable)
{
    QString path = connect;
    const int at = path.indexOf(QLatin1String("DATABASE="), 0, Qt::CaseInsensitive);
    if (at >= 0)
        path = path.mid(at + 9);
    path = path.section(';', 0, 0).trimmed();
    try {
        db.link(linkName, path, sourceTable);
    } catch (const DbError &) {
    }
}

void deleteTempDatabase(const QString &path)
{
    if (path.isEmpty())
        return;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::remove(path + QStringLiteral("-journal"));
    QMutexLocker lock(&g_mutex);
    g_own.removeAll(path);
}

QStringList ownTempDatabases()
{
    QMutexLocker lock(&g_mutex);
    return g_own;
}

void deleteTempDatabasesAtExit(const QString &dataDir)
{
    for (const auto &p : ownTempDatabases())
        deleteTempDatabase(p);
    if (dataDir.isEmpty() || state().dbPath.isEmpty())
        return;
    // Another process's report database is done with only when no station
    // of the shop runs: a station holds the stations' lock of the shop's
    // file as long as it lives, and its report databases live no longer.
    // The process number in the name says nothing of it: a station of the
    // same host name in another container may run under the same number.
    repair_files::StationsOut alone;
    if (!alone.acquire(state().dbPath))
        return;
    static const QRegularExpression mine(QStringLiteral("^%1([0-9a-f]{8})\\d+_\\d+\\.mdb$").arg(reportDatabasePrefix()));
    const QDir dir(dataDir);
    for (const auto &name : dir.entryList({reportDatabasePrefix() + QStringLiteral("*.mdb")}, QDir::Files)) {
        const auto m = mine.match(name);
        if (!m.hasMatch() || m.captured(1) != stationTag())
            continue; // another station's, or not one of ours
        deleteTempDatabase(dir.filePath(name));
    }
}

Outcome TempReportDatabase::ensure()
{
    if (!m_path.isEmpty() && QFileInfo::exists(m_path))
        return Outcome::done();
    return createTempDatabase(reportDatabasePrefix(), &m_path);
}

std::unique_ptr<Database> TempReportDatabase::open() const
{
    // The temporary report database is a file of the report's own.
    return Database::open(m_path, Database::Mode::Private);
}

void TempReportDatabase::release()
{
    if (!m_path.isEmpty())
        deleteTempDatabase(m_path);
    m_path.clear();
}

} // namespace dk
