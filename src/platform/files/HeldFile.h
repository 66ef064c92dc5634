#pragma once

#include <QString>

#include <sys/stat.h>

class QFile;

namespace dk::files {

// A database file whose bytes are read outside the engine while the engine
// holds locks on it in this process. The engine's locks are the process's
// record locks, which the system drops the moment the process closes any
// descriptor of the file, whichever one took them: so while a hold lives,
// every such read goes through the one descriptor the hold opened, and that
// descriptor is closed only when the hold goes, after the engine has let go
// of the file (a hold that goes while the engine still holds the file
// leaves its descriptor open rather than drop the engine's locks). Holds
// are looked up by the file itself (its device and inode), whatever path or
// link names it. A hold is taken before the engine opens the file: the
// files layer opens no file the engine holds (EngineFiles.h).
class HeldFile {
public:
    explicit HeldFile(const QString &path);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    // False when the file could not be opened to read (or is no regular
    // file: the hold never waits on a FIFO).
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Opens a file to read its bytes from its start: through the descriptor of
// a hold on that very file (left open when the QFile closes), else by its
// path (never a file the database engine holds open: PlainFile.h). To read
// a file the engine may hold, FileBytes.
bool openToRead(QFile &file, const QString &path);

// The descriptor of a hold on the file st describes; -1 when none holds it.
int heldDescriptor(const struct stat &st);

} // namespace dk::files
