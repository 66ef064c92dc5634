#include "RunBackup.h"

#include "RepairHold.h"

#include "platform/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/statvfs.h>

namespace dk {

using namespace repair_files;
using db::DbError;
namespace err = db::err;

namespace {

// The backups this station's runs kept of the file (known by their names,
// never by their bytes: a user's own copy beside the file is not one).
QStringList backupsOf(const QString &path)
{
    QStringList out;
    for (const QString &n : QDir(QFileInfo(path).absolutePath()).entryList({stationRepairPrefix(path) + QStringLiteral("*")}, QDir::Files)) {
        const auto file = runFileOf(n, path);
        if (file && file->thisStation && file->kind == RunFile::Kind::Backup && file->journal.isEmpty())
            out << file->files.backup();
    }
    return out;
}

} // namespace

void RunBackup::take()
{
    for (const QString &old : backupsOf(m_file))
        if (sameState(old, m_file)) {
            m_path = old;
            return;
        }
    if (!copyWithLogs(m_file, m_run.swapBackup(), m_run.partial())) {
        // A folder without room for the copy says so.
        const QString folder = QFileInfo(m_file).absolutePath();
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
            (fs.f_favail == 0 || qint64(fs.f_bavail) * qint64(fs.f_frsize) < QFileInfo(m_file).size()))
            throw DbError(err::DiskFull, folderRefusal(m_file, folder, ENOSPC));
        throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be written.").arg(m_run.swapBackup()));
    }
    m_path = m_run.swapBackup();
    m_made = true;
}

void RunBackup::decide(bool keep)
{
    const QString named = keep ? m_run.backup() : m_run.swapBackup();
    if (m_path == named)
        return;
    if (!moveBackup(m_path, named))
        throw DbError(err::Io, QStringLiteral("The backup copy %1 could not be renamed.").arg(m_path));
    m_path = named;
}

void RunBackup::remove()
{
    if (taken())
        removeDatabaseFile(m_path);
    m_path.clear();
}

QString RunBackup::keepAfterFailure(bool fileChanged, bool fileReplaced)
{
    if (!taken() || !QFileInfo::exists(m_path))
        return {};
    if (m_made && !fileChanged) {
        remove();
        return {};
    }
    if (m_path == m_run.swapBackup() && moveBackup(m_path, m_run.backup()))
        m_path = m_run.backup();
    if (fileReplaced || !QFileInfo::exists(m_file))
        restoreBackup(m_path, m_file, m_run.partial());
    return m_path;
}

} // namespace dk
