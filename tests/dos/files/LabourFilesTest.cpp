// Job detail files, transaction and inventory day files and minutes files,
// as the time card and the labour-line editor write them.
#include "database/Messages.h"
#include "DosTestSupport.h"

#include "dos/files/DosFiles.h"
#include "dos/files/EmplMinutesFile.h"
#include "dos/files/RecordLayouts.h"
#include "dos/files/WriteBack.h"

#include <QFile>

using namespace dk::dos;
using namespace dk::test;

namespace {

// A JobDetailRecord from its layout: key, date, start, end, elapsed, code.
QByteArray detail(const char *empl, const char *date, const char *start, const char *end, const char *elapsed, const char *code)
{
    QByteArray r = blanks(35);
    put(r, 0, empl); put(r, 2, empl); put(r, 4, date); put(r, 12, start); put(r, 17, end); put(r, 22, elapsed); put(r, 27, code);
    return r;
}

QByteArray header35(int last)
{
    return field(" " + QByteArray::number(last), 35);
}

// A ModaLine from its layout, with CR LF.
QByteArray moda(const char *empl, const char *start, const char *end, const char *elapsed, const char *job, const char *code,
                const char *qty)
{
    QByteArray l = blanks(46);
    put(l, 0, empl); put(l, 2, empl); put(l, 5, start); put(l, 11, end); put(l, 17, elapsed); put(l, 23, job); put(l, 32, code); put(l, 38, qty);
    return l + "\r\n";
}

dk::db::Row timeJobRow(const char *empl, QDate date, QTime in, QTime out, const char *elapsed, const char *code)
{
    return row({{"JOB", "00001234"}, {"EMPLID", empl}, {"DATE", date}, {"LOGINTIME", QDateTime(date, in)},
                {"LOGOUTTIME", QDateTime(date, out)}, {"ELAPSED", elapsed}, {"CODE", code}});
}

dk::db::Row timeModaRow(const char *empl, QDate date, QTime in, QTime out, const char *elapsed, const char *opcode)
{
    return row({{"DATE", date}, {"EMPLID", empl}, {"LOGINTIME", QDateTime(date, in)}, {"LOGOUTTIME", QDateTime(date, out)},
                {"ELAPSED", elapsed}, {"JOB", "00001234"}, {"OPCODE", opcode}});
}

const QDate kDay(2007, 8, 27);

class LabourFiles : public DosTest {};

} // namespace

TEST_F(LabourFiles, TimeEntriesAppendToTheJobDetailFileBehindItsHeader)
{
    EXPECT_EQ(writeDOSJobTime(dosContext(), "00001234", timeJobRow("07", kDay, QTime(8, 0), QTime(9, 30), "01:30", "01002")).message(), "");
    const QByteArray first = detail("07", "08/27/07", "08:00", "09:30", "01:30", "01002");
    EXPECT_EQ(readDos("00001234.dat"), header35(2) + first);

    EXPECT_EQ(writeDOSJobTime(dosContext(), "1234", timeJobRow("12", kDay, QTime(13, 5), QTime(13, 50), "00:45", "88888")).message(), "");
    EXPECT_EQ(readDos("00001234.dat"), header35(3) + first + detail("12", "08/27/07", "13:05", "13:50", "00:45", "88888"));
}

TEST_F(LabourFiles, MaterialUseWritesCodeAndQuantityRecordsAndDayLines)
{
    const dk::db::Row code = row({{"JOB", "00000077"}, {"EMPLID", "03"}, {"DATE", kDay}, {"LOGINTIME", QDateTime(kDay, QTime(10, 0))},
                                  {"LOGOUTTIME", QDateTime(kDay, QTime(10, 0))}, {"ELAPSED", "00:00"}, {"CODE", "0012"}});
    dk::db::Row qty = row({{"JOB", "00000077"}, {"EMPLID", "03"}, {"DATE", kDay}, {"LOGINTIME", QDateTime(kDay, QTime(10, 0))},
                           {"LOGOUTTIME", QDateTime(kDay, QTime(10, 0))}, {"ELAPSED", "00:00"}, {"CODE", "500"}});
    EXPECT_EQ(writeDOSJobMatl(dosContext(), code, qty).message(), "");
    EXPECT_EQ(readDos("00000077.dat"), header35(3) + detail("03", "08/27/07", "10:00", "10:00", "00:00", "0012")
                                           + detail("03", "08/27/07", "10:00", "10:00", "00:00", "500"));

    const dk::db::Row m = row({{"DATE", kDay}, {"EMPLID", "03"}, {"LOGINTIME", QDateTime(kDay, QTime(10, 0))}, {"LOGOUTTIME", QDateTime(kDay, QTime(10, 0))},
                               {"ELAPSED", "00:00"}, {"JOB", "00000077"}, {"MATLCODE", "0012"}, {"QTY", 500}});
    EXPECT_EQ(writeDOSModa(dosContext(), m).message(), "");
    EXPECT_EQ(writeDOSModaTime(dosContext(), timeModaRow("07", kDay, QTime(8, 0), QTime(9, 30), "01:30", "01002")).message(), "");
    // The material line goes to the file of its row's day, whatever the clock says by now.
    m_clock.set(QDateTime(kDay.addDays(1), QTime(0, 0, 1)));
    EXPECT_EQ(readDos("moda0827.07"), moda("03", "10:00", "10:00", "00:00", "00000077", "0012", "500")
                                          + moda("07", "08:00", "09:30", "01:30", "00001234", "01002", ""));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(LabourFiles, InventoryLinesAreQuotedWithASignedQuantity)
{
    auto inv = [](const QVariant &qty, const char *desc) {
        return row({{"DATE", kDay}, {"TERMID", "00"}, {"EMPLID", "03"}, {"TIME", QTime(10, 4)}, {"JOB", "00000077"}, {"MATLCODE", "0012"},
                    {"DESC", desc}, {"SIZE", "23 x 35"}, {"QTY", qty}});
    };
    auto line = [](const char *material, const char *quantity) {
        QByteArray l = blanks(67);
        put(l, 0, "KP00"); put(l, 5, "0303"); put(l, 10, "10:04"); put(l, 16, "00000077"); put(l, 25, field(material, 25));
        put(l, 51, "23 x 35"); put(l, 61, quantity);
        return "\"" + l + "\"\r\n";
    };
    EXPECT_EQ(writeDOSInv(dosContext(), inv(500, "Gloss")).message(), "");
    EXPECT_EQ(writeDOSInv(dosContext(), inv(-25, "Gloss")).message(), "");
    EXPECT_EQ(writeDOSInv(dosContext(), inv(2.5, "A very long description of the stock")).message(), "");
    EXPECT_EQ(writeDOSInv(dosContext(), inv(0, "Gloss")).message(), "");
    EXPECT_EQ(readDos("inv0827.07"), line("0012-Gloss", "  500+") + line("0012-Gloss", "   25-")
                                         + line("0012-A very long descript", "  2.5+") + line("0012-Gloss", "    0+"));

    // Six digits cannot be written whole: the line is refused; the caller
    // shows it, the writer shows nothing.
    const auto before = snapshot();
    const dk::Outcome o = writeDOSInv(dosContext(), inv(123456, "Gloss"));
    EXPECT_TRUE(o.isRefused());
    EXPECT_TRUE(o.message().contains("quantity")) << o.message().toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(LabourFiles, MinutesMoveInPlaceAndANewDayIsAppended)
{
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "02", QDate(2007, 8, 27), "01:30").message(), "");
    EXPECT_EQ(readDos("0202.emp"), field("070827" "90", 14));
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "02", QDate(2007, 8, 27), "00:45").message(), "");
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "02", QDate(2007, 8, 28), "08:00").message(), "");
    // A day before the last one booked is appended at the end, as the DOS
    // time card appends it: no record ever moves.
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "02", QDate(2007, 8, 20), "00:10").message(), "");
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "02", QDate(2007, 8, 20), "00:05").message(), "");
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "02", QDate(2007, 8, 24), "00:20").message(), "");
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "02", QDate(2007, 8, 28), "00:30").message(), "");
    EXPECT_EQ(readDos("0202.emp"), field("070827" "135", 14) + field("070828" "510", 14) + field("070820" "15", 14) + field("070824" "20", 14));

    // Whatever the order of a file, the day is found wherever it stands and
    // moved in place; a day held twice moves in its last record, and
    // minutes taken off that it does not hold come off the one before.
    const struct {
        const char *what;
        QByteArray file;
        QDate day;
        int minutes;
        QByteArray after;
    } files[] = {
        {"a day before the last one", field("070827" "135", 14) + field("070828" "480", 14) + field("070820" "15", 14),
         QDate(2007, 8, 28), 30, field("070827" "135", 14) + field("070828" "510", 14) + field("070820" "15", 14)},
        {"a day held twice", field("070820" "15", 14) + field("070828" "480", 14) + field("070827" "35", 14) + field("070828" "60", 14),
         QDate(2007, 8, 28), 30, field("070820" "15", 14) + field("070828" "480", 14) + field("070827" "35", 14) + field("070828" "90", 14)},
        {"a day held twice, more taken off than its last record holds",
         field("070828" "480", 14) + field("070827" "35", 14) + field("070828" "20", 14), QDate(2007, 8, 28), -30,
         field("070828" "470", 14) + field("070827" "35", 14) + field("070828" "0", 14)},
        {"a day the DOS version's search from the end would not find", field("070828" "480", 14) + field("070820" "15", 14),
         QDate(2007, 8, 28), 30, field("070828" "510", 14) + field("070820" "15", 14)},
    };
    for (const auto &c : files) {
        SCOPED_TRACE(c.what);
        writeDos("0202.emp", c.file);
        EXPECT_EQ(writeBack(dosContext(), [&] { moveEmplMinutes(dosDir(), "02", c.day, c.minutes); }).message(), "");
        EXPECT_EQ(readDos("0202.emp"), c.after);
    }

    // An existing file named by two other characters and the id is used.
    writeDos("1103.EMP", field("070826" "60", 14));
    EXPECT_EQ(writeDOSEmplMinutes(dosContext(), "03", QDate(2007, 8, 26), "00:30").message(), "");
    EXPECT_EQ(readDos("1103.EMP"), field("070826" "90", 14));
    EXPECT_FALSE(hasDos("0303.emp"));

    // A record that is no day's minutes is a damaged file, wherever it
    // stands: nothing is added to it.
    for (const QByteArray &damaged : {field("07O826" "60", 14), field("070826" "6O", 14), QByteArray("070826")}) {
        writeDos("1103.EMP", field("070801" "10", 14) + damaged);
        const QString r = writeDOSEmplMinutes(dosContext(), "03", QDate(2007, 8, 26), "00:30").message();
        EXPECT_TRUE(r.contains("1103.EMP") && r.contains("record 2")) << r.toStdString();
        EXPECT_EQ(readDos("1103.EMP"), field("070801" "10", 14) + damaged);
    }
    writeDos("1103.EMP", field("07O801" "10", 14) + field("070826" "60", 14));
    const QString r = writeDOSEmplMinutes(dosContext(), "03", QDate(2007, 8, 26), "00:30").message();
    EXPECT_TRUE(r.contains("1103.EMP") && r.contains("record 1")) << r.toStdString();
    EXPECT_EQ(readDos("1103.EMP"), field("07O801" "10", 14) + field("070826" "60", 14));
}

TEST_F(LabourFiles, EditorAddsUpdatesAndDeletesLines)
{
    JobLine line{"00001234", {"7", kDay, "8:00", "9:30", "1:30", " 01002 "}, {}};
    bool adding = true;
    EXPECT_EQ(writeDOSJobLine(dosContext(), line, adding, 0).message(), "");
    EXPECT_TRUE(adding);
    const QByteArray rec1 = detail("07", "08/27/07", "08:00", "09:30", "01:30", "01002");
    EXPECT_EQ(readDos("00001234.dat"), header35(2) + rec1);
    // The editor spells the day file in capitals; a new file keeps that name.
    EXPECT_EQ(readDos("MODA0827.07"), moda("07", "08:00", "09:30", "01:30", "00001234", "01002", ""));

    JobLine second{"00001234", {"12", kDay, "10:00", "11:00", "1:00", "02001"}, {}};
    EXPECT_EQ(writeDOSJobLine(dosContext(), second, adding, 0).message(), "");
    const QByteArray rec2 = detail("12", "08/27/07", "10:00", "11:00", "01:00", "02001");

    // An edit finds the line by its stored values, in both files.
    JobLine edit{"00001234", {"07", kDay, "08:15", "09:30", "01:15", "01003"}, {"07", kDay, "08:00", "09:30", "01:30", "01002"}};
    adding = false;
    EXPECT_EQ(writeDOSJobLine(dosContext(), edit, adding, 0).message(), "");
    const QByteArray rec1b = detail("07", "08/27/07", "08:15", "09:30", "01:15", "01003");
    EXPECT_EQ(readDos("00001234.dat"), header35(3) + rec1b + rec2);
    EXPECT_EQ(readDos("MODA0827.07"), moda("07", "08:15", "09:30", "01:15", "00001234", "01003", "")
                                          + moda("12", "10:00", "11:00", "01:00", "00001234", "02001", ""));

    // Deleting one of two lines rewrites the file with CR LF after the records ...
    JobLine del{"00001234", {}, {"07", kDay, "08:15", "09:30", "01:15", "01003"}};
    EXPECT_EQ(deleteDOSJobLine(dosContext(), del).message(), "");
    EXPECT_EQ(readDos("00001234.dat"), header35(2) + rec2 + "\r\n");
    EXPECT_EQ(readDos("MODA0827.07"), moda("12", "10:00", "11:00", "01:00", "00001234", "02001", ""));
    // ... which the next append overwrites.
    EXPECT_EQ(writeDOSJobTime(dosContext(), "00001234", timeJobRow("07", kDay, QTime(8, 0), QTime(9, 30), "01:30", "01002")).message(), "");
    EXPECT_EQ(readDos("00001234.dat"), header35(3) + rec2 + rec1);

    // Deleting the last lines deletes both files.
    EXPECT_EQ(deleteDOSJobLine(dosContext(), {"00001234", {}, {"12", kDay, "10:00", "11:00", "01:00", "02001"}}).message(), "");
    EXPECT_EQ(deleteDOSJobLine(dosContext(), {"00001234", {}, {"07", kDay, "08:00", "09:30", "01:30", "01002"}}).message(), "");
    EXPECT_FALSE(hasDos("00001234.dat"));
    EXPECT_FALSE(hasDos("MODA0827.07"));
}

TEST_F(LabourFiles, EditorKeepsTheFieldItsKindDoesNotFill)
{
    // A material line written by the time card: code and quantity.
    writeDos("moda0827.07", moda("03", "10:00", "10:00", "00:00", "00000077", "0012", "500"));
    writeDos("00000077.dat", header35(3) + detail("03", "08/27/07", "10:00", "10:00", "00:00", "0012")
                                 + detail("03", "08/27/07", "10:00", "10:00", "00:00", "500"));
    JobLine qty{"00000077", {"03", kDay, "10:00", "10:00", "00:00", "450"}, {"03", kDay, "10:00", "10:00", "00:00", "500"}};
    bool adding = false;
    EXPECT_EQ(writeDOSJobLine(dosContext(), qty, adding, 2).message(), "");
    EXPECT_EQ(readDos("moda0827.07"), moda("03", "10:00", "10:00", "00:00", "00000077", "0012", "450"));
    EXPECT_EQ(readDos("00000077.dat"), header35(3) + detail("03", "08/27/07", "10:00", "10:00", "00:00", "0012")
                                           + detail("03", "08/27/07", "10:00", "10:00", "00:00", "450"));

    // A quantity line the day file does not hold is appended with a blank code.
    JobLine other{"00000077", {"03", kDay, "11:00", "11:00", "00:00", "20"}, {"03", kDay, "11:00", "11:00", "00:00", "25"}};
    EXPECT_EQ(writeDOSJobLine(dosContext(), other, adding, 2).message(), "");
    EXPECT_TRUE(readDos("moda0827.07").endsWith(moda("03", "11:00", "11:00", "00:00", "00000077", "", "20")));
}

TEST_F(LabourFiles, AddingALineTheDayFileHoldsClearsTheFlag)
{
    writeDos("moda0827.07", moda("07", "08:00", "09:30", "01:30", "00001234", "01002", ""));
    JobLine line{"00001234", {"07", kDay, "08:00", "09:45", "01:45", "01002"}, {"07", kDay, "08:00", "09:30", "01:30", "01002"}};
    bool adding = true;
    EXPECT_EQ(writeDOSJobLine(dosContext(), line, adding, 0).message(), "");
    EXPECT_FALSE(adding);
    EXPECT_EQ(readDos("moda0827.07"), moda("07", "08:00", "09:45", "01:45", "00001234", "01002", ""));
    // The job detail file is appended to while adding.
    EXPECT_EQ(readDos("00001234.dat"), header35(2) + detail("07", "08/27/07", "08:00", "09:45", "01:45", "01002"));
}

TEST_F(LabourFiles, SearchesCompareWholeFieldsAtRecordStarts)
{
    // Code "0100" must not find the line whose code is "01002", and the
    // delete must not drop a line whose job number merely starts the same.
    const QByteArray keep = moda("07", "08:00", "09:30", "01:30", "00001234", "01002", "");
    writeDos("moda0827.07", keep + moda("07", "08:00", "09:30", "01:30", "0000123", "0100", ""));
    writeDos("00001234.dat", header35(2) + detail("07", "08/27/07", "08:00", "09:30", "01:30", "01002"));
    EXPECT_EQ(deleteDOSJobLine(dosContext(), {"00001234", {}, {"07", kDay, "08:00", "09:30", "01:30", "0100"}}).message(), "");
    EXPECT_EQ(readDos("00001234.dat"), header35(2) + detail("07", "08/27/07", "08:00", "09:30", "01:30", "01002"));
    EXPECT_EQ(readDos("moda0827.07"), keep + moda("07", "08:00", "09:30", "01:30", "0000123", "0100", ""));

    // The first line equal to the stored values is dropped (another equal
    // one is an identical booking, which stays), and lines that do not
    // start with an employee key go too.
    const QByteArray other = moda("12", "10:00", "11:00", "01:00", "00001234", "02001", "");
    writeDos("moda0827.07", keep + field("junk", 46) + "\r\n" + other + keep);
    EXPECT_EQ(deleteDOSJobLine(dosContext(), {"00001234", {}, {"07", kDay, "08:00", "09:30", "01:30", "01002"}}).message(), "");
    EXPECT_EQ(readDos("moda0827.07"), other + keep);
}

// Two identical bookings (employee, day, times, job and code alike) stand
// as two records of the detail file and two lines of the day file. One of
// them deleted, or given another day, takes one record and one line with
// it and moves the minutes by one booking: the other stays in every file.
TEST_F(LabourFiles, OneOfTwoIdenticalLinesLeavesTheOtherInEveryFile)
{
    const JobLineValues was{"07", kDay, "08:00", "09:30", "01:30", "01002"};
    const QByteArray twin = detail("07", "08/27/07", "08:00", "09:30", "01:30", "01002");
    const QByteArray line = moda("07", "08:00", "09:30", "01:30", "00001234", "01002", "");
    const QByteArray other = moda("12", "10:00", "11:00", "01:00", "00001234", "02001", "");
    const struct {
        const char *what;
        bool remove;
        QByteArray detailAfter, day27After, day26After, minutesAfter;
    } cases[] = {
        {"deleted", true, header35(2) + twin + "\r\n", other + line, "<missing>", minutesRecord("070827", 90, "0707.emp")},
        {"moved to the day before", false, header35(3) + detail("07", "08/26/07", "08:00", "09:30", "01:30", "01002") + twin, other + line,
         line, minutesRecord("070827", 90, "0707.emp") + minutesRecord("070826", 90, "0707.emp")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeDos("00001234.dat", header35(3) + twin + twin);
        writeDos("moda0827.07", line + other + line);
        QFile::remove(dosFile("MODA0826.07"));
        writeDos("0707.emp", minutesRecord("070827", 180, "0707.emp"));
        JobLine one{"00001234", {"07", kDay.addDays(-1), "08:00", "09:30", "01:30", "01002"}, was};
        bool adding = false;
        const dk::Outcome o = c.remove ? deleteDOSJobLine(dosContext(), {"00001234", {}, was}) : writeDOSJobLine(dosContext(), one, adding, 0);
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
        EXPECT_EQ(readDos("00001234.dat"), c.detailAfter);
        EXPECT_EQ(readDos("moda0827.07"), c.day27After);
        EXPECT_EQ(readDos("MODA0826.07"), c.day26After);
        EXPECT_EQ(readDos("0707.emp"), c.minutesAfter);
    }
}

// A line given another date stands once: the day file of its old date
// drops it as a delete of the line does, and the day file of its new date
// gets it appended, beside a line of that day that has its old values
// (another booking). Its detail record is rewritten in place, and each
// employee's day moves by what its day file gained and lost.
TEST_F(LabourFiles, ALineMovedToAnotherDayLeavesTheDayFileOfItsOldDay)
{
    const QByteArray moved = moda("07", "08:00", "09:30", "01:30", "00001234", "01002", "");
    const QByteArray other = moda("12", "10:00", "11:00", "01:00", "00001234", "02001", "");
    writeDos("moda0827.07", moved + other + moved);
    writeDos("moda0828.07", moved);
    writeDos("00001234.dat", header35(3) + detail("07", "08/27/07", "08:00", "09:30", "01:30", "01002")
                                 + detail("07", "08/28/07", "08:00", "09:30", "01:30", "01002"));
    writeDos("0707.emp", minutesRecord("070827", 180, "0707.emp") + minutesRecord("070828", 90, "0707.emp"));
    const JobLineValues was{"07", kDay, "08:00", "09:30", "01:30", "01002"};
    JobLine line{"00001234", {"12", kDay.addDays(1), "08:00", "09:30", "01:30", "01002"}, was};
    bool adding = false;
    EXPECT_EQ(writeDOSJobLine(dosContext(), line, adding, 0).message(), "");
    EXPECT_EQ(readDos("00001234.dat"), header35(3) + detail("12", "08/28/07", "08:00", "09:30", "01:30", "01002")
                                           + detail("07", "08/28/07", "08:00", "09:30", "01:30", "01002"));
    EXPECT_EQ(readDos("moda0827.07"), other + moved) << "the first line with the old values goes, as a delete takes it";
    EXPECT_EQ(readDos("moda0828.07"), moved + moda("12", "08:00", "09:30", "01:30", "00001234", "01002", ""));
    EXPECT_EQ(readDos("0707.emp"), minutesRecord("070827", 90, "0707.emp") + minutesRecord("070828", 90, "0707.emp"));
    EXPECT_EQ(readDos("1212.emp"), minutesRecord("070828", 90, "1212.emp"));

    // Its only line moved away, the old day's file goes, as a delete leaves it.
    line = {"00001234", {"12", kDay, "08:00", "09:30", "01:30", "01002"}, line.now};
    writeDos("moda0828.07", moda("12", "08:00", "09:30", "01:30", "00001234", "01002", ""));
    EXPECT_EQ(writeDOSJobLine(dosContext(), line, adding, 0).message(), "");
    EXPECT_FALSE(hasDos("moda0828.07"));
    EXPECT_EQ(readDos("moda0827.07"), other + moved + moda("12", "08:00", "09:30", "01:30", "00001234", "01002", ""));
    EXPECT_EQ(readDos("1212.emp"), minutesRecord("070828", 0, "1212.emp") + minutesRecord("070827", 90, "1212.emp"))
        << "no record moves: the day new to the file is appended";
}

// A row of a material booking given another date: the booking's day line
// (material code and quantity) leaves the old day's file and goes whole to
// the new day's; the booking's other row, carried with it, has its detail
// record rewritten with the new date and its own code; no minutes move.
TEST_F(LabourFiles, AMaterialRowMovedToAnotherDayTakesItsWholeBooking)
{
    const struct {
        int kind;
        const char *was, *now, *partner;
    } rows[] = {{1, "0012", "0013", "500"}, {2, "500", "450", "0012"}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.kind);
        writeDos("moda0827.07", moda("03", "10:00", "10:00", "00:00", "00000077", "0012", "500"));
        writeDos("00000077.dat", header35(3) + detail("03", "08/27/07", "10:00", "10:00", "00:00", "0012")
                                     + detail("03", "08/27/07", "10:00", "10:00", "00:00", "500"));
        QFile::remove(dosFile("MODA0828.07"));
        JobLine line{"00000077", {"03", kDay.addDays(1), "10:00", "10:00", "00:00", r.now}, {"03", kDay, "10:00", "10:00", "00:00", r.was}};
        const JobLine partner{"00000077", {"03", kDay.addDays(1), "10:00", "10:00", "00:00", r.partner},
                              {"03", kDay, "10:00", "10:00", "00:00", r.partner}};
        bool adding = false;
        EXPECT_EQ(writeDOSJobLine(dosContext(), line, adding, r.kind, &partner).message(), "");
        EXPECT_FALSE(hasDos("moda0827.07"));
        EXPECT_EQ(readDos("MODA0828.07"), r.kind == 1 ? moda("03", "10:00", "10:00", "00:00", "00000077", "0013", "500")
                                                      : moda("03", "10:00", "10:00", "00:00", "00000077", "0012", "450"));
        const char *code = r.kind == 1 ? r.now : r.partner, *qty = r.kind == 1 ? r.partner : r.now;
        EXPECT_EQ(readDos("00000077.dat"), header35(3) + detail("03", "08/28/07", "10:00", "10:00", "00:00", code)
                                               + detail("03", "08/28/07", "10:00", "10:00", "00:00", qty));
        EXPECT_FALSE(hasDos("0303.emp"));
    }
}

TEST_F(LabourFiles, ValuesThatDoNotFitAreRefusedBeforeAnythingIsWritten)
{
    writeDos("00001234.dat", header35(2) + detail("07", "08/27/07", "08:00", "09:30", "01:30", "01002"));
    const auto before = snapshot();
    bool adding = true;
    // The code fits the job detail record (8) but not the day line (5).
    const QString r = writeDOSJobLine(dosContext(), {"00001234", {"07", kDay, "8:00", "9:00", "1:00", "1234567"}, {}}, adding, 0).message();
    EXPECT_TRUE(r.contains("1234567") && r.contains("MODA0827.07")) << r.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(adding);

    EXPECT_NE(writeDOSJobTime(dosContext(), "00001234", timeJobRow("07", kDay, QTime(8, 0), QTime(9, 0), "01:00", "123456789")).message(), "");
    EXPECT_NE(writeDOSJobLine(dosContext(), {"00001234", {"07", kDay, "8:00", "x", "1:00", "1"}, {}}, adding, 0).message(), "");
    // A job number that would lead out of the DOS folder is no file name.
    EXPECT_NE(writeDOSJobTime(dosContext(), "../x", timeJobRow("07", kDay, QTime(8, 0), QTime(9, 0), "01:00", "1")).message(), "");
    // A control character, which the loaders refuse as damage, is never written.
    EXPECT_TRUE(writeDOSJobTime(dosContext(), "00001234", timeJobRow("07", kDay, QTime(8, 0), QTime(9, 0), "01:00", "01\t01")).message().contains("control character"));
    EXPECT_EQ(snapshot(), before);

    EXPECT_NE(checkDOSTimeEntry(dosContext(), "07", timeModaRow("07", kDay, QTime(8, 0), QTime(9, 0), "01:00", "123456"), "00001234", dk::db::Row()).message(), "");
    EXPECT_EQ(checkDOSTimeEntry(dosContext(), "07", timeModaRow("07", kDay, QTime(8, 0), QTime(9, 0), "01:00", "12345"), "00001234",
                                timeJobRow("07", kDay, QTime(8, 0), QTime(9, 0), "01:00", "12345")).message(),
              "");
}

// The editor's write-back moves each employee's minutes file by the labour
// lines the day file gains and loses for that employee and day: what the
// day file held decides, not what the line was before.
TEST_F(LabourFiles, TheMinutesFileMovesByTheLabourLinesTheDayFileGainsAndLoses)
{
    const JobLineValues hourAndHalf{"07", kDay, "08:00", "09:30", "01:30", "01002"};
    const JobLineValues hour{"07", kDay, "08:00", "09:00", "01:00", "01002"};
    const QByteArray held = moda("07", "08:00", "09:30", "01:30", "00001234", "01002", "");
    const QByteArray other = moda("07", "13:00", "13:20", "00:20", "00001234", "01003", "");
    struct Case {
        const char *what;
        QByteArray dayFile; // moda0827.07 before
        int was07;          // 07's minutes of the day before
        bool remove;        // the line deleted, else written
        bool adding;
        int kind;
        JobLineValues now, before;
        int minutes07, minutes12; // the day's minutes after
    } cases[] = {
        {"corrected where the day file holds it: the difference", held + other, 110, false, false, 0, hour, hourAndHalf, 80, 0},
        {"put on employee 12: each side by what it lost and gained", held + other, 110, false, false, 0,
         {"12", kDay, "08:00", "09:30", "01:30", "01002"}, hourAndHalf, 20, 90},
        // The DOS version took the line out of the day file, not its minutes.
        {"corrected where the day file no longer holds it: the whole line", other, 110, false, false, 0, hour, hourAndHalf, 170, 0},
        {"added", other, 20, false, true, 0, hour, {}, 80, 0},
        {"a material quantity corrected: no minutes", other, 20, false, false, 2, {"07", kDay, "08:00", "08:00", "01:00", "5"},
         {"07", kDay, "08:00", "08:00", "01:00", "4"}, 20, 0},
        {"deleted where the day file holds it twice: one line's minutes, the other an identical booking", held + held + other, 200, true,
         false, 0, {}, hourAndHalf, 110, 0},
        {"deleted where the day file does not hold it: nothing", other, 20, true, false, 0, {}, hourAndHalf, 20, 0},
    };
    const auto minutes = [&](const char *file) {
        const QByteArray bytes = readDos(file);
        return bytes.isEmpty() ? 0.0 : minutesIn(bytes.left(kMinutesLength));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeDos("moda0827.07", c.dayFile);
        writeDos("0707.emp", minutesRecord("070827", c.was07, "0707.emp"));
        QFile::remove(dosFile("1212.emp"));
        const JobLine line{"00001234", c.now, c.before};
        bool adding = c.adding;
        const dk::Outcome o = c.remove ? deleteDOSJobLine(dosContext(), line, c.kind) : writeDOSJobLine(dosContext(), line, adding, c.kind);
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
        EXPECT_EQ(minutes("0707.emp"), c.minutes07);
        EXPECT_EQ(minutes("1212.emp"), c.minutes12);
        EXPECT_EQ(hasDos("1212.emp"), c.minutes12 != 0) << "a day that does not move is not written";
    }
}
