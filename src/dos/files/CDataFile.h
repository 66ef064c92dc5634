#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

namespace dk::dos {

// A failure of CDataFile: its number, the source "CDataFile" and a
// description of two lines (the member's context line, CR LF, the specific
// text), or the platform's error for fileLock.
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

    bool fileOpen();                 // false when opened
    QString readNext();
    bool fileClose();                // false when closed
    QString readPrevious();
    QString readLast();
    QString readFirst();
    void setRecordLen(qint32 length);
    qint32 recordLen() const { return m_recordLen; }
    void setDataFile(const QString &path);
    QString dataFile() const { return m_dataFile; }
    QString currentRec() const;
    void setCurrentRec(const QString &record);
    bool fileEOF() const;
    bool fileBOF() const { return m_recordNum == 1 || m_recordNum == -1; }
    QString readRecord(qint32 recordNum);
    qint32 recordNum() const { return m_recordNum; }
    qint32 recordCount() const;
    QString fieldValue(qint16 field) const;
    void setField(qint16 field, const QString &value);
    void commitRecord();
    void rollbackRecord();
    void setNewFile(const QString &path);
    void addNew();
    bool fileLock() const { return m_fileLock; }
    void setFileLock(bool on);

private:
    static QString getDirectory(const QString &path);
    qint64 fileLength() const;
    void reset();

    QString m_dataFile;
    qint32 m_recordLen = -1;
    QString m_currentRec;
    bool m_newFile = false;
    bool m_newRecord = false;
    int m_fileNum = -1;
    bool m_fileLock = false;
    qint32 m_recordNum = -1;
    bool m_atEnd = false; // the last read came up short
};

} // namespace dk::dos
