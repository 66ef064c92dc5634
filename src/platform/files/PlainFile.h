#pragma once

#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

class QFile;

namespace dk::files {

// Files in folders that other users may write (the data folder, the DOS
// folder, the error folder). Whatever someone else put under a name there
// is never written through, waited on or taken for the program's own: a
// file the program makes is made new under that very name, and a file it
// opens that should already be there is opened only when it is a regular
// file standing under the name itself, never a symbolic link, a FIFO, a
// device or a folder.

// A path that reaches into a folder a run holds (HeldFolder) is taken
// through the folder's descriptor by every step here, as any other path is
// taken by its name.

// What a name leads to, its links followed (statReached), or what stands
// under it (statNamed), as stat(2) and lstat(2) tell; false, errno set,
// when nothing does.
bool statReached(const QString &path, struct stat *st);
bool statNamed(const QString &path, struct stat *st);
// The size of the regular file a name leads to; -1 when it leads to none.
qint64 sizeReached(const QString &path);

// What stands under a name, looked at without following it.
enum class NameKind { Absent, Regular, Link, Fifo, Folder, Device, Socket, Unknown };
NameKind kindOf(const QString &path);
// What a name leads to, its links followed (Absent when nothing does).
NameKind kindReached(const QString &path);
// Words for a kind of thing under a name, for a message: "a symbolic link",
// "a FIFO (named pipe)", "a folder", "a file", "nothing", ...
QString kindWords(NameKind kind);

// Whether the name leads, without following a link, to the very regular
// file open on fd, and that file has not been removed: false once another
// program removed or renamed it, or put another file under the name.
bool namesOpenFile(int fd, const QString &path);

// "" when the name is absent or a regular file; else words that name what
// stands there, e.g. "'/shop/dkerror.txt' is a symbolic link, not a file of
// the program's".
QString whyNotPlain(const QString &path);

// The outcome of an open or a make: a descriptor, or why not.
struct FileOpen {
    int fd = -1;
    // The system's error number; EEXIST when the name is taken, ELOOP when a
    // link stands there, EINVAL when something other than a regular file does.
    int error = 0;
    // Words that name the file and the cause, for a message.
    QString why;
    bool ok() const { return fd >= 0; }
};

// Makes a new regular file under this exact name, with these rights (less
// the umask), open for reading and writing. Fails with EEXIST when anything
// at all stands under the name, a dangling link included.
FileOpen createNew(const QString &path, mode_t mode);

// Opens an existing regular file under this exact name (flags as open(2):
// O_RDONLY, O_RDWR, O_WRONLY, with O_APPEND or O_TRUNC), never through a
// link at its last step, never waiting on a FIFO, never a device or folder,
// never a file the database engine holds open in this process (EBUSY:
// EngineFiles.h).
// With create set, a name nothing stands under is made new (mode as above).
FileOpen openPlain(const QString &path, int flags, bool create = false, mode_t mode = 0600);

// Opens a file to read wherever its name leads (a link is followed), only
// when what it reaches is a regular file: never waiting on a FIFO, never a
// device or folder (EINVAL, words naming what stands there), never a file
// the database engine holds open in this process (EBUSY).
FileOpen openToRead(const QString &path);

// Makes a new file under the first free name that nameFor gives for 0, 1,
// 2, ... (up to tries names); madePath says which. A name that is taken,
// by anything, is passed over.
FileOpen createNextFree(const std::function<QString(int)> &nameFor, mode_t mode, QString *madePath, int tries = 1000);

// Renames from to to only while nothing stands under to (renameat2 with
// RENAME_NOREPLACE; where the file system cannot, a second name is made and
// the first removed, which fails the same way). False, errno saying why
// (EEXIST when to is taken), with both names as they were.
bool renameNoReplace(const QString &from, const QString &to);

// Renames from to to in one step, replacing a file that stands under to
// (rename(2)). False, errno saying why.
bool renameReplacing(const QString &from, const QString &to);

// Removes a name of a file, never a folder (unlink(2)). False, errno saying why.
bool removeName(const QString &path);

// Opens what a name leads to as open(2) does, flags and all: for a file or
// folder of the program's own to be written to the disk. -1, errno set.
int openReached(const QString &path, int flags);

// The outcome of a step on a name that makes nothing to open (a folder
// made, a file renamed): 0, or the system's error number and words that
// name the file and the cause, as FileOpen gives them.
struct FileStep {
    int error = 0;
    QString why;
    bool ok() const { return error == 0; }
};

// Makes a new folder under this exact name, with these rights (less the
// umask). Fails with EEXIST when anything at all stands under the name.
FileStep makeNewFolder(const QString &path, mode_t mode);

// renameNoReplace with words that name what stands under the name taken
// (EEXIST), or the cause.
FileStep renameNew(const QString &from, const QString &to);

// Whether the name leads (its links followed) to a regular file this
// process may read, learned without opening it, as a file the database
// engine may hold is looked at: ok, or the system's error number and words
// as openToRead gives them (EINVAL for what is no regular file).
FileStep lookToRead(const QString &path);

// Lets use work on the regular file a name leads to (a link is followed, as
// openToRead opens it) through a descriptor whose closing drops no lock of
// the database engine's: the engine's own while the engine holds the file
// (use neither closes it nor moves its offset: EngineFiles.h), else one
// opened as openToRead opens it and closed after. The error and words of
// openToRead, and use not called, when the file cannot be read.
FileStep useToRead(const QString &path, const std::function<void(int fd)> &use);

// Hands an open descriptor to a QFile, which closes it (mode as the
// descriptor was opened). False, with the descriptor closed, when it fails.
bool adopt(QFile &file, FileOpen &opened, int qtOpenMode);

} // namespace dk::files
