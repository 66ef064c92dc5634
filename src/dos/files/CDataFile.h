#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

namespace dk::dos {

// A failure of CDataFile: its number, the source "CDataFile" and a
// description of two lines (the member's context line, CR LF, the specific
// text), or the platform's error for FileLock.
class DataFileError : public std::runtime_error {
public:
    DataFileError(int number, const QString &description);
    int number() const { return m_number; }
    QString source() const { return QStringLiteral("CDataFile"); }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// A file of fixed-length records: one object bound to one file, reading and
// writing whole records by number, holding one current record as text and
// reading and writing its fields through a list of field widths. Records
// are numbered from 1; the file is plain bytes (Windows-1252 text), opened
// shared with other processes. Every member checks the object's state first
// and throws DataFileError with its numbered error.
class CDataFile {
public:
    CDataFile() = default;
    ~CDataFile();
    CDataFile(const CDataFile &) = delete;
    CDataFile &operator=(const CDataFile &) = delete;

    // The widths of the fields, field 1 first.
    QList<int> Fields;

    bool FileOpen();                 // false when opened
    QString ReadNext();
    bool FileClose();                // false when closed
    QString ReadPrevious();
    QString ReadLast();
    QString ReadFirst();
    void setRecordLen(qint32 length);
    qint32 RecordLen() const { return mlRecordLen; }
    void setDataFile(const QString &path);
    QString DataFile() const { return msDataFile; }
    QString CurrentRec() const;
    void setCurrentRec(const QString &record);
    bool FileEOF() const;
    bool FileBOF() const { return mlRecordNum == 1 || mlRecordNum == -1; }
    QString ReadRecord(qint32 recordNum);
    qint32 RecordNum() const { return mlRecordNum; }
    qint32 RecordCount() const;
    QString FieldValue(qint16 field) const;
    void SetField(qint16 field, const QString &value);
    void CommitRecord();
    void RollbackRecord();
    void setNewFile(const QString &path);
    void AddNew();
    bool FileLock() const { return mbFileLock; }
    void setFileLock(bool on);

private:
    static QString GetDirectory(const QString &path);
    qint64 fileLength() const;
    void reset();

    QString msDataFile;
    qint32 mlRecordLen = -1;
    QString msCurrentRec;
    bool mbNewFile = false;
    bool mbNewRecord = false;
    int miFileNum = -1;
    bool mbFileLock = false;
    qint32 mlRecordNum = -1;
    bool mbAtEnd = false; // the last read came up short
};

} // namespace dk::dos
