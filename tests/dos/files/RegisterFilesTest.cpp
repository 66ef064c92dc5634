// The job register, the job history and the stock file.
#include "DosTestSupport.h"

#include "dos/files/DosFiles.h"
#include "dos/files/DosError.h"
#include "dos/files/JobRegister.h"

#include <QFile>
#include <optional>
#include <tuple>
#include <vector>

using namespace dk::dos;
using namespace dk::test;

namespace {

QByteArray header255(int last)
{
    return field(" " + QByteArray::number(last), 255);
}

// A register record holding only its job number (what the deletes look at).
QByteArray jobRec(const char *job, const char *desc = "")
{
    QByteArray r = blanks(255);
    return put(put(r, 0, job), 124, desc);
}

// A JOBLOG row; changes replace the values of the columns they name.
dk::db::Row jobLogRow(std::initializer_list<std::pair<const char *, QVariant>> changes = {})
{
    std::vector<std::pair<const char *, QVariant>> cols = {{"JOB", "1001"},
                {"STARTDATE", QDate(2007, 8, 1)},
                {"PROOFDATE", QDate(2007, 8, 20)},
                {"DUEDATE", QDate(2007, 9, 15)},
                {"PRESSDATE", QDate(2007, 9, 10)},
                {"BINDDATE", QDate(2007, 9, 12)},
                {"DUETIME", QDateTime(QDate(2007, 9, 15), QTime(17, 45))},
                {"ACCTNO", "A100"},
                {"ACCTNAME", "Harbour Printing"},
                {"PHONE", "(555) 123-4567"},
                {"PRODCODE", "7"},
                {"QUOTENO", "Q-77"},
                {"STOCKNO", "12"},
                {"DESC", "Annual report"},
                {"DESC2", "2 colours"},
                {"ESTHRS", "12:30"},
                {"CSRCODE", "04"},
                {"ESTCOST", 1250.5},
                {"QTY", 5000},
                {"STATUS", 1}};
    for (const auto &[name, value] : changes)
        for (auto &c : cols)
            if (qstrcmp(c.first, name) == 0)
                c.second = value;
    auto names = std::make_shared<QStringList>();
    QVariantList values;
    for (const auto &[name, value] : cols) {
        *names << QString::fromLatin1(name);
        values << value;
    }
    return dk::db::Row(names, values);
}

// The same job's record built from the register layout.
QByteArray jobLogExpected()
{
    QByteArray r = blanks(255);
    put(r, 0, "00001001"); put(r, 8, "08/01/07"); put(r, 16, "08/20/07"); put(r, 24, "09/15/07"); put(r, 32, "A100"); put(r, 42, "Harbour Printing");
    put(r, 67, "(555) 123-4567"); put(r, 81, "07"); put(r, 83, "Q-77"); put(r, 91, "1250.5"); put(r, 99, "0012");
    put(r, 124, "Annual report"); put(r, 171, "2 colours"); put(r, 200, "5000"); put(r, 210, "1"); put(r, 211, "09/10/07");
    put(r, 219, "09/12/07"); put(r, 227, "17"); put(r, 229, "12:30"); put(r, 237, "04");
    return r;
}

class RegisterFiles : public DosTest {};

} // namespace

TEST_F(RegisterFiles, ArchivingWritesTheJobIntoTheHistory)
{
    EXPECT_EQ(writeDOSJobHis(dosContext(), jobLogRow()).message(), "");
    EXPECT_EQ(readDos("Job.his"), header255(2) + jobLogExpected());

    // Archived again: replaced, the header unchanged.
    EXPECT_EQ(writeDOSJobHis(dosContext(), jobLogRow({{"JOB", "00001001"}, {"DUETIME", QVariant()}, {"STATUS", 0}, {"ESTCOST", QVariant()},
                                        {"PRODCODE", QVariant()}, {"STARTDATE", QVariant()}, {"PROOFDATE", QVariant()},
                                        {"BINDDATE", QVariant()}})).message(),
              "");
    QByteArray second = jobLogExpected();
    put(second, 8, blanks(8)); put(second, 16, blanks(8)); put(second, 219, blanks(8)); put(second, 81, "  "); put(second, 91, blanks(8)); put(second, 210, "0"); put(second, 227, "00");
    EXPECT_EQ(readDos("Job.his"), header255(2) + second);

    EXPECT_EQ(writeDOSJobHis(dosContext(), jobLogRow({{"JOB", "00001002"}})).message(), "");
    EXPECT_EQ(readDos("Job.his").size(), 3 * 255);
    EXPECT_EQ(readDos("Job.his").left(255), header255(3));

    // A job that is gone from the database: the no-current-record error.
    EXPECT_EQ(writeDOSJobHis(dosContext(), dk::db::Row()).message(), "Error 3021: No current record.");
}

TEST_F(RegisterFiles, TheRegisterLayoutReadsBack)
{
    const JobLogRecord j = decodeJobLogRecord(jobLogExpected());
    EXPECT_EQ(j.job, "00001001");
    EXPECT_EQ(j.acctName.trimmed(), "Harbour Printing");
    EXPECT_EQ(j.startDate, "08/01/07");
    EXPECT_EQ(j.proofDate, "08/20/07");
    EXPECT_EQ(j.dueDate, "09/15/07");
    EXPECT_EQ(j.pressDate, "09/10/07");
    EXPECT_EQ(j.bindDate, "09/12/07");
    EXPECT_EQ(j.estCost.trimmed(), "1250.5");
    EXPECT_EQ(j.stockNo.left(4), "0012");
    EXPECT_EQ(j.status, "1");
    EXPECT_EQ(j.dueHour, "17");
    EXPECT_EQ(j.csrCode, "04");
    EXPECT_THROW(decodeJobLogRecord(QByteArray(100, ' ')), DosError);
}

TEST_F(RegisterFiles, DeletingJobsFromTheRegister)
{
    writeDos("Job.log", header255(6) + jobRec("00000001") + jobRec("00000002") + jobRec("00000003") + jobRec("00000004")
                            + jobRec("00000005"));
    EXPECT_EQ(deleteDOSJobLog(dosContext(), "00000003").message(), "");
    EXPECT_EQ(readDos("Job.log"), header255(5) + jobRec("00000001") + jobRec("00000002") + jobRec("00000004") + jobRec("00000005"));

    // A job the register does not hold, even inside another record's text:
    // nothing changes.
    writeDos("Job.log", header255(2) + jobRec("00000001", "see 00000009"));
    const auto before = snapshot();
    EXPECT_EQ(deleteDOSJobLog(dosContext(), "00000009").message(), "");
    EXPECT_EQ(snapshot(), before);

    // Deleting the only job deletes the register and the job's detail file.
    writeDos("00000001.dat", field(" 1", 35));
    EXPECT_EQ(deleteDOSJob(dosContext(), "00000001").message(), "");
    EXPECT_FALSE(hasDos("Job.log"));
    EXPECT_FALSE(hasDos("00000001.dat"));

    // Without a register the detail file still goes.
    writeDos("00000002.DAT", field(" 1", 35));
    EXPECT_EQ(deleteDOSJob(dosContext(), "00000002").message(), "");
    EXPECT_TRUE(snapshot().isEmpty());
}

TEST_F(RegisterFiles, PostingFlagsTheJobInPlace)
{
    writeDos("JOB.LOG", header255(3) + jobRec("00000001") + jobRec("00000002"));
    EXPECT_EQ(flagDosJobLog(dosContext(), "00000002").message(), "");
    QByteArray flagged = jobRec("00000002");
    put(flagged, 210, "1");
    EXPECT_EQ(readDos("JOB.LOG"), header255(3) + jobRec("00000001") + flagged);
    EXPECT_EQ(flagDosJobLog(dosContext(), "00000007").message(), "Job 00000007 in " + dosFile("JOB.LOG") + " not found");
    writeDos("JOB.LOG", "");
    EXPECT_EQ(flagDosJobLog(dosContext(), "00000007").message(), dosFile("JOB.LOG") + " is empty");
}

// A job detail file of these lines ("07" booked at the given start hours).
QByteArray detailFile(std::initializer_list<int> hours)
{
    QByteArray all = field(" " + QByteArray::number(int(hours.size()) + 1), 35);
    for (int h : hours)
        all += field("070708/27/07" + QByteArray::number(h + 10) + ":00" + QByteArray::number(h + 11) + ":0001:0001001", 35);
    return all;
}

// The detail file's move to ".his", from every state a run cut short
// leaves, run twice: the history ends with every line once, and no file
// holding lines is removed before they are in the history.
TEST_F(RegisterFiles, ArchivingMovesTheDetailFileAndCanBeRunAgain)
{
    struct Case {
        const char *name;
        QMap<QString, QByteArray> before;
        QByteArray history; // "00000005.his" afterwards; no ".dat" is left
    };
    const QByteArray lines = detailFile({1, 2, 3});
    const QByteArray merged = detailFile({7, 8, 1, 2, 3});
    const std::vector<Case> cases = {
        {"only the live file", {{"00000005.dat", lines}}, lines},
        {"moved already", {{"00000005.his", lines}}, lines},
        {"the history of an earlier job of the number", {{"00000005.his", detailFile({7, 8})}, {"00000005.DAT", lines}}, merged},
        {"the lines added, the live file not yet removed", {{"00000005.his", merged}, {"00000005.dat", lines}}, merged},
        {"the lines written, the header not yet raised",
         {{"00000005.his", detailFile({7, 8}) + merged.mid(3 * 35)}, {"00000005.dat", lines}}, merged},
        {"the live file only a header", {{"00000005.his", lines}, {"00000005.dat", field(" 1", 35)}}, lines},
    };
    for (const Case &c : cases) {
        for (const QString &n : snapshot().keys())
            QFile::remove(dosFile(n));
        for (auto it = c.before.begin(); it != c.before.end(); ++it)
            writeDos(it.key(), it.value());
        for (int run = 1; run <= 2; ++run) {
            EXPECT_EQ(archiveDOSJobDetail(dosContext(), "00000005").message(), "") << c.name;
            EXPECT_EQ(snapshot(), (QMap<QString, QByteArray>{{"00000005.his", c.history}})) << c.name << ", run " << run;
        }
    }

    // A live file that is not what its layout says is named, and both files stay.
    writeDos("00000005.dat", field("x", 35) + lines.mid(35));
    EXPECT_EQ(archiveDOSJobDetail(dosContext(), "00000005").message(),
              "Error 63: The DOS file 00000005.dat is damaged: its first record does not hold the number of its last record");
    EXPECT_TRUE(hasDos("00000005.dat"));
    EXPECT_EQ(readDos("00000005.his"), lines);
}

// What a run cut short leaves in the two register files is finished by the
// next run: an appended history record its header does not count yet is
// written over, and register records past the header's count (a rewrite cut
// before the file was shortened) go with the job's removal.
TEST_F(RegisterFiles, TheRegisterStepsFinishWhatARunCutShortLeft)
{
    writeDos("Job.his", header255(2) + jobRec("00000007") + jobLogExpected());
    EXPECT_EQ(writeDOSJobHis(dosContext(), jobLogRow()).message(), "");
    EXPECT_EQ(readDos("Job.his"), header255(3) + jobRec("00000007") + jobLogExpected());

    // The removed job was the last: its record is still past the count.
    writeDos("Job.log", header255(3) + jobRec("00000001") + jobRec("00000002") + jobRec("00000003"));
    EXPECT_EQ(deleteDOSJobLog(dosContext(), "00000003").message(), "");
    EXPECT_EQ(readDos("Job.log"), header255(3) + jobRec("00000001") + jobRec("00000002"));
    // A copy of the last record past the count (an old one: a refresh would
    // read it after the first) goes, whichever job is removed.
    writeDos("Job.log", header255(3) + jobRec("00000001") + jobRec("00000003") + jobRec("00000003", "old"));
    EXPECT_EQ(deleteDOSJobLog(dosContext(), "00000002").message(), "");
    EXPECT_EQ(readDos("Job.log"), header255(3) + jobRec("00000001") + jobRec("00000003"));
    writeDos("Job.log", header255(3) + jobRec("00000001") + jobRec("00000003") + jobRec("00000003", "old"));
    EXPECT_EQ(deleteDOSJobLog(dosContext(), "00000001").message(), "");
    EXPECT_EQ(readDos("Job.log"), header255(2) + jobRec("00000003"));

    // A job standing twice goes whole, so that no refresh brings it back.
    writeDos("Job.log", header255(4) + jobRec("00000004") + jobRec("00000001") + jobRec("00000004"));
    EXPECT_EQ(deleteDOSJobLog(dosContext(), "00000004").message(), "");
    EXPECT_EQ(readDos("Job.log"), header255(2) + jobRec("00000001"));
}

// A booking moves the figures of the item's first record by its own
// difference, the record as the file holds it: every other byte stays.
TEST_F(RegisterFiles, StockFiguresMoveInTheItemsFirstRecord)
{
    auto stockRec = [](const QByteArray &id, char fill) {
        QByteArray r(256, fill);
        put(r, 0, int16le(1)); put(r, 50, field(id, 6));
        put(r, 46, dk::test::mbf(750.5)); put(r, 129, dk::test::mbf(249.5));
        for (int m = 0; m < 12; ++m)
            put(r, 139 + 4 * m, dk::test::mbf(m + 1));
        return r;
    };
    const QByteArray other = stockRec("999", 'x');
    const QByteArray item = stockRec("  1234", 'y');
    const QByteArray twin = stockRec("001234", 'z');
    writeDos("Stock.DAT", other + item + twin);

    std::optional<StockFigures> held;
    EXPECT_EQ(moveDOSStock(dosContext(), {"1234", 8, -0.5f, -0.5f, 0.25f}, held).message(), "");
    QByteArray expected = item;
    put(expected, 46, dk::test::mbf(750)); put(expected, 129, dk::test::mbf(249)); put(expected, 139 + 4 * 7, dk::test::mbf(8.25));
    EXPECT_EQ(readDos("Stock.DAT"), other + expected + twin);
    ASSERT_TRUE(held);
    EXPECT_EQ(std::tuple(held->avail, held->used, held->inMonth), std::tuple(750.0f, 249.0f, 8.25f));

    // A figure a single cannot hold fails, for the caller to show; the file
    // stays as it was. So does an item the file lacks, with no figures.
    const auto before = snapshot();
    const dk::Outcome o = moveDOSStock(dosContext(), {"1234", 8, 3e38f, 0, 3e38f}, held);
    EXPECT_TRUE(o.isFailed());
    EXPECT_EQ(o.errorNumber(), 6);
    EXPECT_EQ(moveDOSStock(dosContext(), {"0777", 8, -1, -1, 1}, held).message(), "");
    EXPECT_FALSE(held);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // No stock file: an empty one is made, and nothing else happens.
    QFile::remove(dosFile("Stock.DAT"));
    EXPECT_EQ(moveDOSStock(dosContext(), {"1234", 8, -0.5f, -0.5f, 0.25f}, held).message(), "");
    EXPECT_EQ(readDos("stock.dat"), "");
}
