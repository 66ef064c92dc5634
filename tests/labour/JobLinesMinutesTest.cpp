// Data Files - Jobs in compatible mode: each DOS file moves by what it now
// holds. A line booked while compatible mode was off stands in none of the
// DOS files: corrected, it goes into the job's detail file and the day file
// as a new line and the employee's minutes file gains its whole minutes;
// deleted, it changes none of them, even where a booking of the files has
// the same values. The minutes file of an employee's day moves by the
// labour lines the day file gains and loses for that employee, so the two
// agree whichever way a line is corrected, moved or deleted.
#include "DosMinutes.h"
#include "LabourFixture.h"

#include "labour/JobLinesView.h"

#include "dos/files/DosFormat.h"
#include "dos/files/RecordLayouts.h"
#include "platform/text/Numbers.h"
#include "shop/DosWriteContext.h"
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
// file gained and lost. The day file of the day the line left keeps it, as
// the DOS version's editor leaves it, and so does that day's minutes.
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

    key(v, Qt::Key_F2);
    press(Qt::Key_Tab);
    typeHere(before.toString(QStringLiteral("MM/dd/yyyy")));
    save(v);
    EXPECT_EQ(detailLines("1009"), QStringList{detail("06", before, "08:00", "09:30", "01:30", "01001")});
    EXPECT_EQ(dayLines(today()), QStringList{dayLine("06", "08:00", "09:30", "01:30", "1009", "01001")});
    EXPECT_EQ(dayLines(before), QStringList{dayLine("06", "08:00", "09:30", "01:30", "1009", "01001")});
    EXPECT_EQ(fileMinutes("06", today()), 90);
    EXPECT_EQ(fileMinutes("06", before), 90);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());

    deleteShown(v);
    EXPECT_EQ(detailLines("1009"), QStringList());
    EXPECT_EQ(dayLines(before), QStringList());
    EXPECT_EQ(fileMinutes("06", before), 0);
    EXPECT_EQ(fileMinutes("06", today()), 90);
    EXPECT_EQ(minutesAgainstDayFiles(), QStringList());
}

} // namespace dk::test
