// The fixed-record file class: records by number, fields by width, and its
// numbered errors.
#include "DosTestSupport.h"

#include "dos/files/CDataFile.h"
#include "dos/files/DosFile.h"

#include <QFile>
#include <functional>

using namespace dk::dos;
using namespace dk::test;

namespace {

// The fixture builds data files in the DOS folder, opens them and checks a thrown DataFileError's
// number, source and description.
class DataFile : public DosTest {
protected:
    // Expects f() to fail with number and the two lines of its description.
    void expectError(const std::function<void()> &f, int number, const QString &context, const QString &text)
    {
        // Any exception other than DataFileError escapes and fails the test. If nothing is thrown,
        // the failure names the expected number.
        try {
            f();
            ADD_FAILURE() << "no error, expected " << number;
        } catch (const DataFileError &e) {
            EXPECT_EQ(e.number(), number);
            EXPECT_EQ(e.source(), "CDataFile");
            // The description is the member's context line and the detail joined with CR LF.
            EXPECT_EQ(e.description(), context + "\r\n" + text);
        }
    }

    // A file of the given length: record n is filled with the letter 'a' + n - 1.
    QString file(int length, int recordLen)
    {
        // Byte i gets the letter for record i / recordLen + 1. For example, length 350 with
        // records of 100 gives 100 each of a, b and c, then 50 of d.
        QByteArray b;
        for (int i = 0; i < length; ++i)
            b += char('a' + i / recordLen);
        writeDos("data.dat", b);
        return dosFile("data.dat");
    }

    void open(CDataFile &f, int length, int recordLen)
    {
        f.setDataFile(file(length, recordLen));
        f.setRecordLen(recordLen);
        // The tests expect fileOpen to return false when it opens the file.
        EXPECT_FALSE(f.fileOpen());
    }
};

// This is the first line of readRecord's errors. Members that read through it pass it on under
// their own number and context.
const QString kRead = QStringLiteral("An error occurred while reading a record from the data file.");

} // namespace

TEST_F(DataFile, MovesThroughRecordsByNumber)
{
    CDataFile f;
    open(f, 400, 100);
    // After opening, the position is record 1 with nothing read yet, so readNext moves to record 2
    // and gives b.
    EXPECT_EQ(f.recordNum(), 1);
    EXPECT_EQ(f.currentRec(), "");
    EXPECT_TRUE(f.fileBOF());
    EXPECT_EQ(f.readNext(), QString(100, 'b'));
    EXPECT_EQ(f.readFirst(), QString(100, 'a'));
    f.readNext();
    EXPECT_EQ(f.readNext(), QString(100, 'c'));
    EXPECT_EQ(f.recordNum(), 3);
    EXPECT_EQ(f.currentRec(), QString(100, 'c'));
    EXPECT_EQ(f.readPrevious(), QString(100, 'b'));
    EXPECT_EQ(f.readLast(), QString(100, 'd'));
    EXPECT_TRUE(f.fileEOF());
    // At record 4 of 4, a further readNext asks for record 5 and fails with 1020, its description
    // carrying the read's own text.
    EXPECT_EQ(f.recordCount(), 4);
    // Past the last record: the read's own error, reported by readNext.
    expectError([&] { f.readNext(); }, 1020, "An error occurred while reading the next record in a data file.",
                kRead + "\r\nThe record: 5 does not exist.");
    // The tests expect fileClose to return false when it closes an open file.
    EXPECT_FALSE(f.fileClose());
}

TEST_F(DataFile, CountsAndLastRecordOfPartialFiles)
{
    CDataFile f;
    // Fifty bytes, half a record, give a count of 0. On the 350-byte file readLast gives the c
    // record, not the partial d.
    open(f, 350, 100);
    EXPECT_EQ(f.recordCount(), 4); // 3.5 rounds to the even 4
    EXPECT_EQ(f.readLast(), QString(100, 'c'));
    f.fileClose();
    open(f, 250, 100);
    EXPECT_EQ(f.recordCount(), 2); // 2.5 rounds to the even 2
    f.fileClose();
    open(f, 50, 100);
    EXPECT_EQ(f.recordCount(), 0);
    f.fileClose();

    open(f, 300, 100);
    // setRecordLen accepts 0, but recordCount then fails with 12030.
    f.setRecordLen(0);
    expectError([&] { f.recordCount(); }, 12030, "An error occurred while retrievving the number of records.",
                "Invalid RecordLen setting; the value must be greater than 0.");
}

TEST_F(DataFile, FieldsAreReadAndSetByWidth)
{
    writeDos("data.dat", "0123456789abcdefghij");
    CDataFile f;
    f.setDataFile(dosFile("data.dat"));
    f.setRecordLen(10);
    // Widths 2, 3 and 5 split each 10-character record. Record 2 is "abcdefghij", so field 2 is
    // "cde".
    f.Fields = {2, 3, 5};
    f.fileOpen();
    f.readRecord(2);
    EXPECT_EQ(f.fieldValue(1), "ab");
    EXPECT_EQ(f.fieldValue(2), "cde");
    EXPECT_EQ(f.fieldValue(3), "fghij");
    f.setField(2, "XYZ");
    EXPECT_EQ(f.currentRec(), "abXYZfghij");
    // A shorter value is padded with spaces to the field width. A longer one raises 14050 and
    // leaves the record as it was.
    f.setField(2, "Q");
    EXPECT_EQ(f.currentRec(), "abQ  fghij");
    expectError([&] { f.setField(2, "TOOL"); }, 14050, "An error occurred while writing field data.", "Field too large for field number: 2.");
    EXPECT_EQ(f.currentRec(), "abQ  fghij");
    // Field 4 is beyond Fields, so writing it gives 14040 and reading it gives 13050. Field 0 has
    // its own error, 13060.
    expectError([&] { f.setField(4, "x"); }, 14040, "An error occurred while writing field data.", "Invalid field reference: 4.");
    expectError([&] { f.fieldValue(4); }, 13050, "An error occurred while reading field data.", "The requested field is out of range.");
    expectError([&] { f.fieldValue(0); }, 13060, "An error occurred while reading field data.", "Invalid procedure call or argument");
    expectError([&] { f.setCurrentRec("short"); }, 9030, "An error occurred while accessing the current record.",
                "Invalid setting for CurrentRec.  The record must be 10 characters long.");

    // Rolled back, then changed and committed.
    f.rollbackRecord();
    // Rollback restores record 2 as it is in the file, dropping the setField calls made since
    // readRecord.
    EXPECT_EQ(f.currentRec(), "abcdefghij");
    f.setField(3, "VWXYZ");
    f.commitRecord();
    // The commit writes only record 2's bytes, 10 to 19.
    EXPECT_EQ(readDos("data.dat"), "0123456789abcdeVWXYZ");
}

TEST_F(DataFile, AddsRecordsAtTheEnd)
{
    CDataFile f;
    open(f, 300, 100);
    f.Fields = {100};
    // On a 300-byte file with records of 100, addNew starts record 4 as 100 spaces, which is not
    // yet in the file.
    f.addNew();
    EXPECT_EQ(f.recordNum(), 4);
    EXPECT_EQ(f.currentRec(), QString(100, ' '));
    // A second addNew before the commit fails with 17030. Rolling back the unwritten record 4
    // fails with 16030, yet the new record remains and is committed at byte 300 below.
    expectError([&] { f.addNew(); }, 17030, "An error occurred while adding a new record.", "There is already a new record under construction.");
    expectError([&] { f.rollbackRecord(); }, 16030, "An error occurred while performing a file rollback.",
                kRead + "\r\nThe record: 4 does not exist.");
    f.setField(1, "new");
    f.commitRecord();
    EXPECT_EQ(readDos("data.dat").mid(300), field("new", 100));
    f.addNew(); // committed: a new one may start
    EXPECT_EQ(f.recordNum(), 5);

    // A file named through NewFile is made by fileOpen.
    CDataFile g;
    // setNewFile names a file not yet on disk; fileOpen creates it and addNew starts at record 1.
    g.setNewFile(dosFile("fresh.dat"));
    g.setRecordLen(5);
    EXPECT_FALSE(g.fileOpen());
    g.addNew();
    EXPECT_EQ(g.recordNum(), 1);
    g.setCurrentRec("hello");
    g.commitRecord();
    EXPECT_EQ(readDos("fresh.dat"), "hello");
}

TEST_F(DataFile, NumberedErrorsOfEveryMember)
{
    CDataFile f;
    // Each member is called with no file open and checked for its own number and text.
    const QString open = "An error occurred while loading the data file.";
    expectError([&] { f.fileOpen(); }, 1010, open, "The DataFile property is not set.  Cannot open a blank file.");
    f.setDataFile(file(100, 10));
    // The file is named while it exists and removed afterwards, so setDataFile accepts it and
    // fileOpen reports 1020.
    QFile::remove(dosFile("data.dat"));
    expectError([&] { f.fileOpen(); }, 1020, open, "The DataFile: '" + dosFile("data.dat") + "' is invalid.  File not found.");
    expectError([&] { f.fileClose(); }, 1010, "An error occurred while closing a data file.", "Tried to close a file that is not open.");
    expectError([&] { f.readNext(); }, 1010, "An error occurred while reading the next record in a data file.",
                "Attempt to reference an invalid record.  Try ReadFirst before ReadNext.");
    expectError([&] { f.readPrevious(); }, 1010, "An error occurred while retrieving the previous record in a data file.",
                "Tried to reference an invalid record.  Try calling ReadLast before ReadPrevious.");
    expectError([&] { f.readLast(); }, 1010, "An error occurred while retrieving the last record in a data file.", "The file is not opened.");
    expectError([&] { f.readFirst(); }, 1010, "An error occurred while retrieving the first record in a data file.", "The file is not opened.");
    // Record lengths of 32768 and -1 are both rejected with 7010.
    expectError([&] { f.setRecordLen(32768); }, 7010, "An error occurred while setting the RecordLen property.",
                "Record size value incorrect.  Overflow/Underflow.");
    expectError([&] { f.setRecordLen(-1); }, 7010, "An error occurred while setting the RecordLen property.",
                "Record size value incorrect.  Overflow/Underflow.");
    expectError([&] { f.setDataFile("nowhere.dat"); }, 8010, "An error occurred while setting the DataFile property.",
                "Invalid file name: 'nowhere.dat.  File could not be found.");
    expectError([&] { f.currentRec(); }, 9010, "An error occurred while accessing the current record.",
                "There is no file open.  Open the file before accessing records.");
    expectError([&] { f.readRecord(1); }, 10005, kRead, "No file has been opened.  Try settings the DataFile property and calling FileOpen first.");
    expectError([&] { f.fileEOF(); }, 11010, "An error occurred while determing the file's record position.",
                "There is no file open.  Set the DataFile property and call the FileOpen property first.");
    expectError([&] { f.recordCount(); }, 12010, "An error occurred while retrievving the number of records.", "There is no open file.");
    expectError([&] { f.fieldValue(1); }, 13010, "An error occurred while reading field data.", "There is no open file.  Try calling FileOpen first.");
    expectError([&] { f.setField(1, ""); }, 14010, "An error occurred while writing field data.", "There is no file open.  Try calling FileOpen() first.");
    expectError([&] { f.commitRecord(); }, 15010, "An error occurred while committing the current record.",
                "There is no file open.  Try calling FileOpen first.");
    expectError([&] { f.rollbackRecord(); }, 16010, "An error occurred while performing a file rollback.",
                "There is no file open.  Try calling FileOpen first.");
    expectError([&] { f.addNew(); }, 17010, "An error occurred while adding a new record.", "The file is not open.  Try calling FileOpen first.");
    expectError([&] { f.setNewFile(""); }, 15015, "An error occurred while creating a new data file.", "The filename is invalid.");
    expectError([&] { f.setNewFile("nofolder.dat"); }, 15020, "An error occurred while creating a new data file.",
                "Config Error: The directory for the new file: 'nofolder.dat' is invalid or must be created.");
    EXPECT_THROW(f.setFileLock(true), DataFileError); // the platform's error, no file being open
    EXPECT_FALSE(f.fileLock());

    // An open file with no record length set, and an empty file.
    writeDos("empty.dat", "");
    // This is an empty file opened with no record length set.
    CDataFile g;
    g.setDataFile(dosFile("empty.dat"));
    g.fileOpen();
    expectError([&] { g.readRecord(1); }, 10010, kRead, "The file: '" + dosFile("empty.dat") + "' is empty.  Cannot read.");
    expectError([&] { g.fileEOF(); }, 11020, "An error occurred while determing the file's record position.", "The file is empty.");
    expectError([&] { g.readLast(); }, 1030, "An error occurred while retrieving the last record in a data file.",
                "There are no records in this file.  It is empty.");
    expectError([&] { g.fieldValue(1); }, 13030, "An error occurred while reading field data.", "The RecordLen property is invalid.");
    g.setRecordLen(4);
    expectError([&] { g.fieldValue(1); }, 13040, "An error occurred while reading field data.",
                "The Fields collection is empty.  There are no fields defined.");
    expectError([&] { g.setField(1, ""); }, 14040, "An error occurred while writing field data.", "Invalid field reference: 1.");
    expectError([&] { g.readPrevious(); }, 1030, "An error occurred while retrieving the previous record in a data file.", "Beginning of file.");
    // Once the length is 4, a 4-character current record is accepted even on an empty file.
    g.setCurrentRec("abcd");
    g.fileClose();
    // After fileClose, recordLen reads -1 while dataFile is kept, so a reopened file needs
    // setRecordLen again before addNew.
    EXPECT_EQ(g.recordLen(), -1);
    EXPECT_EQ(g.dataFile(), dosFile("empty.dat"));
    expectError([&] { g.addNew(); }, 17010, "An error occurred while adding a new record.", "The file is not open.  Try calling FileOpen first.");
    g.fileOpen();
    expectError([&] { g.addNew(); }, 17020, "An error occurred while adding a new record.", "The RecordLen property is not set.");
    g.setRecordLen(4);
    g.addNew();
    EXPECT_EQ(g.recordNum(), 1);
}

TEST_F(DataFile, CurrentRecordChecksAndRecordZero)
{
    CDataFile f;
    open(f, 30, 10);
    // Record numbers start at 1, so record 0 fails with 10040.
    expectError([&] { f.readRecord(0); }, 10040, kRead, "Bad record number");
    f.readFirst();
    expectError([&] { f.setCurrentRec("abcdefghi"); }, 9030, "An error occurred while accessing the current record.",
                "Invalid setting for CurrentRec.  The record must be 10 characters long.");
    // The rejected 9-character record leaves the current record as it was read.
    EXPECT_EQ(f.currentRec(), QString(10, 'a'));
}

TEST_F(DataFile, CommitWithARecordOfTheWrongLength)
{
    CDataFile f;
    open(f, 30, 10);
    f.readFirst();
    // With the length changed to 12 while the current record holds 10 characters, commitRecord
    // refuses with 15040.
    f.setRecordLen(12);
    expectError([&] { f.commitRecord(); }, 15040, "An error occurred while committing the current record.",
                "Cannot commit the current record.  It's contents have been corrupted and its record length does not match the "
                "table's record length.");
}

TEST_F(DataFile, FileLockKeepsOtherWritersOut)
{
    // The lock wait is shortened to 50, so b's blocked commit fails quickly.
    setLockWaitMs(50);
    CDataFile a, b;
    open(a, 30, 10);
    b.setDataFile(dosFile("data.dat"));
    b.setRecordLen(10);
    b.fileOpen();
    a.setFileLock(true);
    EXPECT_TRUE(a.fileLock());
    a.readFirst();
    a.setCurrentRec("AAAAAAAAAA");
    a.commitRecord(); // the holder writes under its own lock
    // b reads record 2 and tries to write it while a holds the lock, which fails with 15050.
    b.readRecord(2);
    try {
        b.commitRecord();
        ADD_FAILURE();
    } catch (const DataFileError &e) {
        EXPECT_EQ(e.number(), 15050);
    }
    // Once a releases the lock, b's commit succeeds. Record 2 is written back unchanged, so the
    // file shows only a's change to record 1.
    a.setFileLock(false);
    EXPECT_FALSE(a.fileLock());
    b.commitRecord();
    EXPECT_EQ(readDos("data.dat"), "AAAAAAAAAAbbbbbbbbbbcccccccccc");
}
