// Data Files - Jobs in compatible mode: each DOS file moves by what it now
// holds. A line booked while compatible mode was off stands in none of the
// DOS files: corrected, it goes into the job's detail file and the day file
// as a new line and the employee's minutes file gains its whole minutes;
// deleted, it changes none of them, even where a booking of the files has
// the same values. The minutes file of an employee's day moves by the
// labour lines the day file gains and loses for that employee, so the two
// agree whichever way a line is corrected, moved or deleted. A line moved
// to another day stands once: the day it left drops it from its day file
// and its minutes, and no start brings it back there; no record of the
// minutes file moves, a day new to it is appended. One of two identical bookings
// deleted or moved takes one line with it, the other staying in every
// store; a row of a material booking moved takes its whole booking along.
#include "DosMinutes.h"
#include "LabourFixture.h"

#include "labour/JobLinesView.h"

#include "dos/files/DosFile.h"
#include "dos/files/DosFormat.h"
#include "dos/files/RecordLayouts.h"
#include "dos/load/DosLoader.h"
#include "dos/load/PeriodicLoads.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"
#include "shop/DosWriteContext.h"
#include "shop/jobs/JobArchive.h"
#include "shop/jobs/JobStore.h"
#include "shop/labour/LabourLineStore.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeEntryStore.h"

#include <QDir>

namespace dk::test {

using labour::JobLinesView;
using Mode = viewkit::MaintenanceView::Mode;

class JobLinesMinutesTest : public LabourTest {
protected:
    void SetUp() override
    {
        LabourTest::SetUp();
        compatibleMode();
    }

    QDate today() const { return m_clock.today(); }

    // A booking of the Time Card in compatible mode: it stands in JOB, the
    // job's detail file, the day file and the employee's minutes file.
    void book(const char *empl, const QDate &day, const char *job, const char *code, const char *start, const char *end)
    {
        auto db = open();
        const labour::TimeEntry entry{QString::fromLatin1(empl), day, jobNo(QString::fromLatin1(job)), QString::fromLatin1(code),
                                      QString::fromLatin1(start), QString::fromLatin1(end)};
        const Outcome o = labour::TimeEntryStore(*db, shop::dosContext()).save(entry, m_clock.now());
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
    }

    // The view opened on the job, its number typed into the job box, which
    // has the focus as the view opens.
    JobLinesView *openOn(const char *job)
    {
        JobLinesView *v = openJobLines();
        typeHere(QString::fromLatin1(job));
        press(Qt::Key_Return);
        EXPECT_EQ(v->currentJob(), QStringLiteral("0000") + QString::fromLatin1(job));
        return v;
    }
    // The first line of the job (by the order shown) with this employee,
    // day and start, reached as a user reaches it: Home, then Page Down.
    static bool goTo(JobLinesView *v, const char *empl, const QDate &day, const char *start)
    {
        key(v, Qt::Key_Home);
        for (int n = 0; n < 40; ++n) {
            if (label(v, QStringLiteral("lblEmplID")) == QLatin1String(empl)
                && label(v, QStringLiteral("lblDate")) == day.toString(QStringLiteral("MM/dd/yyyy"))
                && label(v, QStringLiteral("lblStartTime")) == QLatin1String(start))
                return true;
            key(v, Qt::Key_PageDown);
        }
        return false;
    }
    // The open line's end time typed over and the line saved (F10).
    void correctEnd(JobLinesView *v, const char *end)
    {
        key(v, Qt::Key_F2);
        ASSERT_EQ(v->mode(), Mode::Editing);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab);
        typeHere(QString::fromLatin1(end));
        save(v);
    }
    void save(JobLinesView *v)
    {
        key(v, Qt::Key_F10);
        ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    }
    // The line shown deleted (Alt+D), the question answered Yes.
    void deleteShown(JobLinesView *v)
    {
        m_prompter.answer(Prompter::Answer::Yes);
        key(v, Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(m_prompter.asked().size(), 1) << m_prompter.lastMessage().toStdString();
        m_prompter.clear();
    }

    // Every file of the DOS folder and its bytes, one text a file.
    QStringList dosFolder() const
    {
        QStringList files;
        for (const QString &n : QDir(dosDir()).entryList(QDir::Files, QDir::Name))
            files << n + QStringLiteral(": ") + QString::fromLatin1(dosFile(n)).replace(QLatin1String("\r\n"), QLatin1String("|"));
        return files;
    }
    // The job's detail file: the records its header counts, as text.
    QStringList detailLines(const char *job) const
    {
        const QByteArray bytes = dosFile(QStringLiteral("0000") + QString::fromLatin1(job) + QStringLiteral(".dat"));
        const int length = dos::kJobDetailLength;
        const qint64 last = text::leadingNumber(QString::fromLatin1(bytes.left(length)));
        QStringList lines;
        for (qint64 r = 2; r <= last; ++r)
            lines << QString::fromLatin1(bytes.mid((r - 1) * length, length)).trimmed();
        return lines;
    }
    static QString detail(const char *empl, const QDate &day, const char *start, const char *end, const char *elapsed, const char *code)
    {
        return QString::fromLatin1(empl) + QString::fromLatin1(empl) + day.toString(QStringLiteral("MM/dd/yy")) + QString::fromLatin1(start)
               + QString::fromLatin1(end) + QString::fromLatin1(elapsed) + QString::fromLatin1(code);
    }
    // The lines of the day's file (either spelling), each without its line end.
    QStringList dayLines(const QDate &day) const
    {
        const QString name = QStringLiteral("moda") + dos::dayFileSuffix(day);
        QStringList lines;
        for (const QString &n : QDir(dosDir()).entryList(QDir::Files))
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                for (const QByteArray &l : dosFile(n).split('\n'))
                    if (const QString t = QString::fromLatin1(l).trimmed(); !t.isEmpty())
                        lines << t;
        return lines;
    }
    static QString dayLine(const char *empl, const char *start, const char *end, const char *elapsed, const char *job, const char *code)
    {
        return QStringLiteral("%1%1 %2 %3 %4 0000%5 %6").arg(QLatin1String(empl), QLatin1String(start), QLatin1String(end),
                                                           QLatin1String(elapsed), QLatin1String(job), QLatin1String(code));
    }
    // The employee's minutes of the day in the minutes file.
    double fileMinutes(const char *empl, const QDate &day) const
    {
        return minutesFileDays(dosDir()).value(QString::fromLatin1(empl) + QLatin1Char('|') + day.toString(Qt::ISODate));
    }
    // Each employee's day where the minutes file and the day files disagree.
    QStringList minutesAgainstDayFiles() const { return test::minutesAgainstDayFiles(dosDir()); }
    int summaryMinutes(const char *empl, const QDate &day)
    {
        return scalar("SELECT sum(MINUTES) FROM EMPL_SUMMARY WHERE EmplNo = ? AND DATE >= ? AND DATE < ?",
                      {QString::fromLatin1(empl), day, day.addDays(1)})
            .toInt();
    }
    // The job's lines of an employee in JOB: day, start, elapsed and
    // whether each stands in the DOS files.
    QStringList jobLines(const char *job, const char *empl)
    {
        return rows("SELECT SUBSTR(DATE, 1, 10), ELAPSED, CODE, INDOSFILE FROM JOB WHERE JOB = ? AND EMPLID = ? AND COALESCE(ORDERBY, 0) = 0 "
                    "ORDER BY ID",
                    {QStringLiteral("0000") + QString::fromLatin1(job), QString::fromLatin1(empl)});
    }
    // The employee's minutes of the day in MODA, the table the reports read.
    int modaMinutes(const char *empl, const QDate &day)
    {
        int minutes = 0;
        for (const QString &e : rows("SELECT ELAPSED FROM MODA WHERE EMPLID = ? AND DATE >= ? AND DATE < ? AND MATLCODE IS NULL",
                                     {QString::fromLatin1(empl), day, day.addDays(1)}))
            minutes += text::storedMinutes(e).value_or(0);
        return minutes;
    }
    // The employee's day in every store that counts its minutes.
    struct DayMinutes {
        int moda = 0, summary = 0;
        double file = 0;
    };
    DayMinutes minutesOn(const char *empl, const QDate &day)
    {
        return {modaMinutes(empl, day), summaryMinutes(empl, day), fileMinutes(empl, day)};
    }
    // How far each store moved the day since was: "MODA m, EMPL_SUMMARY s,
    // minutes file f".
    std::string movedSince(const DayMinutes &was, const char *empl, const QDate &day)
    {
        const DayMinutes now = minutesOn(empl, day);
        return QStringLiteral("MODA %1, EMPL_SUMMARY %2, minutes file %3")
            .arg(now.moda - was.moda)
            .arg(now.summary - was.summary)
            .arg(now.file - was.file)
            .toStdString();
    }
    static std::string everyStoreBy(int minutes)
    {
        return QStringLiteral("MODA %1, EMPL_SUMMARY %1, minutes file %1").arg(minutes).toStdString();
    }
    // The start of a station: the refresh it runs from the DOS files before
    // the main window shows (the employees and today's job details too).
    void newStart()
    {
        dosimport::DosLoader component;
        component.DosDir = dosDir();
        const dosimport::RefreshRun run = dosimport::runRefreshLoads(component, {dbPath(), dosDir(), today(), true, true}, nullptr);
        ASSERT_TRUE(run.committed) << run.errors.toStdString();
        ASSERT_TRUE(run.held.ok()) << run.held.problems.join(QLatin1Char('\n')).toStdString();
    }
    // The open line's date typed over and the line saved (F10).
    void moveTo(JobLinesView *v, const QDate &day)
    {
        key(v, Qt::Key_F2);
        ASSERT_EQ(v->mode(), Mode::Editing);
        press(Qt::Key_Tab);
        typeHere(day.toString(QStringLiteral("MM/dd/yyyy")));
        save(v);
    }
    // The employee's minutes file, a record a text: "yymmdd minutes".
    QStringList minutesRecords(const char *empl) const
    {
        const QByteArray bytes = dosFile(QString::fromLatin1(empl) + QString::fromLatin1(empl) + QStringLiteral(".emp"));
        QStringList records;
        for (qsizetype at = 0; at < bytes.size(); at += dos::kMinutesLength)
            records << QString::fromLatin1(bytes.mid(at, 6)) + QLatin1Char(' ') + QString::fromLatin1(bytes.mid(at + 6, 8)).trimmed();
        return records;
    }
    static QString minutesRecord(const QDate &day, int minutes)
    {
        return day.toString(QStringLiteral("yyMMdd")) + QLatin1Char(' ') + QString::number(minutes);
    }
    // How often employee 01's booking of 08:00 to 09:30 on job 1007 with
    // operation 01001 stands on the day in each store.
    std::string bookingOn(const QDate &day)
    {
        const QVariantList on{day, day.addDays(1)};
        const int job = scalar("SELECT count(*) FROM JOB WHERE JOB = '00001007' AND EMPLID = '01' AND CODE = '01001' AND ELAPSED = '01:30' "
                               "AND SUBSTR(LOGINTIME, 12, 5) = '08:00' AND DATE >= ? AND DATE < ?",
                               on)
                            .toInt();
        const int moda = scalar("SELECT count(*) FROM MODA WHERE JOB = '00001007' AND EMPLID = '01' AND OPCODE = '01001' AND ELAPSED = '01:30' "
                                "AND SLOGINTIME = '08:00' AND DATE >= ? AND DATE < ?",
                                on)
                             .toInt();
        return QStringLiteral("JOB %1, MODA %2, detail file %3, day file %4")
            .arg(job)
            .arg(moda)
            .arg(detailLines("1007").count(detail("01", day, "08:00", "09:30", "01:30", "01001")))
            .arg(dayLines(day).count(dayLine("01", "08:00", "09:30", "01:30", "1007", "01001")))
            .toStdString();
    }
    // The day of the sample shop's first line of the job.
    QDate firstDay(const char *job)
    {
        return scalar("SELECT DATE FROM JOB WHERE JOB = ? ORDER BY ID LIMIT 1", {QStringLiteral("0000") + QString::fromLatin1(job)}).toDate();
    }
};

// Job 1007 of the sample shop was booked while compatible mode was off:
// employee 02 worked 08:00 to 09:00 and 09:00 to 12:30 on it one day, and
// the DOS files hold neither line.
TEST_F(JobLinesMinutesTest, ALineBookedBeforeCompatibleModeIsWrittenWholeWhenCorrectedAndLeavesTheFilesAloneWhenDeleted)
{
    const QDate day = firstDay("1007");
    ASSERT_TRUE(day.isValid());
    const QString iso = day.toString(Qt::ISODate);
    ASSERT_EQ(jobLines("1007", "02").mid(0, 2), QStringList({iso + "|01:00|02001|0", iso + "|03:30|02002|0"}));
    ASSERT_TRUE(dosFolder().isEmpty());
    const int summary = summaryMinutes("02", day);
    auto *v = openOn("1007");
    ASSERT_TRUE(goTo(v, "02", day, "08:00"));

    // 01:00 corrected to 00:50: each file gains the line as a new 00:50
    // one, the minutes file with it (50, not the difference).
    correctEnd(v, "0850");
    EXPECT_EQ(jobLines("1007", "02").first(), iso + "|00:50|02001|1");
    EXPECT_EQ(detailLines("1007"), QStringList{detail("02", day, "08:00", "08:50", "00:50", "02001")});
    EXPECT_EQ(dayLines(day), QStringList{dayLine("02", "08:00", "08:50", "00:50", "1007", "02001")});
    EXPECT_EQ(fileMinutes("02", day), 50);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
    EXPECT_EQ(summaryMinutes("02", day), summary - 10) << "EMPL_SUMMARY moves by the difference, as it held the hour";

    // The 09:00 line, which the files never held, deleted: no DOS file changes.
    const QStringList files = dosFolder();
    ASSERT_TRUE(goTo(v, "02", day, "09:00"));
    deleteShown(v);
    EXPECT_EQ(jobLines("1007", "02").mid(0, 2), QStringList({iso + "|00:50|02001|1", today().toString(Qt::ISODate) + "|02:00|02002|0"}));
    EXPECT_EQ(dosFolder(), files);
    EXPECT_EQ(summaryMinutes("02", day), summary - 10 - 210);

    // The corrected line, which the files hold now, deleted: it leaves them all.
    ASSERT_TRUE(goTo(v, "02", day, "08:00"));
    deleteShown(v);
    EXPECT_EQ(detailLines("1007"), QStringList());
    EXPECT_EQ(dayLines(day), QStringList());
    EXPECT_EQ(fileMinutes("02", day), 0);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

// Employee 02's 08:00 to 10:00 and employee 06's 10:00 to 11:30 of job 1007
// today were booked before compatible mode; the same two bookings made
// again on the Time Card in compatible mode stand in the DOS files.
TEST_F(JobLinesMinutesTest, ALineTheFilesDoNotHoldIsNeverTakenForTheBookingTheyHoldWithItsValues)
{
    ASSERT_EQ(jobLines("1007", "06"), QStringList{today().toString(Qt::ISODate) + "|01:30|03001|0"});
    book("02", today(), "1007", "02002", "08:00", "10:00");
    book("06", today(), "1007", "03001", "10:00", "11:30");
    const QStringList booked{detail("02", today(), "08:00", "10:00", "02:00", "02002"), detail("06", today(), "10:00", "11:30", "01:30", "03001")};
    ASSERT_EQ(detailLines("1007"), booked);
    const QStringList files = dosFolder();
    auto *v = openOn("1007");

    // The earlier 02 line deleted: the booking of the files stays in all of them.
    ASSERT_TRUE(goTo(v, "02", today(), "08:00"));
    deleteShown(v);
    EXPECT_EQ(jobLines("1007", "02").last(), today().toString(Qt::ISODate) + "|02:00|02002|1") << "the booking stays";
    EXPECT_EQ(dosFolder(), files);

    // The earlier 06 line corrected to end at 11:00: it is added beside the
    // booking, and 06's day gains its hour.
    ASSERT_TRUE(goTo(v, "06", today(), "10:00"));
    correctEnd(v, "1100");
    EXPECT_EQ(detailLines("1007"), booked + QStringList{detail("06", today(), "10:00", "11:00", "01:00", "03001")});
    EXPECT_EQ(dayLines(today()), QStringList({dayLine("02", "08:00", "10:00", "02:00", "1007", "02002"),
                                              dayLine("06", "10:00", "11:30", "01:30", "1007", "03001"),
                                              dayLine("06", "10:00", "11:00", "01:00", "1007", "03001")}));
    EXPECT_EQ(fileMinutes("06", today()), 90 + 60);
    EXPECT_EQ(fileMinutes("02", today()), 120);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

// A line the files hold put on another employee, then on another day, then
// deleted: each employee's day in the minutes file moves by what its day
// file gained and lost. The day the line left drops it from its day file
// and from its minutes, as a delete of the line would.
TEST_F(JobLinesMinutesTest, ALineTheFilesHoldMovesEachDayByWhatItsDayFileGainsAndLoses)
{
    book("05", today(), "1009", "01001", "08:00", "09:30");
    const QDate before = today().addDays(-1);
    auto *v = openOn("1009");
    ASSERT_TRUE(goTo(v, "05", today(), "08:00"));

    key(v, Qt::Key_F2);
    typeHere(QStringLiteral("06"));
    save(v);
    EXPECT_EQ(dayLines(today()), QStringList{dayLine("06", "08:00", "09:30", "01:30", "1009", "01001")});
    EXPECT_EQ(fileMinutes("05", today()), 0);
    EXPECT_EQ(fileMinutes("06", today()), 90);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());

    moveTo(v, before);
    EXPECT_EQ(detailLines("1009"), QStringList{detail("06", before, "08:00", "09:30", "01:30", "01001")});
    EXPECT_EQ(dayLines(today()), QStringList()) << "the day the line left no longer holds it";
    EXPECT_EQ(dayLines(before), QStringList{dayLine("06", "08:00", "09:30", "01:30", "1009", "01001")});
    EXPECT_EQ(fileMinutes("06", today()), 0);
    EXPECT_EQ(fileMinutes("06", before), 90);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());

    // Put on employee 05 and back on today at once: both days move.
    key(v, Qt::Key_F2);
    typeHere(QStringLiteral("05"));
    press(Qt::Key_Tab);
    typeHere(today().toString(QStringLiteral("MM/dd/yyyy")));
    save(v);
    EXPECT_EQ(dayLines(before), QStringList());
    EXPECT_EQ(dayLines(today()), QStringList{dayLine("05", "08:00", "09:30", "01:30", "1009", "01001")});
    EXPECT_EQ(fileMinutes("06", before), 0);
    EXPECT_EQ(fileMinutes("05", today()), 90);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());

    deleteShown(v);
    EXPECT_EQ(detailLines("1009"), QStringList());
    EXPECT_EQ(dayLines(today()), QStringList());
    EXPECT_EQ(fileMinutes("05", today()), 0);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

// Employee 01's 08:00 to 09:30 on job 1007 booked today on the Time Card,
// then given yesterday's date in Data Files - Jobs; then the station starts
// again, and its refresh reads today's day file.
TEST_F(JobLinesMinutesTest, ALineMovedToYesterdayStandsOnceInEveryStoreAfterTheNextStart)
{
    const QDate yesterday = today().addDays(-1);
    book("01", today(), "1007", "01001", "08:00", "09:30");
    const DayMinutes todayWas = minutesOn("01", today()), yesterdayWas = minutesOn("01", yesterday);
    auto *v = openOn("1007");
    ASSERT_TRUE(goTo(v, "01", today(), "08:00"));
    moveTo(v, yesterday);
    newStart();

    const QVariantList booking{QStringLiteral("00001007"), QStringLiteral("01")};
    EXPECT_EQ(rows("SELECT SUBSTR(DATE, 1, 10) FROM JOB WHERE JOB = ? AND EMPLID = ? AND CODE = '01001' AND ELAPSED = '01:30' "
                   "AND SUBSTR(LOGINTIME, 12, 5) = '08:00'",
                   booking),
              QStringList{yesterday.toString(Qt::ISODate)});
    EXPECT_EQ(rows("SELECT SUBSTR(DATE, 1, 10) FROM MODA WHERE JOB = ? AND EMPLID = ? AND OPCODE = '01001' AND ELAPSED = '01:30' "
                   "AND SLOGINTIME = '08:00'",
                   booking),
              QStringList{yesterday.toString(Qt::ISODate)})
        << "no start brings the line back on the day it left";
    EXPECT_EQ(detailLines("1007"), QStringList{detail("01", yesterday, "08:00", "09:30", "01:30", "01001")});
    EXPECT_EQ(dayLines(today()), QStringList());
    EXPECT_EQ(dayLines(yesterday), QStringList{dayLine("01", "08:00", "09:30", "01:30", "1007", "01001")});
    EXPECT_EQ(movedSince(todayWas, "01", today()), everyStoreBy(-90));
    EXPECT_EQ(movedSince(yesterdayWas, "01", yesterday), everyStoreBy(90));
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

// Employee 01 booked 08:00 to 09:30 on job 1007 twice today on the Time
// Card: two identical bookings, each in every store. One of them deleted in
// Data Files - Jobs, then the station starts again: the other stays in
// every store, and each store's minutes of the day fell by one booking.
TEST_F(JobLinesMinutesTest, OneOfTwoIdenticalBookingsDeletedLeavesTheOtherInEveryStore)
{
    book("01", today(), "1007", "01001", "08:00", "09:30");
    book("01", today(), "1007", "01001", "08:00", "09:30");
    ASSERT_EQ(bookingOn(today()), "JOB 2, MODA 2, detail file 2, day file 2");
    const DayMinutes was = minutesOn("01", today());
    auto *v = openOn("1007");
    ASSERT_TRUE(goTo(v, "01", today(), "08:00"));
    deleteShown(v);
    newStart();

    EXPECT_EQ(bookingOn(today()), "JOB 1, MODA 1, detail file 1, day file 1");
    EXPECT_EQ(movedSince(was, "01", today()), everyStoreBy(-90));
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

// The same two identical bookings, one of them given yesterday's date, then
// a new start: each day holds one of them in every store, and each store's
// minutes moved by one booking on each day.
TEST_F(JobLinesMinutesTest, OneOfTwoIdenticalBookingsMovedToYesterdayStandsOnceOnEachDay)
{
    const QDate yesterday = today().addDays(-1);
    book("01", today(), "1007", "01001", "08:00", "09:30");
    book("01", today(), "1007", "01001", "08:00", "09:30");
    const DayMinutes todayWas = minutesOn("01", today()), yesterdayWas = minutesOn("01", yesterday);
    auto *v = openOn("1007");
    ASSERT_TRUE(goTo(v, "01", today(), "08:00"));
    moveTo(v, yesterday);
    newStart();

    EXPECT_EQ(bookingOn(today()), "JOB 1, MODA 1, detail file 1, day file 1");
    EXPECT_EQ(bookingOn(yesterday), "JOB 1, MODA 1, detail file 1, day file 1");
    EXPECT_EQ(movedSince(todayWas, "01", today()), everyStoreBy(-90));
    EXPECT_EQ(movedSince(yesterdayWas, "01", yesterday), everyStoreBy(90));
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

// Employee 02 booked 500 sheets of stock 0012 on job 1007 today on the Time
// Card: one booking in two rows of JOB (the material code, then the
// quantity), one transaction and one day line. Its code row given
// yesterday's date carries the quantity row with it; the quantity then
// corrected to 450 and a new start: the booking stands once, on yesterday,
// in every store. Deleted, it leaves them all.
TEST_F(JobLinesMinutesTest, AMaterialRowMovedToYesterdayTakesItsWholeBookingAlong)
{
    const QDate yesterday = today().addDays(-1);
    {
        auto db = open();
        const Outcome o = labour::MaterialEntryStore(*db, shop::dosContext()).save({"02", jobNo("1007"), "0012", "500"}, m_clock.now());
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
    }
    const QString at = m_clock.now().toString(QStringLiteral("hh:mm"));
    const QByteArray atBytes = at.toLatin1();
    const char *time = atBytes.constData();
    const QString booked = QStringLiteral("0202 %1 %1 00:00 00001007 0012  ").arg(at);
    const auto jobRows = [&] {
        return rows("SELECT SUBSTR(DATE, 1, 10), CODE, ORDERBY FROM JOB WHERE JOB = '00001007' AND EMPLID = '02' AND ORDERBY IN (1, 2) "
                    "AND SUBSTR(LOGINTIME, 12, 5) = ? ORDER BY ID",
                    {at});
    };
    const auto modaRows = [&] {
        return rows("SELECT SUBSTR(DATE, 1, 10), MATLCODE, QTY FROM MODA WHERE JOB = '00001007' AND SLOGINTIME = ? AND MATLCODE IS NOT NULL",
                    {at});
    };
    const auto bookingLines = [&](const QDate &day) { return dayLines(day).filter(booked); };
    const QString t = today().toString(Qt::ISODate), y = yesterday.toString(Qt::ISODate);
    ASSERT_EQ(jobRows(), QStringList({t + "|0012|1", t + "|500|2"}));
    const QStringList detailBefore = detailLines("1007");

    auto *v = openOn("1007");
    ASSERT_TRUE(goTo(v, "02", today(), time));
    ASSERT_EQ(label(v, QStringLiteral("lblOpCode")), "0012");
    moveTo(v, yesterday);
    EXPECT_EQ(jobRows(), QStringList({y + "|0012|1", y + "|500|2"})) << "the quantity row goes with its booking";
    key(v, Qt::Key_PageDown);
    ASSERT_EQ(label(v, QStringLiteral("lblOpCode")), "500");
    EXPECT_EQ(label(v, QStringLiteral("lblDate")), yesterday.toString(QStringLiteral("MM/dd/yyyy")));

    key(v, Qt::Key_F2);
    ASSERT_EQ(v->mode(), Mode::Editing);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    typeHere(QStringLiteral("450"));
    save(v);
    newStart();

    EXPECT_EQ(jobRows(), QStringList({y + "|0012|1", y + "|450|2"}));
    EXPECT_EQ(modaRows(), QStringList{y + "|0012|450"}) << "no start brings the booking back on the day it left";
    EXPECT_EQ(detailLines("1007").mid(detailBefore.size() - 2),
              QStringList({detail("02", yesterday, time, time, "00:00", "0012"), detail("02", yesterday, time, time, "00:00", "450")}));
    EXPECT_EQ(bookingLines(today()), QStringList());
    EXPECT_EQ(bookingLines(yesterday), QStringList{booked + "450"});

    deleteShown(v);
    newStart();
    EXPECT_EQ(jobRows(), QStringList());
    EXPECT_EQ(modaRows(), QStringList());
    EXPECT_EQ(detailLines("1007"), detailBefore.mid(0, detailBefore.size() - 2));
    EXPECT_EQ(bookingLines(today()), QStringList());
    EXPECT_EQ(bookingLines(yesterday), QStringList());
}

// Employee 01's minutes file holds the day before yesterday and today. A
// line of today moved to yesterday, between the two, and then a line of
// today booked: yesterday is appended, today moves where it stands, and no
// record moves (the DOS version writes a record where it found it).
TEST_F(JobLinesMinutesTest, ALineMovedBeforeTheMinutesFilesLastDayMovesNoRecord)
{
    const QDate yesterday = today().addDays(-1), earlier = today().addDays(-2);
    book("01", earlier, "1007", "01001", "08:00", "09:00");
    book("01", today(), "1007", "01001", "08:00", "09:30");
    book("01", today(), "1007", "01001", "10:00", "11:00");
    ASSERT_EQ(minutesRecords("01"), QStringList({minutesRecord(earlier, 60), minutesRecord(today(), 150)}));
    const DayMinutes todayWas = minutesOn("01", today()), yesterdayWas = minutesOn("01", yesterday);
    auto *v = openOn("1007");
    ASSERT_TRUE(goTo(v, "01", today(), "08:00"));
    moveTo(v, yesterday);
    EXPECT_EQ(minutesRecords("01"), QStringList({minutesRecord(earlier, 60), minutesRecord(today(), 60), minutesRecord(yesterday, 90)}));

    key(v, Qt::Key_Insert);
    ASSERT_EQ(v->mode(), Mode::Adding);
    fillJobLine(QStringLiteral("01"), QStringLiteral("01001"), QStringLiteral("1300"), QStringLiteral("1400"));
    save(v);
    EXPECT_EQ(minutesRecords("01"), QStringList({minutesRecord(earlier, 60), minutesRecord(today(), 120), minutesRecord(yesterday, 90)}));
    EXPECT_EQ(movedSince(todayWas, "01", today()), everyStoreBy(-90 + 60));
    EXPECT_EQ(movedSince(yesterdayWas, "01", yesterday), everyStoreBy(90));
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

// Station A opens employee 05's line of job 1004 and types a new end time;
// meanwhile station B changes the same line (or deletes it), every store
// agreeing with B. A's save (F10) writes from the line as A read it, so it
// is refused in words that say so and writes nothing: every store stays as
// B left it. A chooses to see the line as it stands now (the entry dropped)
// or to stay in the entry.
TEST_F(JobLinesMinutesTest, ASaveOverALineAnotherStationChangedMeanwhileIsRefusedAndWritesNothing)
{
    const struct {
        const char *what;
        const char *start;
        bool deleted;
        Prompter::Answer answer;
    } cases[] = {
        {"changed, the line seen as it stands", "08:00", false, Prompter::Answer::Yes},
        {"changed, the entry kept", "11:00", false, Prompter::Answer::No},
        {"deleted, the entry dropped", "14:00", true, Prompter::Answer::Yes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString start = QString::fromLatin1(c.start);
        const QString end = QTime::fromString(start, QStringLiteral("hh:mm")).addSecs(3600).toString(QStringLiteral("hh:mm"));
        book("05", today(), "1004", "01001", c.start, end.toLatin1().constData());
        auto *v = openOn("1004");
        ASSERT_TRUE(goTo(v, "05", today(), c.start));
        key(v, Qt::Key_F2);
        ASSERT_EQ(v->mode(), Mode::Editing);
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Tab);
        const QString typed = QTime::fromString(start, QStringLiteral("hh:mm")).addSecs(7200).toString(QStringLiteral("hhmm"));
        typeHere(typed);

        // Station B, on its own connection, saves its change by the store's one road.
        {
            auto db = open();
            labour::LabourLineStore store(*db);
            const auto id = db->scalar(QStringLiteral("SELECT ID FROM JOB WHERE JOB = '00001004' AND EMPLID = '05' AND DATE >= ? "
                                                      "AND SUBSTR(LOGINTIME, 12, 5) = ?"),
                                       {today(), start});
            const labour::LabourLine was = *store.line(id.toLongLong());
            labour::LabourLine changed = was;
            changed.values.end = QTime::fromString(start, QStringLiteral("hh:mm")).addSecs(5400).toString(QStringLiteral("hh:mm"));
            changed.values.elapsed = QStringLiteral("01:30");
            changed.values.code = QStringLiteral("01002");
            const Outcome o = c.deleted ? store.remove(was.id, shop::dosContext())
                                        : store.save(jobNo(QStringLiteral("1004")), changed, was, shop::dosContext());
            ASSERT_TRUE(o.ok()) << o.message().toStdString();
        }
        ASSERT_EQ(minutesAgainstDayFiles(), QStringList());
        const QStringList lines = rows("SELECT * FROM JOB ORDER BY ID"), moda = rows("SELECT * FROM MODA ORDER BY ID"),
                          summary = rows("SELECT * FROM EMPL_SUMMARY ORDER BY rowid"), files = dosFolder();

        m_prompter.answer(c.answer);
        key(v, Qt::Key_F10);
        ASSERT_EQ(m_prompter.asked().size(), 1);
        const auto &asked = m_prompter.asked().first();
        EXPECT_EQ(asked.title, "Record Changed");
        EXPECT_TRUE(asked.text.startsWith(c.deleted ? "This line was removed by another station, or by the DOS version through the refresh"
                                                    : "This line was changed by another station, or by the DOS version through the refresh"))
            << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(c.deleted ? "Choose Yes to drop your changes and see the lines as they stand now"
                                                  : "Choose Yes to drop your changes and see the line as it stands now"))
            << asked.text.toStdString();
        EXPECT_EQ(asked.helpAnchor, "record-changed");
        EXPECT_EQ(rows("SELECT * FROM JOB ORDER BY ID"), lines);
        EXPECT_EQ(rows("SELECT * FROM MODA ORDER BY ID"), moda);
        EXPECT_EQ(rows("SELECT * FROM EMPL_SUMMARY ORDER BY rowid"), summary);
        EXPECT_EQ(dosFolder(), files);
        if (c.answer == Prompter::Answer::Yes) {
            EXPECT_EQ(v->mode(), Mode::Browse);
            if (!c.deleted)
                EXPECT_EQ(label(v, QStringLiteral("lblOpCode")), "01002") << "the line as B left it is shown";
        } else {
            EXPECT_EQ(v->mode(), Mode::Editing) << "the entry stays as typed";
            EXPECT_EQ(QApplication::focusWidget()->property("text").toString().remove(QLatin1Char(':')), typed);
            m_prompter.clear();
            key(v, Qt::Key_Escape);
            EXPECT_EQ(v->mode(), Mode::Browse);
            EXPECT_EQ(rows("SELECT * FROM JOB ORDER BY ID"), lines);
        }
        m_prompter.clear();
        closeWindows();
    }
}

// Station A shows a line; station B changes it (08:00 to 09:00 becomes
// 08:00 to 09:20) or deletes it; A deletes the line as it showed it. In
// either mode a save of that line from A would be refused, so the delete
// is too: nothing is removed from any store, A is told in "Record Changed"
// (F1 there opens the help that explains it, as F1 on the delete question
// opens the part on deleting), and A then sees the line as it stands.
TEST_F(JobLinesMinutesTest, ADeleteOfALineAnotherStationChangedMeanwhileIsRefusedAndRemovesNothing)
{
    const struct {
        bool compatible;
        bool deleted;
        const char *start;
        const char *said;
    } cases[] = {
        {true, false, "08:00", "This line was changed by another station, or by the DOS version through the refresh, after it was "
                               "shown, so it was not deleted. It now reads: employee 05, %1, 08:00 to 09:20 (01:20), 01001."},
        {false, false, "10:00", "Another station changed this line after it was shown, so it was not deleted. It now reads: "
                                "employee 05, %1, 10:00 to 11:20 (01:20), 01001."},
        {true, true, "12:00", "This line was removed by another station, or by the DOS version through the refresh, after it was "
                              "shown, so it was not deleted."},
        {false, true, "14:00", "Another station removed this line after it was shown, so it was not deleted."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.compatible ? "compatible, " : "stand-alone, ") + (c.deleted ? "deleted" : "changed"));
        state().mode = c.compatible ? 1 : 0;
        const QTime start = QTime::fromString(QString::fromLatin1(c.start), QStringLiteral("hh:mm"));
        book("05", today(), "1004", "01001", c.start, start.addSecs(3600).toString(QStringLiteral("hh:mm")).toLatin1().constData());
        auto *v = openOn("1004");
        ASSERT_TRUE(goTo(v, "05", today(), c.start));
        {
            auto db = open();
            labour::LabourLineStore store(*db);
            const auto id = db->scalar(QStringLiteral("SELECT max(ID) FROM JOB WHERE JOB = '00001004' AND EMPLID = '05'"));
            const labour::LabourLine was = *store.line(id.toLongLong());
            labour::LabourLine changed = was;
            changed.values.end = start.addSecs(80 * 60).toString(QStringLiteral("hh:mm"));
            changed.values.elapsed = QStringLiteral("01:20");
            const Outcome o = c.deleted ? store.remove(was.id, shop::dosContext())
                                        : store.save(jobNo(QStringLiteral("1004")), changed, was, shop::dosContext());
            ASSERT_TRUE(o.ok()) << o.message().toStdString();
        }
        const QStringList lines = rows("SELECT * FROM JOB ORDER BY ID"), moda = rows("SELECT * FROM MODA ORDER BY ID"),
                          summary = rows("SELECT * FROM EMPL_SUMMARY ORDER BY rowid"), files = dosFolder();

        m_prompter.answer(Prompter::Answer::Yes);
        key(v, Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(m_prompter.asked().size(), 2) << m_prompter.lastMessage().toStdString();
        const auto &told = m_prompter.asked().last();
        EXPECT_EQ(told.title, "Record Changed");
        EXPECT_EQ(told.helpAnchor, "record-changed");
        const QString said = c.deleted ? QString::fromLatin1(c.said)
                                       : QString::fromLatin1(c.said).arg(today().toString(QStringLiteral("MM/dd/yyyy")));
        EXPECT_TRUE(told.text.startsWith(said)) << told.text.toStdString();
        // What is shown now, said once.
        EXPECT_TRUE(told.text.endsWith(c.deleted ? "\n\nYou see the lines as they stand now (the one nearest to it is shown)."
                                                 : "\n\nYou see the line as it stands now."))
            << told.text.toStdString();
        EXPECT_EQ(m_prompter.asked().first().helpAnchor, "delete-record") << "F1 on the delete question";
        EXPECT_EQ(rows("SELECT * FROM JOB ORDER BY ID"), lines);
        EXPECT_EQ(rows("SELECT * FROM MODA ORDER BY ID"), moda);
        EXPECT_EQ(rows("SELECT * FROM EMPL_SUMMARY ORDER BY rowid"), summary);
        EXPECT_EQ(dosFolder(), files);
        if (!c.deleted) {
            EXPECT_EQ(label(v, QStringLiteral("lblEndTime")), start.addSecs(80 * 60).toString(QStringLiteral("hh:mm")))
                << "the line as it stands";
        }
        m_prompter.clear();
        closeWindows();
    }
}

// Stand-alone: station B changes the line A is editing; A's save is
// refused and A keeps the entry (No). Leaving the entry then (Esc) shows
// the line as B left it, not the copy A began from, after a move away and
// back too; and the next edit of it saves.
TEST_F(JobLinesMinutesTest, LeavingTheEntryAfterARefusedSaveShowsTheLineAsItStands)
{
    state().mode = 0;
    book("05", today(), "1004", "01001", "08:00", "09:00");
    book("05", today(), "1004", "01001", "10:00", "11:00");
    auto *v = openOn("1004");
    ASSERT_TRUE(goTo(v, "05", today(), "08:00"));
    key(v, Qt::Key_F2);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab);
    typeHere(QStringLiteral("0930"));
    {
        auto db = open();
        labour::LabourLineStore store(*db);
        const auto id = db->scalar(QStringLiteral("SELECT ID FROM JOB WHERE JOB = '00001004' AND EMPLID = '05' AND DATE >= ? "
                                                  "AND SUBSTR(LOGINTIME, 12, 5) = '08:00'"),
                                   {today()});
        const labour::LabourLine was = *store.line(id.toLongLong());
        labour::LabourLine changed = was;
        changed.values.end = QStringLiteral("09:15");
        changed.values.elapsed = QStringLiteral("01:15");
        ASSERT_TRUE(store.save(jobNo(QStringLiteral("1004")), changed, was, shop::dosContext()).ok());
    }
    m_prompter.answer(Prompter::Answer::No);
    key(v, Qt::Key_F10);
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().contains("Choose Yes to drop your changes and see the line as it stands now"))
        << m_prompter.lastMessage().toStdString();
    ASSERT_EQ(v->mode(), Mode::Editing);
    m_prompter.clear();
    key(v, Qt::Key_Escape);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(label(v, QStringLiteral("lblEndTime")), "09:15") << "the line as it stands";
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageUp);
    EXPECT_EQ(label(v, QStringLiteral("lblEndTime")), "09:15");
    correctEnd(v, "0945");
    EXPECT_EQ(rows("SELECT ELAPSED FROM JOB WHERE JOB = '00001004' AND EMPLID = '05' AND DATE >= ? ORDER BY ID", {today()}),
              (QStringList{"01:45", "01:00"}));
}

// A new line typed on a job the view showed on file, which another station
// deletes or archives before it is saved: the save is refused in Order
// Entry's words, and no line of the job stands anywhere.
TEST_F(JobLinesMinutesTest, ANewLineOnAJobAnotherStationDeletedMeanwhileIsRefused)
{
    auto *v = openOn("1008");
    key(v, Qt::Key_Insert);
    fillJobLine(QStringLiteral("05"), QStringLiteral("01001"), QStringLiteral("0800"), QStringLiteral("0945"));
    {
        auto db = open();
        ASSERT_TRUE(jobs::JobStore(*db, state().breakJob()).deleteJob(jobNo(QStringLiteral("1008")), shop::dosContext()).ok());
    }
    const QString tables = counts();
    const QStringList files = dosFolder();
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job 00001008 is no longer on file: another station has deleted or archived it."});
    EXPECT_NE(v->mode(), Mode::Browse) << "the entry stays on screen";
    EXPECT_EQ(counts(), tables);
    EXPECT_EQ(dosFolder(), files);
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = '00001008'").toInt(), 0);
}

// A job shows its first line; a new line is typed on it, and another
// station deletes or archives the job (lines and all) before the save,
// which is refused. Leaving the entry then, by Esc or by the Cancel button,
// in either mode, shows the job's lines as they stand: none, and the job
// not on file; never the line the view read before.
TEST_F(JobLinesMinutesTest, LeavingARefusedNewLineShowsTheLinesAsTheyStand)
{
    const struct {
        const char *name;
        const char *job;
        const char *start, *end; // its first line
        bool compatible;
        bool archived;
        bool byButton;
    } cases[] = {
        {"compatible, deleted, Esc", "1010", "08:00", "12:00", true, false, false},
        {"stand-alone, archived, Esc", "1008", "08:00", "09:30", false, true, false},
        {"stand-alone, deleted, Cancel", "1005", "08:00", "09:30", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state().mode = c.compatible ? 1 : 0;
        const QString job = QString::fromLatin1(c.job);
        auto *v = openOn(c.job);
        ASSERT_EQ(label(v, QStringLiteral("lblStartTime")), QString::fromLatin1(c.start));
        ASSERT_EQ(label(v, QStringLiteral("lblEndTime")), QString::fromLatin1(c.end));
        key(v, Qt::Key_Insert);
        fillJobLine(QStringLiteral("05"), QStringLiteral("01001"), QStringLiteral("1300"), QStringLiteral("1345"));
        {
            auto db = open();
            if (c.archived) {
                jobs::JobArchive a(*db);
                ASSERT_TRUE(a.prepare().ok());
                const Outcome o = a.archive({jobNo(job)}, shop::dosContext()).outcome;
                ASSERT_TRUE(o.ok()) << o.message().toStdString();
            } else {
                ASSERT_TRUE(jobs::JobStore(*db, state().breakJob()).deleteJob(jobNo(job), shop::dosContext()).ok());
            }
        }
        ASSERT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = ?", {jobNo(job).text()}).toInt(), 0);
        const QString tables = counts();
        const QStringList files = dosFolder();
        key(v, Qt::Key_F10);
        EXPECT_EQ(m_prompter.messages(),
                  QStringList{QStringLiteral("Job 0000%1 is no longer on file: another station has deleted or archived it.").arg(job)});
        ASSERT_NE(v->mode(), Mode::Browse);
        m_prompter.clear();

        if (c.byButton)
            click(v, QStringLiteral("btnAction1"));
        else
            press(Qt::Key_Escape);
        EXPECT_EQ(v->mode(), Mode::Browse);
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
        for (const char *shown : {"lblEmplID", "lblStartTime", "lblEndTime", "lblElapsed"})
            EXPECT_EQ(label(v, QString::fromLatin1(shown)).toStdString(), "") << shown << ": no line of the job stands";
        EXPECT_EQ(label(v, QStringLiteral("lblNote")).toStdString(), QStringLiteral("Job 0000%1 is not on file").arg(job).toStdString());
        EXPECT_EQ(counts(), tables);
        EXPECT_EQ(dosFolder(), files);
        closeWindows();
    }
}

// Another program holds the day file of the day the line leaves, or of the
// day it goes to: the move is refused in words that name the file, and
// every store is as it was.
TEST_F(JobLinesMinutesTest, AMoveThatADayFileRefusesLeavesEveryStoreAsItWas)
{
    const QDate yesterday = today().addDays(-1);
    book("01", today(), "1007", "01001", "08:00", "09:30");
    book("02", yesterday, "1007", "02001", "13:00", "14:00");
    // The rows the save would change: the job's lines and transactions, and
    // the two employees' days.
    const auto stored = [&] {
        return rows("SELECT * FROM JOB WHERE JOB = '00001007' ORDER BY ID") + rows("SELECT * FROM MODA WHERE JOB = '00001007' ORDER BY ID")
               + rows("SELECT * FROM EMPL_SUMMARY WHERE EmplNo IN ('01', '02') ORDER BY EmplNo, DATE");
    };
    const QString tables = counts();
    const QStringList was = stored();
    const QStringList files = dosFolder();
    for (const QDate &held : {today(), yesterday}) {
        const QString name = QStringLiteral("moda") + dos::dayFileSuffix(held);
        SCOPED_TRACE(name.toStdString());
        auto *v = openOn("1007");
        ASSERT_TRUE(goTo(v, "01", today(), "08:00"));
        key(v, Qt::Key_F2);
        press(Qt::Key_Tab);
        typeHere(yesterday.toString(QStringLiteral("MM/dd/yyyy")));
        {
            dos::DosFile theirs(dosDir() + name);
            const dos::DosFile::Lock lock = theirs.lockWhole();
            dos::setLockWaitMs(50);
            key(v, Qt::Key_F10);
            dos::setLockWaitMs(3000);
        }
        EXPECT_NE(v->mode(), Mode::Browse) << "the line stays on screen";
        EXPECT_TRUE(m_prompter.lastMessage().contains(name) && m_prompter.lastMessage().contains("locked"))
            << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(counts(), tables);
        EXPECT_EQ(stored(), was);
        EXPECT_EQ(dosFolder(), files);
        m_prompter.clear();
        key(v, Qt::Key_Escape);
        m_prompter.clear();
        closeWindows();
    }
}

} // namespace dk::test
