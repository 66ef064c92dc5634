#include "RepairHold.h"

#include "RepairRoom.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Database.h"
#include "platform/files/CrashPoint.h"
#include "platform/files/SystemCause.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace dk {

using namespace repair_files;
using db::DbError;
namespace err = db::err;

namespace {
// Why a run could not make a file in a folder, from the system's error
// number: a folder that cannot be written, no room or no inode left.
QString folderRefusal(const QString &file, const QString &folder, int error)
{
    if (isNoRoom(error))
        return noRoom(file, error).description();
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    if (error == EACCES || error == EPERM || error == EROFS)
        return QStringLiteral("The database file %1 cannot be written: its folder %2 does not allow new files (%3).").arg(file, folder, reason);
    return QStringLiteral("The files the repair of %1 makes beside it could not be made in the folder %2 (%3).").arg(file, folder, reason);
}

// A folder that takes no locks, no file left to open, or a file-size limit
// is told as itself (no room has the repair's own words).
bool toldAsItself(int error)
{
    const files::SystemCause cause = files::systemCauseOf(error);
    return cause == files::SystemCause::NoLocks || cause == files::SystemCause::NoDescriptors ||
           cause == files::SystemCause::FileSizeLimit;
}

[[noreturn]] void refuse(const QString &file, int error, RepairOutcome &out)
{
    if (toldAsItself(error))
        throw DbError::ofSystemCause(error, file);
    const QString folder = QFileInfo(file).absolutePath();
    out.readOnly = error == EACCES || error == EPERM || error == EROFS;
    throw DbError(isNoRoom(error) ? err::DiskFull : out.readOnly ? err::ReadOnly : err::Io, folderRefusal(file, folder, error));
}

[[noreturn]] void inUse(const QString &file, RepairOutcome &out)
{
    out.inUse = true;
    throw DbError(err::OpenedExclusively, QStringLiteral("Could not use '%1'; file already in use.").arg(file));
}
} // namespace

RepairHold::RepairHold(const QString &path, const QString &file) : m_path(path), m_file(file) {}

RepairHold::~RepairHold()
{
    release();
}

void RepairHold::holdStations(RepairOutcome &out)
{
    if (m_stations.acquire(m_file)) {
        crash::point("repair stations held");
        return;
    }
    if (!m_stations.refusal().isEmpty()) {
        out.readOnly = true;
        throw DbError(err::ReadOnly, m_stations.refusal());
    }
    if (toldAsItself(m_stations.failure()))
        throw DbError::ofSystemCause(m_stations.failure(), db::Database::lockFilePath(m_file));
    if (m_stations.failure() != 0)
        refuse(m_file, m_stations.failure(), out);
    // The stations' lock is held: another station has the file open.
    out.openAtAStation = true;
    inUse(m_path, out);
}

const RunFiles &RepairHold::makeRunFiles(RepairOutcome &out)
{
    NewRun made = newRun(m_file);
    if (!made.made.ok()) {
        // A name in the way, or one taken from under the run, is named:
        // the run makes nothing through it.
        if (made.made.error == EEXIST || made.made.error == EBUSY || made.made.error == ENOTSUP)
            throw DbError(err::Io, QStringLiteral("The files the repair of %1 makes beside it could not be made: %2.").arg(m_file, made.made.why));
        refuse(m_file, made.made.error, out);
    }
    m_run = made.files;
    m_work = std::move(made.folder);
    crash::point("repair work copy reserved");
    return m_run;
}

void RepairHold::checkRunFiles() const
{
    if (const QString standing = m_work.whyNotUnderItsName(); !standing.isEmpty())
        throw DbError(err::Io, QStringLiteral("The repair stopped: the work folder it made, %1, was taken from under its name (%2); "
                                              "the repair opened, wrote and removed nothing there.")
                                   .arg(m_run.work(), standing));
}

bool RepairHold::holdWriters(RepairOutcome &out)
{
    db::WriteHold::Taken taken = db::WriteHold::Taken::InUse;
    try {
        taken = m_writers.take(m_file, m_run.copy());
    } catch (const DbError &e) {
        // The engine's index of the file's log, made beside it, found no room.
        if (e.number() == err::DiskFull)
            throw noRoom(m_file, e);
        refuseNamesTaken();
        throw;
    }
    if (taken == db::WriteHold::Taken::NotOpenable)
        refuseNamesTaken();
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

void RepairHold::writeResult(RepairOutcome &out)
{
    try {
        m_writers.writeResult();
    } catch (const DbError &e) {
        if (e.number() == err::DiskFull)
            throw noRoom(m_file, e);
        // The one lock the write waits for that the hold does not hold
        // out: a reader of the file in rollback mode.
        if (e.number() == err::Locked) {
            out.inUse = true;
            throw DbError(err::Locked, QStringLiteral("The database file %1 is in use by another program, which is reading it: the "
                                                      "repaired copy could not be written into it while it reads.")
                                           .arg(m_path));
        }
        throw;
    }
}

void RepairHold::letGoOfFile()
{
    m_writers.release();
}

void RepairHold::refuseNamesTaken() const
{
    // The engine does not wait on a FIFO (nor open a link) under the file's
    // name or a name it keeps beside it: it fails, and this says why.
    if (const QString standing = files::whyNotPlain(m_file); !standing.isEmpty())
        throw DbError(err::General, QStringLiteral("The database file %1 cannot be opened: %2.").arg(m_path, standing));
    if (const QString taken = db::Database::whyNamesBesideTaken(m_file); !taken.isEmpty())
        throw DbError(err::General, taken);
}

void RepairHold::release()
{
    letGoOfFile();
    // What the run made in its folder goes through the folder it holds;
    // the folder's name only while it still stands for that folder.
    removeWorkFolder(m_run, m_work);
    m_run = {};
    m_stations.release();
}

} // namespace dk
