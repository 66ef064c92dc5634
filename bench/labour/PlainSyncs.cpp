/*
 * Carries out the disk work a booking's write order needs using plain POSIX calls. It writes a
 * journal of fixed-size notes, syncing the data after each one. After the first note it gives the
 * journal its final name and syncs the folder. It then syncs each counted file's records before
 * rewriting its first record, syncs each DOS file once, and removes the journal last. A failing
 * call throws std::runtime_error carrying the step, the path and the errno text.
 */
#include "PlainSyncs.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace dk::bench {

namespace {
[[noreturn]] void fail(const char *what, const QString &path)
{
    throw std::runtime_error(std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno));
}

int openOrFail(const QString &path, int flags)
{
    // O_CLOEXEC keeps the descriptor out of any process spawned later; the 0600 mode matters only
    // when O_CREAT makes a new file.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("open", path);
    return fd;
}

void syncOrFail(int fd, bool whole, const QString &path)
{
    // whole picks fsync, which also flushes metadata and suits the directory; otherwise fdatasync
    // flushes the data and only the metadata needed to read it back.
    if ((whole ? ::fsync(fd) : ::fdatasync(fd)) != 0)
        fail("sync", path);
}
} // namespace

void syncAsTheOrderNeeds(const QString &dataFolder, int notes, const QStringList &dosFiles, const QStringList &counted, int recordLength)
{
    const QString made = dataFolder + QStringLiteral("/plain-writes.new"), named = dataFolder + QStringLiteral("/plain-writes.journal");
    // A note of a DOS write is a line of about this length.
    const QByteArray note(120, 'n');
    // O_EXCL makes a leftover plain-writes.new a failure instead of being reused or truncated.
    const int journal = openOrFail(made, O_WRONLY | O_CREAT | O_EXCL);
    for (int n = 0; n < notes; ++n) {
        // A short write is treated like an error, so each note must land whole.
        if (::write(journal, note.constData(), size_t(note.size())) != note.size())
            fail("write", made);
        // Each note is synced before the next is written, so the loop costs one data sync per
        // note.
        syncOrFail(journal, false, made);
        // Only after the first note is the journal renamed to its final name, and the folder is
        // fsynced so that the rename itself is on disk.
        if (n == 0) {
            if (::rename(QFile::encodeName(made).constData(), QFile::encodeName(named).constData()) != 0)
                fail("rename", made);
            // A directory can only be synced through a descriptor, hence the read-only O_DIRECTORY
            // open.
            const int folder = openOrFail(dataFolder, O_RDONLY | O_DIRECTORY);
            syncOrFail(folder, true, dataFolder);
            ::close(folder);
        }
    }
    ::close(journal);
    for (const QString &path : counted) {
        // Its records on the disk, then its header written after them.
        const int fd = openOrFail(path, O_RDWR);
        // Records reach the disk before the header is written, which is the order the counted
        // files need.
        syncOrFail(fd, false, path);
        // The first recordLength bytes are read and written back unchanged; a file shorter than
        // one record makes the read come up short and throws.
        QByteArray header(recordLength, Qt::Uninitialized);
        if (::pread(fd, header.data(), size_t(recordLength), 0) != recordLength)
            fail("read", path);
        if (::pwrite(fd, header.constData(), size_t(recordLength), 0) != recordLength)
            fail("write", path);
        ::close(fd);
    }
    // DOS files are synced after the counted ones, each with a single data sync.
    for (const QString &path : dosFiles) {
        const int fd = openOrFail(path, O_RDONLY);
        syncOrFail(fd, false, path);
        ::close(fd);
    }
    // The journal goes only after every file above is synced.
    if (::unlink(QFile::encodeName(named).constData()) != 0)
        fail("unlink", named);
}

} // namespace dk::bench
