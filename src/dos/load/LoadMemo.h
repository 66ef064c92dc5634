#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace dk::dosimport {

// A checksum of bytes read from a DOS file (64 bits).
size_t checksumOf(const char *bytes, qsizetype size);

// What a DOS file held when it was read: its size, a checksum of its bytes
// and, for a file of fixed-length records, a checksum of each record.
struct FileContent {
    qint64 size = 0;
    size_t checksum = 0;
    QList<size_t> records; // empty unless read by records
    // Of a job's detail file: how many of the job's rows stand as lines of
    // the file (heldLines), so that a line a save wrote to the file, and
    // the DOS version then removed, is found even when the file is back to
    // the bytes it held; -1 for other files.
    qint64 held = -1;

    static FileContent of(const QByteArray &bytes);
    static FileContent ofRecords(const QByteArray &bytes, int recordLength);
    bool sameAs(const FileContent &o) const { return size == o.size && checksum == o.checksum && held == o.held; }
};

// What the last committed load of one database from one DOS folder read of
// each file. A file that still holds what it held then need not be loaded
// again: its rows were brought in step with it and the program keeps them
// so (a save writes the database and the DOS file together). A changed file
// of fixed-length records can be compared record by record, so that only
// the records that changed are decoded.
//
// A load notes what it read; the notes count once the load's transaction
// has committed (commit) and are dropped when it rolls back (discard).
class LoadMemo {
public:
    // Makes the memo one of dbPath and dosDir; a memo of another pair is emptied.
    void useFor(const QString &dbPath, const QString &dosDir);
    bool isFor(const QString &dbPath, const QString &dosDir) const { return m_db == dbPath && m_dos == dosDir; }

    // What path held when it was last loaded; nullopt when it never was
    // (or was missing then).
    std::optional<FileContent> loaded(const QString &path) const;
    // Whether path held the same bytes as when it was last loaded.
    bool unchanged(const QString &path, const FileContent &now) const;

    void noteRead(const QString &path, const FileContent &content);
    void commit();
    void discard();
    void clear();
    bool empty() const { return m_loaded.isEmpty(); }

private:
    QString m_db;
    QString m_dos;
    QHash<QString, FileContent> m_loaded;
    QHash<QString, FileContent> m_pending;
};

} // namespace dk::dosimport
