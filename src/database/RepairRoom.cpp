/*
 * Checks before a repair or compaction that the file's folder has room for what the run writes
 * beside the file, and builds the one refusal the run throws when room is short. countRoom
 * compares an estimate with the free blocks that statvfs reports. The two noRoom overloads turn a
 * disk-full error, from errno or from the engine, into that same refusal. lacking asks statvfs
 * again to tell whether space or inodes ran out.
 */
#include "RepairRoom.h"

#include "RepairFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>

namespace dk {

using db::DbError;
namespace err = db::err;

namespace {

QString megabytes(qint64 bytes)
{
    // Bytes shown as MB with one decimal, e.g. 1572864 bytes gives "1.5".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

DbError refusal(const QString &file, const QString &why)
{
    return DbError(err::DiskFull, QStringLiteral("There is not enough room in the folder %1 for the files the repair of %2 makes "
                                                 "beside it: %3.")
                                      .arg(QFileInfo(file).absolutePath(), file, why));
}

// What the disk lacks, and the system's or the engine's words for it.
QString lacking(const QString &file, const QString &reason)
{
    struct statvfs fs {};
    // Inodes are blamed only when statvfs succeeds, the disk counts inodes at all (f_files > 0),
    // and none are free to unprivileged use; otherwise the words speak of space.
    const bool noInode = ::statvfs(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &fs) == 0 && fs.f_favail == 0 &&
                         fs.f_files > 0;
    return (noInode ? QStringLiteral("no inode is left on its disk") : QStringLiteral("no space is left on its disk")) +
           QStringLiteral(" (%1)").arg(reason);
}

} // namespace

void countRoom(const QString &file, bool backup)
{
    // Twice the file's size, for the work copy and the engine's log, plus the size with logs when
    // a backup is taken: a 100 MB file with 10 MB of logs needs 310 MB with a backup, 200 MB
    // without.
    const qint64 needed = 2 * QFileInfo(file).size() + (backup ? repair_files::sizeWithLogs(file) : 0);
    struct statvfs fs {};
    // When the folder cannot be asked, no refusal is thrown and the run goes on unchecked.
    if (::statvfs(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &fs) != 0)
        return;
    // f_bavail counts blocks free to unprivileged use, in units of f_frsize.
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    if (free >= needed)
        return;
    const QString what = backup ? QStringLiteral("a copy of the file as found, the work copy and the engine's log for writing the "
                                                 "result into the file")
                                : QStringLiteral("the work copy and the engine's log for writing the result into the file");
    throw refusal(file, QStringLiteral("they need about %1 MB there (%2), and %3 MB are free").arg(megabytes(needed), what, megabytes(free)));
}

DbError noRoom(const QString &file, int error)
{
    return refusal(file, lacking(file, QString::fromLocal8Bit(std::strerror(error))));
}

DbError noRoom(const QString &file, const DbError &engine)
{
    // The engine's words, less its own lead.
    QString reason = engine.description();
    // Only the part inside the first '(' is kept, and only when the text ends with ')': "write
    // failed (disk full)" gives "disk full". Any other text is kept whole.
    if (const qsizetype open = reason.indexOf(QLatin1Char('(')); open >= 0 && reason.endsWith(QLatin1Char(')')))
        reason = reason.mid(open + 1).chopped(1);
    return refusal(file, lacking(file, reason));
}

bool isNoRoom(int error)
{
    // A full disk and an exceeded quota are both treated as no room.
    return error == ENOSPC || error == EDQUOT;
}

} // namespace dk
