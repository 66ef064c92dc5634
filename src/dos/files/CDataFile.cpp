/*
 * Reads and writes a file of fixed-length records numbered from 1, each held as a string converted
 * from and to Windows-1252, with fields cut from the current record by the widths in Fields. The
 * caller sets RecordLen, and DataFile or NewFile, before fileOpen. The read calls move m_recordNum
 * and fill m_currentRec, setField edits only that string, and commitRecord writes it back at its
 * record's place under a lock of the whole file. Every failure throws a DataFileError whose number
 * tells which check failed and whose text is the call's context line, a CRLF and the detail.
 */
#include "CDataFile.h"
#include "DosError.h"
#include "DosFile.h"

#include "platform/files/OfdLock.h"
#include "platform/text/Cp1252.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::dos {

namespace {
const char *const kOpen = "An error occurred while loading the data file.";
const char *const kNext = "An error occurred while reading the next record in a data file.";
const char *const kClose = "An error occurred while closing a data file.";
const char *const kPrevious = "An error occurred while retrieving the previous record in a data file.";
const char *const kLast = "An error occurred while retrieving the last record in a data file.";
const char *const kFirst = "An error occurred while retrieving the first record in a data file.";
const char *const kRecordLen = "An error occurred while setting the RecordLen property.";
const char *const kDataFile = "An error occurred while setting the DataFile property.";
const char *const kCurrentRec = "An error occurred while accessing the current record.";
const char *const kReadRecord = "An error occurred while reading a record from the data file.";
const char *const kEof = "An error occurred while determing the file's record position.";
const char *const kCount = "An error occurred while retrievving the number of records.";
const char *const kFieldValue = "An error occurred while reading field data.";
const char *const kSetField = "An error occurred while writing field data.";
const char *const kCommit = "An error occurred while committing the current record.";
const char *const kNewFile = "An error occurred while creating a new data file.";
const char *const kRollback = "An error occurred while performing a file rollback.";
const char *const kAddNew = "An error occurred while adding a new record.";

const QString kBadCall = QStringLiteral("Invalid procedure call or argument");
const QString kDivision = QStringLiteral("Division by zero");

// Never returns, so the catch blocks that end in a call to it need no return after it.
[[noreturn]] void raise(int number, const char *context, const QString &text)
{
    throw DataFileError(number, QString::fromLatin1(context) + QStringLiteral("\r\n") + text);
}

QString platformText(int errnum, const QString &path)
{
    // Only the file's name, not its folder, appears in the message.
    return DosError::fromErrno(errnum, QFileInfo(path).fileName()).description();
}

// Whole records in a file, rounded to the nearest, halves to even.
qint64 roundedCount(qint64 length, qint32 recordLen)
{
    // E.g. 100-byte records in 250 bytes give 2 (2.5 rounds to even) and in 350 bytes give 4, so a
    // partial tail of half a record or more can count as a record.
    return qint64(std::nearbyint(double(length) / double(recordLen)));
}

QString left(const QString &s, qint64 n)
{
    // A count at or past the string's length returns the string whole, so a qint64 larger than int
    // is never narrowed.
    return n >= s.size() ? s : s.left(int(n));
}

QString right(const QString &s, qint64 n)
{
    return n >= s.size() ? s : s.right(int(n));
}
} // namespace

DataFileError::DataFileError(int number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

CDataFile::~CDataFile()
{
    // Closing the descriptor also drops any lock still held through it.
    if (m_fileNum >= 0)
        ::close(m_fileNum);
}

qint64 CDataFile::fileLength() const
{
    struct stat st {};
    // On failure -1 is returned with errno left set for the caller's message.
    if (::fstat(m_fileNum, &st) != 0)
        return -1;
    return st.st_size;
}

void CDataFile::reset()
{
    // -1 marks an unset record length, a closed file and no current record; the path in m_dataFile
    // is kept, so fileOpen can open the same file again.
    m_recordLen = -1;
    m_currentRec.clear();
    m_newFile = false;
    m_newRecord = false;
    m_fileNum = -1;
    m_fileLock = false;
    m_recordNum = -1;
    m_atEnd = false;
}

bool CDataFile::fileOpen()
{
    if (m_dataFile.isEmpty())
        raise(1010, kOpen, QStringLiteral("The DataFile property is not set.  Cannot open a blank file."));
    const QByteArray path = QFile::encodeName(m_dataFile);
    struct stat st {};
    // A file that does not exist is accepted only after setNewFile, when O_CREAT makes it.
    if (::stat(path.constData(), &st) != 0 && !m_newFile)
        raise(1020, kOpen, QStringLiteral("The DataFile: '%1' is invalid.  File not found.").arg(m_dataFile));
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CLOEXEC | (m_newFile ? O_CREAT : 0), 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        raise(1030, kOpen, platformText(errno, m_dataFile));
    // An open descriptor is closed only after the new one has opened, so a failed reopen leaves
    // the old file in use.
    if (m_fileNum >= 0)
        ::close(m_fileNum);
    m_fileNum = fd;
    // Record 1 becomes current without being read: m_currentRec stays empty until a read call
    // fills it. The return is always false; failures come as exceptions.
    m_recordNum = 1;
    m_currentRec.clear();
    m_atEnd = false;
    return false;
}

QString CDataFile::readNext()
{
    if (m_recordNum == -1)
        raise(1010, kNext, QStringLiteral("Attempt to reference an invalid record.  Try ReadFirst before ReadNext."));
    // m_atEnd is set by a read that came up short of a whole record.
    if (m_atEnd)
        raise(1030, kNext, QStringLiteral("End of file."));
    try {
        // An error from readRecord comes back renumbered 1020 under this call's context, with the
        // inner context line kept in its text.
        return readRecord(m_recordNum + 1);
    } catch (const DataFileError &e) {
        raise(1020, kNext, e.description());
    }
}

bool CDataFile::fileClose()
{
    if (m_fileNum == -1)
        raise(1010, kClose, QStringLiteral("Tried to close a file that is not open."));
    ::close(m_fileNum); // drops the locks of this open too
    reset();
    return false;
}

QString CDataFile::readPrevious()
{
    if (m_recordNum == -1)
        raise(1010, kPrevious, QStringLiteral("Tried to reference an invalid record.  Try calling ReadLast before ReadPrevious."));
    if (fileBOF())
        raise(1030, kPrevious, QStringLiteral("Beginning of file."));
    try {
        return readRecord(m_recordNum - 1);
    } catch (const DataFileError &e) {
        raise(1020, kPrevious, e.description());
    }
}

QString CDataFile::readLast()
{
    if (m_fileNum == -1)
        raise(1010, kLast, QStringLiteral("The file is not opened."));
    const qint64 length = fileLength();
    if (length < 0)
        raise(1020, kLast, platformText(errno, m_dataFile));
    if (length == 0)
        raise(1030, kLast, QStringLiteral("There are no records in this file.  It is empty."));
    if (m_recordLen == 0)
        raise(1040, kLast, kDivision);
    try {
        // Integer division drops a partial tail: 100-byte records in 350 bytes read record 3,
        // although recordCount gives 4.
        return readRecord(qint32(length / m_recordLen));
    } catch (const DataFileError &e) {
        raise(1040, kLast, e.description());
    }
}

QString CDataFile::readFirst()
{
    if (m_fileNum == -1)
        raise(1010, kFirst, QStringLiteral("The file is not opened."));
    try {
        return readRecord(1);
    } catch (const DataFileError &e) {
        raise(1010, kFirst, e.description());
    }
}

void CDataFile::setRecordLen(qint32 length)
{
    // 0 to 32767 is accepted; zero passes here but makes the read calls fail with the division
    // text.
    if (length < 0 || length > 32767)
        raise(7010, kRecordLen, QStringLiteral("Record size value incorrect.  Overflow/Underflow."));
    m_recordLen = length;
}

void CDataFile::setDataFile(const QString &path)
{
    struct stat st {};
    // The file must already exist; a file to be created goes through setNewFile instead.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        raise(8010, kDataFile, QStringLiteral("Invalid file name: '%1.  File could not be found.").arg(path));
    m_dataFile = path;
}

QString CDataFile::currentRec() const
{
    if (m_fileNum == -1)
        raise(9010, kCurrentRec, QStringLiteral("There is no file open.  Open the file before accessing records."));
    if (m_recordNum == -1)
        raise(9020, kCurrentRec,
              QStringLiteral("Invalid record access.  Try calling ReadFirst or ReadLast before accessing the CurrentRec property."));
    return m_currentRec;
}

void CDataFile::setCurrentRec(const QString &record)
{
    // The getter is called only for its checks, and its value is discarded.
    currentRec(); // the same two checks
    // The length is compared in characters, so the record must hold exactly RecordLen of them.
    if (record.size() != m_recordLen)
        raise(9030, kCurrentRec, QStringLiteral("Invalid setting for CurrentRec.  The record must be %1 characters long.").arg(m_recordLen));
    m_currentRec = record;
}

bool CDataFile::fileEOF() const
{
    if (m_fileNum == -1)
        raise(11010, kEof, QStringLiteral("There is no file open.  Set the DataFile property and call the FileOpen property first."));
    const qint64 length = fileLength();
    if (length == 0)
        raise(11020, kEof, QStringLiteral("The file is empty."));
    if (m_recordLen == -1)
        raise(11030, kEof, QStringLiteral("You must set the RecordLen property first."));
    if (m_recordNum == -1 || m_recordLen == 0)
        return false;
    // True only when the file holds a whole number of records and the last of them is current: 300
    // bytes of 100-byte records at record 3. With a partial tail, as in 350 bytes, it is never
    // true.
    return double(length) / double(m_recordLen) == double(m_recordNum);
}

QString CDataFile::readRecord(qint32 recordNum)
{
    if (m_fileNum == -1)
        raise(10005, kReadRecord, QStringLiteral("No file has been opened.  Try settings the DataFile property and calling FileOpen first."));
    const qint64 length = fileLength();
    if (length < 0)
        raise(10030, kReadRecord, platformText(errno, m_dataFile));
    if (length == 0)
        raise(10010, kReadRecord, QStringLiteral("The file: '%1' is empty.  Cannot read.").arg(m_dataFile));
    if (m_recordLen == 0)
        raise(10030, kReadRecord, kDivision);
    // The upper bound uses the rounded count, so a tail of half a record or more can be read: in
    // 350 bytes, record 4 reads 50 bytes, the other 50 stay spaces from the buffer fill, and
    // m_atEnd becomes true. In 250 bytes, record 3 is refused.
    if (recordNum > roundedCount(length, m_recordLen))
        raise(10020, kReadRecord, QStringLiteral("The record: %1 does not exist.").arg(recordNum));
    if (recordNum < 1 || m_recordLen < 0)
        raise(10040, kReadRecord, QStringLiteral("Bad record number"));
    QByteArray buf(m_recordLen, ' ');
    // Widening to off_t before multiplying keeps the offset of a far record from overflowing 32
    // bits.
    const off_t at = off_t(recordNum - 1) * m_recordLen;
    qint64 got = 0;
    while (got < m_recordLen) {
        // pread leaves the descriptor's file position alone; short reads loop until the record is
        // full or the file ends.
        const ssize_t n = ::pread(m_fileNum, buf.data() + got, size_t(m_recordLen - got), at + got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            raise(10040, kReadRecord, platformText(errno, m_dataFile));
        }
        if (n == 0)
            break;
        got += n;
    }
    m_atEnd = got < m_recordLen;
    // The record number changes only after a read without error, since every raise comes before
    // this point.
    m_recordNum = recordNum;
    m_currentRec = dk::text::fromCp1252(buf);
    return m_currentRec;
}

qint32 CDataFile::recordCount() const
{
    if (m_fileNum == -1)
        raise(12010, kCount, QStringLiteral("There is no open file."));
    if (m_recordLen == -1 || m_recordLen == 0)
        raise(12030, kCount, QStringLiteral("Invalid RecordLen setting; the value must be greater than 0."));
    const qint64 length = fileLength();
    // A file shorter than one record counts 0, although rounding alone would give 1 from half a
    // record on (60 bytes of 100-byte records).
    if (length < m_recordLen)
        return 0;
    return qint32(roundedCount(length, m_recordLen));
}

QString CDataFile::fieldValue(qint16 field) const
{
    if (m_fileNum == -1)
        raise(13010, kFieldValue, QStringLiteral("There is no open file.  Try calling FileOpen first."));
    if (m_recordNum == -1)
        raise(13020, kFieldValue, QStringLiteral("There is no current record.   Try calling ReadFirst, ReadLast, or ReadRecord first."));
    if (m_recordLen == -1)
        raise(13030, kFieldValue, QStringLiteral("The RecordLen property is invalid."));
    if (Fields.isEmpty())
        raise(13040, kFieldValue, QStringLiteral("The Fields collection is empty.  There are no fields defined."));
    if (field > Fields.size())
        raise(13050, kFieldValue, QStringLiteral("The requested field is out of range."));
    if (field < 1)
        raise(13060, kFieldValue, kBadCall);
    // A field's offset is the sum of the widths before it: widths 5, 3 and 8 put field 3 at offset
    // 8.
    qint64 offset = 0;
    for (int i = 0; i < field - 1; ++i)
        offset += Fields[i];
    const int width = Fields[field - 1];
    if (offset < 0 || width < 0)
        raise(13060, kFieldValue, kBadCall);
    // A field that starts past the record's end gives an empty string; one cut short by the end
    // gives what is left.
    return offset >= m_currentRec.size() ? QString() : m_currentRec.mid(int(offset), width);
}

void CDataFile::setField(qint16 field, const QString &value)
{
    if (m_fileNum == -1)
        raise(14010, kSetField, QStringLiteral("There is no file open.  Try calling FileOpen() first."));
    if (m_recordNum == -1)
        raise(14020, kSetField, QStringLiteral("There is no active record.  Try calling ReadFirst, ReadLast, or ReadRecord first."));
    if (m_recordLen == -1)
        raise(14030, kSetField, QStringLiteral("The RecordLen property is invalid or not set."));
    if (field < 1 || field > Fields.size())
        raise(14040, kSetField, QStringLiteral("Invalid field reference: %1.").arg(field));
    const int width = Fields[field - 1];
    if (value.size() > width)
        raise(14050, kSetField, QStringLiteral("Field too large for field number: %1.").arg(field));
    qint64 offset = 0;
    for (int i = 0; i < field - 1; ++i)
        offset += Fields[i];
    // tail is the part of the record after the field: with RecordLen 16 and widths 5, 3, 8,
    // setting field 2 to "ab" keeps the first 5 characters, writes "ab " and keeps the last 8.
    const qint64 tail = qint64(m_recordLen) - offset - width;
    if (offset < 0 || tail < 0)
        raise(14060, kSetField, kBadCall);
    // When m_currentRec is shorter than RecordLen, as after fileOpen with no read, the result
    // comes out shorter too, and commitRecord refuses it.
    m_currentRec = left(m_currentRec, offset) + value + QString(width - value.size(), QLatin1Char(' ')) + right(m_currentRec, tail);
}

void CDataFile::commitRecord()
{
    if (m_fileNum == -1)
        raise(15010, kCommit, QStringLiteral("There is no file open.  Try calling FileOpen first."));
    if (m_recordNum == -1)
        raise(15020, kCommit, QStringLiteral("There is no current record to commit.  Try calling ReadFirst, ReadLast, or ReadRecord first."));
    if (m_recordLen == -1)
        raise(15030, kCommit, QStringLiteral("The RecordLen property is invalid or was not set."));
    if (m_currentRec.size() != m_recordLen)
        raise(15040, kCommit,
              QStringLiteral("Cannot commit the current record.  It's contents have been corrupted and its record length does not match the table's record length."));
    // The whole file is locked for the write, unless the caller holds it already.
    if (!m_fileLock) {
        // A nonzero return is an errno value, shown through platformText.
        if (const int e = lockWithWait(m_fileNum, 0, 0, true))
            raise(15050, kCommit, platformText(e, m_dataFile));
    }
    const QByteArray bytes = dk::text::toCp1252(m_currentRec);
    const off_t at = off_t(m_recordNum - 1) * m_recordLen;
    qint64 done = 0;
    int failed = 0;
    // Partial writes loop; a failure breaks out of the loop so that the lock is released before
    // the raise.
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_fileNum, bytes.constData() + done, size_t(bytes.size() - done), at + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = errno;
            break;
        }
        done += n;
    }
    // A lock taken through setFileLock stays held across commits.
    if (!m_fileLock)
        files::OfdLock::unlock(m_fileNum, 0, 0);
    if (failed)
        raise(15050, kCommit, platformText(failed, m_dataFile));
    // m_newRecord clears only after a write that succeeded in full, so addNew refuses another new
    // record until then.
    m_newRecord = false;
}

void CDataFile::rollbackRecord()
{
    if (m_fileNum == -1)
        raise(16010, kRollback, QStringLiteral("There is no file open.  Try calling FileOpen first."));
    if (m_recordNum == -1)
        raise(16020, kRollback, QStringLiteral("There is no current record to rollback.  Try calling ReadFirst, ReadLast, or ReadRecord first."));
    try {
        // Rereads the current record from the file, dropping the edits made by setField and
        // setCurrentRec. A record from addNew that was never committed lies past the file's end,
        // so rolling it back raises, and m_newRecord stays set.
        readRecord(m_recordNum);
    } catch (const DataFileError &e) {
        raise(16030, kRollback, e.description());
    }
}

void CDataFile::setNewFile(const QString &path)
{
    if (path.isEmpty())
        raise(15015, kNewFile, QStringLiteral("The filename is invalid."));
    // The directory is the path up to and including its last slash, so a bare name with no slash
    // is refused.
    const QString dir = getDirectory(path);
    struct stat st {};
    if (dir.isEmpty() || ::stat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        raise(15020, kNewFile, QStringLiteral("Config Error: The directory for the new file: '%1' is invalid or must be created.").arg(path));
    m_dataFile = path;
    // m_newFile takes effect only at the next fileOpen, which then creates the file.
    m_newFile = true;
}

void CDataFile::addNew()
{
    if (m_fileNum == -1)
        raise(17010, kAddNew, QStringLiteral("The file is not open.  Try calling FileOpen first."));
    if (m_recordLen == -1)
        raise(17020, kAddNew, QStringLiteral("The RecordLen property is not set."));
    if (m_newRecord)
        raise(17030, kAddNew, QStringLiteral("There is already a new record under construction."));
    // An empty file or one shorter than a record starts at record 1; otherwise the new record
    // follows recordCount, which rounds, so 350 bytes of 100-byte records give record 5 at offset
    // 400.
    m_recordNum = fileLength() < m_recordLen ? 1 : recordCount() + 1;
    m_currentRec = QString(m_recordLen, QLatin1Char(' '));
    m_newRecord = true;
}

void CDataFile::setFileLock(bool on)
{
    // Asking for the state already held does nothing, even with no file open.
    if (on == m_fileLock)
        return;
    if (m_fileNum == -1)
        throw DataFileError(err::BadFileNumber, QStringLiteral("Bad file name or number"));
    if (on) {
        if (const int e = lockWithWait(m_fileNum, 0, 0, true))
            throw DataFileError(e == EAGAIN ? err::PermissionDenied : err::PathFileAccess, platformText(e, m_dataFile));
    } else {
        files::OfdLock::unlock(m_fileNum, 0, 0);
    }
    // While m_fileLock is set, commitRecord neither takes nor releases a lock of its own.
    m_fileLock = on;
}

QString CDataFile::getDirectory(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // The trailing slash is kept: "/data/jobs.dat" gives "/data/".
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace dk::dos
