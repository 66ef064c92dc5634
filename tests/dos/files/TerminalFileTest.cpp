// The terminal status files read back field by field, and what the reader
// gives for a file it cannot take whole: nothing.
#include "DosTestSupport.h"

#include "dos/files/DosError.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFormat.h"
#include "dos/files/TerminalFile.h"

using namespace dk::dos;
using namespace dk::test;

namespace {

class TerminalFiles : public DosTest {
protected:
    // A record made straight from the layout.
    static QByteArray record(const QByteArray &marker, const QByteArray &op, const QByteArray &time, const QByteArray &empl,
                             const QByteArray &date, const QByteArray &job)
    {
        QByteArray r = blanks(116);
        put(r, 0, field(marker, 16));
        put(r, 17, field(op, 5));
        put(r, 36, field(time, 5));
        put(r, 50, field(empl, 2));
        put(r, 53, field(date, 8));
        put(r, 108, field(job, 8));
        return r;
    }
    // What the reader gave, the file's fields joined.
    static QStringList fields(const TerminalFile &file)
    {
        QStringList out;
        for (const TerminalRecord &r : file.records)
            out << QStringList{r.marker.trimmed(), r.opCode, r.timeIn, r.emplId, r.date, r.job}.join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(TerminalFiles, WholeRecordsAreReadFieldByField)
{
    const QByteArray open = record("OPEN", "01001", "13:05", "01", "03/09/26", "00001007");
    const QByteArray ended = record("*", "02001", "07:30", "02", "03/10/26", "00001008");
    writeDos("term3.tmp", open + ended + QByteArray(58, 'x')); // two records and half of one being written
    writeDos("term4.tmp", "  *" + blanks(40));                 // shorter than a record, nothing open

    TerminalFile file;
    ASSERT_TRUE(readTerminalFile(dosFile("term3.tmp"), file));
    EXPECT_EQ(fields(file), QStringList({"OPEN|01001|13:05|01|03/09/26|00001007", "*|02001|07:30|02|03/10/26|00001008"}));
    EXPECT_FALSE(file.nothingOpen);
    EXPECT_FALSE(endsTerminalList(file.records[0].marker));
    EXPECT_TRUE(endsTerminalList(file.records[1].marker));
    EXPECT_EQ(terminalRecord(file.records[0]), open); // the writer the tests use keeps every field at its offset

    ASSERT_TRUE(readTerminalFile(dosFile("term4.tmp"), file));
    EXPECT_TRUE(file.records.isEmpty());
    EXPECT_TRUE(file.nothingOpen);

    for (const QByteArray &marker : {QByteArray(16, ' '), QByteArray(1, '\0') + "OPEN"})
        EXPECT_TRUE(endsTerminalList(fieldText(field(marker, 16), 0, 16))) << marker.size();
}

TEST_F(TerminalFiles, AFileNotReadWholeGivesNothing)
{
    // A short record is refused, naming the file and the record.
    try {
        decodeTerminalRecord(QByteArray(60, ' '), QStringLiteral("term3.tmp"), 2);
        ADD_FAILURE() << "a 60-byte record was taken";
    } catch (const DosError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Error 63: The DOS file term3.tmp is damaged: record 2 is only 60 bytes long"));
    }

    // A file another station holds locked fails, naming the file, and what
    // the caller held before is cleared rather than half-filled.
    writeDos("term3.tmp", record("OPEN", "01001", "13:05", "01", "03/09/26", "00001007").repeated(3));
    TerminalFile file;
    ASSERT_TRUE(readTerminalFile(dosFile("term3.tmp"), file));
    ASSERT_EQ(file.records.size(), 3);
    setLockWaitMs(50);
    DosFile writer(dosFile("term3.tmp"));
    DosFile::Lock held = writer.lockWhole();
    const dk::Outcome locked = readTerminalFile(dosFile("term3.tmp"), file);
    EXPECT_TRUE(locked.isFailed());
    EXPECT_EQ(locked.message(), QStringLiteral("Error 70: Permission denied: term3.tmp is locked by another program"));
    EXPECT_TRUE(file.records.isEmpty());

    const dk::Outcome missing = readTerminalFile(dosFile("term9.tmp"), file);
    EXPECT_TRUE(missing.isFailed());
    EXPECT_TRUE(missing.message().contains(QStringLiteral("term9.tmp"))) << missing.message().toStdString();
}

} // namespace
