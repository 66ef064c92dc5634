#pragma once

#include "PlainFile.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <sys/types.h>

namespace dk::files {

// A folder a run made for itself in a shared folder, held by a descriptor
// from the moment it is made until the run is done with it. What is in it
// is reached only through that descriptor, by the path
// "/proc/self/fd/<n>/<name>" (the database engine too, and the logs it
// keeps beside a file there), never by the folder's name again: someone
// who renames the folder away and puts a link, a FIFO, a file or a folder
// of theirs under its name reaches nothing of the run's, and the run
// nothing of theirs. The name is looked at only to tell whether it still
// stands for the folder held, and it is removed only while it does.
//
// Such a path is never handed to the system as it stands: every step on a
// name (the program's own, through files::reach, and the engine's) takes
// the folder's descriptor and the name in it, so it works the same where
// the system shows no descriptors as paths (no /proc mounted, as in a
// small container).
class HeldFolder {
public:
    HeldFolder() = default;
    // Lets go of the descriptor; removes nothing.
    ~HeldFolder();
    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // Makes a new folder under this exact name with these rights (less the
    // umask) and holds it: opened right after, never through a link, and
    // checked to be the very folder made (this user's, empty, no rights
    // beyond those asked). Fails with EEXIST when anything stands under the
    // name; with EBUSY, and words that say what stands there, when the name
    // was taken between the making and the open (the folder made is left
    // where it went).
    FileStep make(const QString &path, mode_t mode);
    // Holds the folder that stands under the name when it is a folder of
    // this user's (one a run of this user's made and left); fails, with
    // words that say what stands there, for anything else.
    FileStep hold(const QString &path);

    bool held() const { return m_fd >= 0; }
    // The name it was made or found under, in its shared folder.
    QString name() const { return m_name; }
    // The folder as the run reaches it, through the descriptor
    // ("/proc/self/fd/<n>"), and a file in it by its name there.
    QString path() const;
    QString pathOf(const QString &fileName) const;

    // "" while the name still stands for the folder held; else what stands
    // under it now, in words ("a symbolic link to '/x' stands there now").
    QString whyNotUnderItsName() const;
    // Removes the name, when it still stands for the folder held and the
    // folder is empty, writes its shared folder to the disk, and lets go of
    // the folder. A name that stands for anything else is left as it is,
    // and the words say what stands there; a folder that is not empty is
    // let go of as it is.
    FileStep removeAndLetGo();
    // Lets go of the folder, leaving it and its name as they are.
    void letGo();

    // The path to be told to the user for a path that reaches into a held
    // folder through its descriptor: the folder's name in its place. Any
    // other path is told as it is.
    static QString named(const QString &path);
    // The descriptor of the held folder a path reaches into, and where the
    // name in it starts (nullptr when it is the folder itself); -1 for a
    // path through no folder held. Takes no memory: for the engine's own
    // system calls.
    static int folderOf(const char *path, const char **name);

private:
    FileStep take(int fd, const QString &path, mode_t beyond, bool empty);

    int m_fd = -1;
    QString m_name;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// A path as the system's calls on a name in a folder take it (openat,
// fstatat, unlinkat, renameat2): a path into a held folder is that folder's
// descriptor and the name in it ("." for the folder itself); any other is
// itself, from the working folder.
struct Reached {
    int folder = AT_FDCWD;
    QByteArray name;
    const char *c() const { return name.constData(); }
};
Reached reach(const QString &path);

} // namespace dk::files
