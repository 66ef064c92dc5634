/*
 * Carries a folder-write error from the engine's file layer to the commit it followed, through
 * per-thread state that noting fills and taking reads and clears; the words then go to a teller
 * kept under a mutex, or to standard error.
 */
#include "CommitOnTheDisk.h"

#include <QFileInfo>
#include <QMutex>

#include <cstdio>
#include <cstring>

namespace dk::db {

namespace {
thread_local int t_error = 0;
thread_local char t_path[4096];

QMutex g_mutex;
std::function<void(const QString &)> &teller()
{
    static std::function<void(const QString &)> t;
    return t;
}
} // namespace

void noteFolderNotWritten(const char *path, int error)
{
    // Inside the engine's own call: no memory taken.
    t_error = error;
    // Copying into a fixed buffer takes no memory; the last byte is set by hand because strncpy
    // leaves it unterminated when the path fills the buffer.
    std::strncpy(t_path, path ? path : "", sizeof t_path - 1);
    t_path[sizeof t_path - 1] = '\0';
}

FolderNotWritten takeFolderNotWritten()
{
    FolderNotWritten taken;
    if (t_error != 0) {
        taken.error = t_error;
        taken.path = QString::fromLocal8Bit(t_path);
    }
    // Cleared even when nothing was noted, so each error is taken only once.
    t_error = 0;
    return taken;
}

QString unconfirmedCommitWords(const QString &dbPath, const FolderNotWritten &what)
{
    return QStringLiteral("A change was saved in %1; then the disk reported an error (%3) when it was asked to write the "
                          "folder %2, so whether that change would outlive a power cut cannot be told. Have the disk or the "
                          "share checked.")
        .arg(dbPath, QFileInfo(what.path).absolutePath(), QString::fromLocal8Bit(std::strerror(what.error)));
}

void setUnconfirmedCommitTeller(std::function<void(const QString &)> t)
{
    const QMutexLocker lock(&g_mutex);
    teller() = std::move(t);
}

void tellUnconfirmedCommit(const QString &words)
{
    // The teller is copied under the lock and called outside it, so a teller that sets another
    // teller cannot deadlock on the mutex.
    std::function<void(const QString &)> t;
    {
        const QMutexLocker lock(&g_mutex);
        t = teller();
    }
    if (t)
        t(words);
    else
        std::fprintf(stderr, "%s\n", words.toLocal8Bit().constData());
}

} // namespace dk::db
