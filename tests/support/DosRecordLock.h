#pragma once

#include <QFile>

namespace dk::test {

// The lock the DOS version takes on one record while it writes it in place:
// an exclusive lock of the record's bytes on the open file, waited for,
// held while this lives.
class DosRecordLock {
public:
    DosRecordLock(QFile &file, qint64 offset, qint64 length);
    ~DosRecordLock();
    DosRecordLock(const DosRecordLock &) = delete;
    DosRecordLock &operator=(const DosRecordLock &) = delete;

private:
    int m_fd;
    qint64 m_offset, m_length;
};

} // namespace dk::test
