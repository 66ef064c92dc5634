/*
 * Locks a record's byte range exclusively on the QFile's descriptor, waiting for it, and unlocks
 * the same range when destroyed.
 */
#include "DosRecordLock.h"

#include "platform/files/OfdLock.h"

namespace dk::test {

DosRecordLock::DosRecordLock(QFile &file, qint64 offset, qint64 length) : m_fd(file.handle()), m_offset(offset), m_length(length)
{
    files::OfdLock::lock(m_fd, off_t(offset), off_t(length), files::OfdLock::Kind::Exclusive, true);
}

DosRecordLock::~DosRecordLock()
{
    files::OfdLock::unlock(m_fd, off_t(m_offset), off_t(m_length));
}

} // namespace dk::test
