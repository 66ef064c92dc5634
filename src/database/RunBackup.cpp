#include "RunBackup.h"

#include "RepairRoom.h"

#include "platform/db/DbError.h"
#include "platform/files/PlainFile.h"
#include "platform/files/SystemCause.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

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
        if (file && file->thisStation && file->kind == RunFile::Kind::Backup && file->log.isEmpty() &&
            madeByARun(file->files.backup(), RunFile::Kind::Backup))
            out << file->files.backup();
    }
    return out;
}

} // namespace

void RunBackup::take()
{
    for (const QString &old : backupsOf(m_file))
        if (sameWithLogs(old, m_file)) {
            m_path = old;
            return;
        }
    const QString written = m_run.backupBeingWritten();
    if (const int error = copyWithLogs(m_file, written); error != 0) {
        removeDatabaseFile(written);
        if (isNoRoom(error))
            throw noRoom(m_file, error);
        // Named as the user finds it: in the run's work folder beside the file.
        if (files::systemCauseOf(error) == files::SystemCause::FileSizeLimit)
            throw DbError::ofSystemCause(error, m_run.work() + QStringLiteral("/backup"));
        throw DbError(err::Io, QStringLiteral("The backup copy of %1 could not be written in %2 (%3).")
                                   .arg(m_file, m_run.work(), QString::fromLocal8Bit(std::strerror(error))));
    }
    QString why;
    m_path = placeBackup(m_run, written, &why);
    if (m_path.isEmpty()) {
        removeDatabaseFile(written);
        throw DbError(err::Io, QStringLiteral("The backup copy of %1 could not be given its name beside it: %2.").arg(m_file, why));
    }
    m_made = true;
}

void RunBackup::remove()
{
    if (taken() && m_made)
        removeDatabaseFile(m_path);
    m_path.clear();
}

QString RunBackup::keepAfterFailure(bool fileReplaced, bool *fileChanged)
{
    *fileChanged = false;
    if (!taken())
        return {};
    *fileChanged = fileReplaced || !sameWithLogs(m_path, m_file);
    if (!*fileChanged) {
        remove();
        return {};
    }
    // The one change that is no transaction of the engine's: a file it
    // could not open, whose place the result took. It comes back, the file
    // first, then the logs it had (a log never stands beside a file not
    // its own), and the backup stays with it.
    if (fileReplaced && copyWithLogs(m_path, m_run.restoring()) == 0) {
        removeSidecars(m_file);
        if (moveFile(m_run.restoring(), m_file))
            for (const QString &log : logSuffixes())
                if (files::kindOf(m_run.restoring() + log) != files::NameKind::Absent)
                    files::renameNew(m_run.restoring() + log, m_file + log);
        *fileChanged = !sameWithLogs(m_path, m_file);
    }
    return m_path;
}

} // namespace dk
