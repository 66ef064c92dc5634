#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_backup;

namespace dk::db {

// How long a connection waits for another writer of its file before it
// gives up: every station's connection, and a run that holds the file.
constexpr int kBusyTimeoutMs = 10000;

// The engine's write lock on a database file, held from before a run reads
// the file until it has written its result into it: no one, of this program
// or any other, writes the file meanwhile, while readers go on. The result,
// a database file of the run's own (the work copy), goes into the file
// itself through the engine, as one transaction: the file keeps its inode,
// and with it its owner, group, rights, access lists, attributes and the
// symbolic links that name it (a file of two names the run refuses before
// it takes this hold); whoever has it open sees the result at their
// next read. A run cut short at any point leaves the file as it found it or
// as it made it.
class WriteHold {
public:
    enum class Taken {
        Held,        // the lock is held
        InUse,       // another writer held the file past the wait
        NotOpenable, // the engine cannot open the file at all (its header cannot be read): no one can use it
    };

    WriteHold() = default;
    ~WriteHold();
    WriteHold(const WriteHold &) = delete;
    WriteHold &operator=(const WriteHold &) = delete;

    // Opens the file and the work copy (an empty file the run made, which
    // its result will fill) and takes the file's write lock, waiting for
    // another writer as a station waits. A write cut short that left its
    // rollback journal hot beside the file is undone here. Throws DbError
    // for another failure; nothing is held then.
    Taken take(const QString &file, const QString &work);
    bool held() const { return m_file != nullptr; }

    // Writes the work copy (closed by every other connection, whatever its
    // journal) into the file as one transaction, in steps; the lock goes with
    // the transaction. Throws DbError when it cannot: the file is then as it
    // was, and the lock is let go.
    void writeResult();

    // Lets go of the file: a result not written changes nothing.
    void release();

private:
    void prepareWork();

    QString m_filePath, m_workPath;
    sqlite3 *m_file = nullptr;
    sqlite3 *m_work = nullptr;
    sqlite3_backup *m_copy = nullptr;
};

} // namespace dk::db
