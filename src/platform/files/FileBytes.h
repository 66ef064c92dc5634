#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace dk::files {

// A file read from its start to its end without ever dropping a lock the
// database engine holds on it in this process: its bytes are taken through
// the descriptor that already holds it open here (a run's hold, HeldFile;
// the engine's own, EngineFiles.h), and only when nothing does, through a
// descriptor of its own. Only a regular file is read (a link is followed),
// never waiting on a FIFO.
class FileBytes {
public:
    FileBytes() = default;
    // Closes only a descriptor of its own.
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // False, with error() and why() as openToRead gives them, when the file
    // cannot be read.
    bool open(const QString &path);
    // The file read, as it was when opened (its size, rights and owner).
    const struct stat &status() const { return m_status; }
    // The next bytes, up to max; empty at the file's end or on a failure
    // (error() then says which).
    QByteArray read(qint64 max);
    // The system's error number of the open or the last read; 0 when none.
    int error() const { return m_error; }
    QString why() const { return m_why; }

private:
    enum class Through { Nothing, Hold, Engine, Own };
    qint64 readAt(char *data, qint64 size);
    void fail(int error);

    QString m_path;
    Through m_through = Through::Nothing;
    int m_fd = -1;
    struct stat m_status {};
    qint64 m_offset = 0;
    int m_error = 0;
    QString m_why;
};

// The first bytes of a file, up to size, read as FileBytes reads them;
// empty when it cannot be read.
QByteArray firstBytes(const QString &path, qint64 size);

} // namespace dk::files
