// Data Files - Jobs in compatible mode: each DOS file moves by what it now
// holds. The minutes file of an employee's day moves by the labour lines
// the day file gains and loses for that employee, so the two agree
// whichever way a line is corrected, moved or deleted.
#include "LabourFixture.h"

#include "labour/JobLinesView.h"

#include "dos/files/DosFormat.h"
#include "dos/files/EmplMinutesFile.h"
#include "dos/files/RecordLayouts.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"
#include "shop/DosWriteContext.h"
#include "shop/labour/TimeEntryStore.h"

#include <QDir>
#include <QMap>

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
        return minutesFiles().value(QString::fromLatin1(empl) + QLatin1Char(' ') + dos::ymdText(day));
    }
    // Every employee's day in the minutes files ("02 261214") and its minutes.
    QMap<QString, double> minutesFiles() const
    {
        QMap<QString, double> days;
        for (const QString &n : QDir(dosDir()).entryList({QStringLiteral("*.emp")}, QDir::Files)) {
            const QByteArray bytes = dosFile(n);
            for (qsizetype at = 0; at + dos::kMinutesLength <= bytes.size(); at += dos::kMinutesLength) {
                const QByteArray rec = bytes.mid(at, dos::kMinutesLength);
                days[n.mid(2, n.size() - 6) + QLatin1Char(' ') + QString::fromLatin1(rec.left(6))] += dos::minutesIn(rec);
            }
        }
        return days;
    }
    // Each employee's day where the minutes file and the labour lines of
    // the day files disagree: "02 261214: minutes file -10, day file 50".
    QStringList minutesAgainstDayFiles() const
    {
        QMap<QString, double> dayFiles;
        for (const QString &n : QDir(dosDir()).entryList({QStringLiteral("moda*")}, QDir::Files)) {
            const QDate day(2000 + n.mid(9, 2).toInt(), n.mid(4, 2).toInt(), n.mid(6, 2).toInt());
            for (const QByteArray &l : dosFile(n).split('\n')) {
                if (l.size() < dos::dayLine::textLength || !dos::fieldText(l, dos::dayLine::Qty).trimmed().isEmpty())
                    continue; // a material line books no minutes
                dayFiles[dos::fieldText(l, dos::dayLine::EmplId) + QLatin1Char(' ') + dos::ymdText(day)] +=
                    text::storedMinutes(dos::fieldText(l, dos::dayLine::Elapsed)).value_or(0);
            }
        }
        const QMap<QString, double> files = minutesFiles();
        QStringList days = dayFiles.keys() + files.keys();
        days.removeDuplicates();
        days.sort();
        QStringList differ;
        for (const QString &d : days)
            if (files.value(d) != dayFiles.value(d))
                differ << QStringLiteral("%1: minutes file %2, day file %3").arg(d).arg(files.value(d)).arg(dayFiles.value(d));
        return differ;
    }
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
