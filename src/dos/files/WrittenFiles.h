#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include <sys/types.h>

namespace dk::dos {

// The DOS files a save writes, each held by a descriptor of its own until
// the save ends, so that the save can make sure, just before it commits,
// that its writes stand under the files' names. Another program that puts
// a file under a name meanwhile (a copy renamed over it, which takes no
// lock) would otherwise have the save's writes land in a file no name
// leads to, and the save told as made.
//
// While a Watch lives, every write, rewrite and removal of a DOS file on
// its thread is noted in its WrittenFiles (DosFile, renameDosFile and
// removeDosFile tell it).
//
// The watched writes reach the disk together, when the save asks for it
// just before its commit (syncToDisk): each file written once, however
// often it was written, and each folder whose names changed. Nothing the
// save's journal counts on waits for them: each note of the journal is on
// the disk before its write, and the journal notes no write as made until
// the writes are on the disk.
class WrittenFiles {
public:
    WrittenFiles() = default;
    ~WrittenFiles();
    WrittenFiles(const WrittenFiles &) = delete;
    WrittenFiles &operator=(const WrittenFiles &) = delete;

    class Watch {
    public:
        explicit Watch(WrittenFiles &files);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        WrittenFiles *m_outer;
    };
    // While one lives, this thread's writes are not noted: they are to a
    // file of the program's own (a journal of DOS writes), not a DOS file.
    class Unwatched {
    public:
        Unwatched();
        ~Unwatched();
        Unwatched(const Unwatched &) = delete;
        Unwatched &operator=(const Unwatched &) = delete;
    };

    // What a DOS file tells before it writes length bytes at offset into the
    // file open on fd under path; whole: it is rewritten whole (its length
    // counts too). Throws DosError when the file cannot be held for the
    // check (no descriptor left): then nothing must be written.
    static void noteWrite(int fd, const QString &path, qint64 offset, qint64 length, bool whole = false);
    // The file open on fd, or under path, was removed by the writes: what
    // stands under its name later is none of theirs.
    static void noteRemoved(int fd);
    static void noteRemoved(const QString &path);
    // The file under from was renamed to to by the writes.
    static void noteRenamed(const QString &from, const QString &to);
    // A name was made, removed or renamed in the folder that holds path.
    static void noteNamesChanged(const QString &path);
    // Whether the writes of this thread reach the disk when the save asks
    // (a Watch lives): a writer then leaves them in the system's cache.
    static bool syncsDeferred();

    // Puts the watched writes on the disk: each file written, then each
    // folder whose names changed. Throws DosError naming the file or
    // folder when the system cannot.
    void syncToDisk();
    // The paths of the files whose writes do not stand under their names:
    // the name leads to another file, or to nothing, that does not hold the
    // bytes the writes left where they made them.
    QStringList notUnderTheirNames() const;
    // Puts them on the disk (syncToDisk), then throws DosError naming the
    // first of them, when there is one.
    void check();
    // The words of that failure for the file at path.
    static QString replacedWords(const QString &path);

private:
    struct Range {
        qint64 offset;
        qint64 length;
    };
    struct Written {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        QString path;
        std::vector<Range> ranges;
        bool whole = false;
        bool unsynced = true;
    };
    bool standsUnderItsName(const Written &w) const;

    std::vector<Written> m_written;
    QStringList m_folders; // whose names changed, not yet synced
};

} // namespace dk::dos
