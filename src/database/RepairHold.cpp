#include "RepairHold.h"

#include "platform/db/DbError.h"
#include "platform/files/CrashPoint.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace dk {

using namespace repair_files;
using db::DbError;
namespace err = db::err;

QString folderRefusal(const QString &file, const QString &folder, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    if (error == ENOSPC || error == EDQUOT) {
        struct statvfs fs {};
        const bool noInode = ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 && fs.f_favail == 0;
        return QStringLiteral("There is not enough room in the folder %1 for the files the repair of %2 makes beside it: %3 (%4).")
            .arg(folder, file, noInode ? QStringLiteral("no inode is left on its disk") : QStringLiteral("no space is left on its disk"),
                 reason);
    }
    if (error == EACCES || error == EPERM || error == EROFS)
        return QStringLiteral("The database file %1 cannot be written: its folder %2 does not allow new files (%3).").arg(file, folder, reason);
    return QStringLiteral("The files the repair of %1 makes beside it could not be made in the folder %2 (%3).").arg(file, folder, reason);
}

namespace {
[[noreturn]] void refuse(const QString &file, int error, RepairOutcome &out)
{
    const QString folder = QFileInfo(file).absolutePath();
    out.readOnly = error == EACCES || error == EPERM || error == EROFS;
    out.noRoom = error == ENOSPC || error == EDQUOT;
    throw DbError(out.noRoom ? err::DiskFull : out.readOnly ? err::ReadOnly : err::Io, folderRefusal(file, folder, error));
}

[[noreturn]] void inUse(const QString &file, RepairOutcome &out)
{
    out.inUse = true;
    throw DbError(err::OpenedExclusively, QStringLiteral("Could not use '%1'; file already in use.").arg(file));
}
} // namespace

RepairHold::RepairHold(const QString &path, const QString &file, const QString &work) : m_path(path), m_file(file), m_work(work) {}

RepairHold::~RepairHold()
{
    release();
}

void RepairHold::holdStations(RepairOutcome &out)
{
    if (m_stations.acquire(m_file))
        return;
    if (!m_stations.refusal().isEmpty()) {
        out.readOnly = true;
        throw DbError(err::ReadOnly, m_stations.refusal());
    }
    if (m_stations.failure() != 0)
        refuse(m_file, m_stations.failure(), out);
    inUse(m_path, out);
}

void RepairHold::reserveWork(RepairOutcome &out)
{
    const int fd = ::open(QFile::encodeName(m_work).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        refuse(m_file, errno, out);
    ::close(fd);
    m_workMade = true;
    crash::point("repair work copy reserved");
}

bool RepairHold::holdWriters(RepairOutcome &out)
{
    // The descriptor is open before the engine takes its lock, and closed
    // only after it has let go.
    m_bytes = std::make_unique<files::HeldFile>(m_file);
    db::WriteHold::Taken taken = db::WriteHold::Taken::InUse;
    try {
        taken = m_writers.take(m_file, m_work);
    } catch (const DbError &e) {
        // The engine's index of the file's log, made beside it, found no room.
        if (e.number() == err::DiskFull)
            refuse(m_file, ENOSPC, out);
        throw;
    }
    switch (taken) {
    case db::WriteHold::Taken::Held:
        return true;
    case db::WriteHold::Taken::NotOpenable:
        return false;
    case db::WriteHold::Taken::InUse:
        break;
    }
    inUse(m_path, out);
}

void RepairHold::writeResult()
{
    m_writers.writeResult();
}

void RepairHold::release()
{
    m_writers.release();
    m_bytes.reset();
    if (m_workMade) {
        removeDatabaseFile(m_work);
        m_workMade = false;
    }
    m_stations.release();
}

} // namespace dk
