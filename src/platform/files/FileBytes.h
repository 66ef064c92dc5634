#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace dk::files {

// A file read from its start to its end without ever dropping a lock the
// database engine holds on it in this process: while the engine holds it,
// its bytes are taken through the engine's own descriptor (EngineFiles.h),
// and only when the engine does not, through a descriptor of its own. Only
// a regular file is read (a link is followed), never waiting on a FIFO.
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
    enum class Through { Nothing, Engine, Own };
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

// A file mapped to read, whole, as FileBytes reads it: through the engine's
// own descriptor while the engine holds the file, else through one of its
// own that is closed as soon as the map is made. The map keeps no
// descriptor open (taking a map away drops no lock).
class FileMap {
public:
    FileMap() = default;
    ~FileMap();
    FileMap(const FileMap &) = delete;
    FileMap &operator=(const FileMap &) = delete;

    // False when the file cannot be read or mapped (or is empty).
    bool map(const QString &path);
    const uchar *data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    void unmap();

    const uchar *m_data = nullptr;
    qint64 m_size = 0;
};

} // namespace dk::files
