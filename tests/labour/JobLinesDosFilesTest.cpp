// Data Files - Jobs in compatible mode, on the DOS files a Time Card booking
// made: a line added, corrected and deleted there stands in the database
// and in the DOS files as a booking does. The line is marked as standing in
// the job's detail file once it is written there, so that a refresh deletes
// it when the DOS version drops it; the employee's minutes file moves by
// the minutes EMPL_SUMMARY moves.
#include "LabourFixture.h"

#include "labour/JobLinesView.h"

#include "dos/files/DosFiles.h"
#include "dos/files/DosFormat.h"
#include "dos/files/EmplMinutesFile.h"
#include "dos/files/RecordLayouts.h"
#include "dos/load/DosLoader.h"
#include "dos/load/PeriodicLoads.h"
#include "platform/text/Numbers.h"
#include "shop/DosWriteContext.h"
#include "shop/labour/TimeEntryStore.h"

#include <QDir>

namespace dk::test {

using labour::JobLinesView;
using Mode = viewkit::MaintenanceView::Mode;

namespace {
const QString kJob = QStringLiteral("00001009");
} // namespace

class JobLinesDosFilesTest : public LabourTest {
protected:
    void SetUp() override
    {
        LabourTest::SetUp();
        compatibleMode();
        // Employee 05's half hour on job 1009 booked on the Time Card: the
        // job's detail file, the day file and 05's minutes file.
        auto db = open();
        const labour::TimeEntry booking{QStringLiteral("05"), today(), jobNo(kJob), QStringLiteral("02002"),
                                        QStringLiteral("07:00"), QStringLiteral("07:30")};
        const Outcome o = labour::TimeEntryStore(*db, shop::dosContext()).save(booking, m_clock.now());
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
        ASSERT_EQ(detailLines(), QStringList{line("05", "07:00", "07:30", "00:30", "02002")});
        ASSERT_EQ(fileMinutes("05"), 30);
        for (const char *empl : {"05", "06"})
            m_minutesBefore[QString::fromLatin1(empl)] = {summaryMinutes(empl), fileMinutes(empl)};
    }

    QDate today() const { return m_clock.today(); }

    // The view opened on job 1009, chosen by its number typed into the job
    // box, which has the focus as the view opens.
    JobLinesView *openView()
    {
        JobLinesView *v = openJobLines();
        typeHere(QStringLiteral("1009"));
        press(Qt::Key_Return);
        EXPECT_EQ(v->currentJob(), kJob);
        return v;
    }

    // A record of the detail file as the DOS version reads it.
    QString line(const char *empl, const char *start, const char *end, const char *elapsed, const char *code) const
    {
        return QString::fromLatin1(empl) + QString::fromLatin1(empl) + today().toString(QStringLiteral("MM/dd/yy"))
               + QString::fromLatin1(start) + QString::fromLatin1(end) + QString::fromLatin1(elapsed) + QString::fromLatin1(code);
    }
    // The records of the job's detail file that its header counts, blank
    // ones left out.
    QStringList detailLines() const
    {
        const QByteArray bytes = dosFile(kJob + QStringLiteral(".dat"));
        const int length = dos::kJobDetailLength;
        const qint64 last = text::leadingNumber(QString::fromLatin1(bytes.left(length)));
        QStringList lines;
        for (qint64 r = 2; r <= last; ++r)
            if (const QString rec = QString::fromLatin1(bytes.mid((r - 1) * length, length)).trimmed(); !rec.isEmpty())
                lines << rec;
        return lines;
    }
    // The employee's minutes of the day, in EMPL_SUMMARY and in the record
    // of the day in the employee's minutes file.
    int summaryMinutes(const char *empl)
    {
        return scalar("SELECT sum(MINUTES) FROM EMPL_SUMMARY WHERE EmplNo = ? AND DATE >= ? AND DATE < ?",
                      {QString::fromLatin1(empl), today(), today().addDays(1)})
            .toInt();
    }
    double fileMinutes(const char *empl) const
    {
        const QByteArray bytes = dosFile(QString::fromLatin1(empl) + QString::fromLatin1(empl) + QStringLiteral(".emp"));
        const double day = text::leadingNumber(dos::ymdText(today()));
        double minutes = 0;
        for (qsizetype at = 0; at + dos::kMinutesLength <= bytes.size(); at += dos::kMinutesLength)
            if (const QByteArray rec = bytes.mid(at, dos::kMinutesLength); dos::dayOfMinutes(rec) == day)
                minutes += dos::minutesIn(rec);
        return minutes;
    }
    // How far the employee's day has moved since the booking, in
    // EMPL_SUMMARY and in the minutes file.
    std::string moved(const char *empl)
    {
        const auto [summary, file] = m_minutesBefore.value(QString::fromLatin1(empl));
        return QStringLiteral("EMPL_SUMMARY %1, minutes file %2").arg(summaryMinutes(empl) - summary).arg(fileMinutes(empl) - file).toStdString();
    }
    static std::string by(int minutes) { return QStringLiteral("EMPL_SUMMARY %1, minutes file %1").arg(minutes).toStdString(); }
    // The job's lines in JOB that are not the booking's: code, times and
    // whether each stands in the detail file.
    QStringList editorLines()
    {
        return rows("SELECT EMPLID, CODE, ELAPSED, INDOSFILE FROM JOB WHERE JOB = ? AND CODE <> '02002' ORDER BY ID", {kJob});
    }

    QHash<QString, std::pair<int, double>> m_minutesBefore;
};

TEST_F(JobLinesDosFilesTest, ALineAddedCorrectedAndDeletedMovesBothStoresAsABookingDoes)
{
    auto *v = openView();
    const QString booking = line("05", "07:00", "07:30", "00:30", "02002");

    // Added: 08:00 to 09:45 for employee 05, the day's date kept.
    key(v, Qt::Key_Insert);
    ASSERT_EQ(v->mode(), Mode::Adding);
    fillJobLine(QStringLiteral("05"), QStringLiteral("01001"), QStringLiteral("0800"), QStringLiteral("0945"));
    key(v, Qt::Key_F10);
    ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(editorLines(), QStringList{"05|01001|01:45|1"});
    EXPECT_EQ(detailLines(), QStringList({booking, line("05", "08:00", "09:45", "01:45", "01001")}));
    EXPECT_EQ(moved("05"), by(105));

    // Corrected: the end at 10:15.
    key(v, Qt::Key_F2);
    ASSERT_EQ(v->mode(), Mode::Editing);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab);
    typeHere(QStringLiteral("1015"));
    key(v, Qt::Key_F10);
    ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(editorLines(), QStringList{"05|01001|02:15|1"});
    EXPECT_EQ(detailLines(), QStringList({booking, line("05", "08:00", "10:15", "02:15", "01001")}));
    EXPECT_EQ(moved("05"), by(135));

    // Put on employee 06: the minutes leave 05's day for 06's, in both stores.
    key(v, Qt::Key_F2);
    typeHere(QStringLiteral("06"));
    key(v, Qt::Key_F10);
    ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(editorLines(), QStringList{"06|01001|02:15|1"});
    EXPECT_EQ(detailLines(), QStringList({booking, line("06", "08:00", "10:15", "02:15", "01001")}));
    EXPECT_EQ(moved("05"), by(0));
    EXPECT_EQ(moved("06"), by(135));

    // Deleted: the line leaves JOB and the detail file, its minutes both stores.
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(m_prompter.asked().size(), 1) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(editorLines(), QStringList());
    EXPECT_EQ(detailLines(), QStringList{booking});
    EXPECT_EQ(moved("06"), by(0));
    EXPECT_EQ(moved("05"), by(0));
}

TEST_F(JobLinesDosFilesTest, ALineTheDosVersionDropsFromTheDetailFileGoesAtTheRefresh)
{
    auto *v = openView();
    key(v, Qt::Key_Insert);
    fillJobLine(QStringLiteral("05"), QStringLiteral("01001"), QStringLiteral("1100"), QStringLiteral("1200"));
    key(v, Qt::Key_F10);
    ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(editorLines(), QStringList{"05|01001|01:00|1"}) << "the line stands in the detail file";

    // The DOS version deletes the line from the job's detail file.
    const dos::JobLineValues dropped{QStringLiteral("05"), today(), QStringLiteral("11:00"), QStringLiteral("12:00"),
                                     QStringLiteral("01:00"), QStringLiteral("01001")};
    const Outcome o = dos::deleteDOSJobLine(shop::dosContext(), dos::JobLine{kJob, {}, dropped});
    ASSERT_TRUE(o.ok()) << o.message().toStdString();
    ASSERT_EQ(detailLines(), QStringList{line("05", "07:00", "07:30", "00:30", "02002")});

    const dosimport::RefreshRun run = dosimport::runPeriodicLoads(dbPath(), dosDir(), today(), true);
    ASSERT_TRUE(run.committed) << run.errors.toStdString();
    EXPECT_EQ(editorLines(), QStringList()) << "the line the detail file held and dropped is gone";
    EXPECT_EQ(rows("SELECT EMPLID, CODE, ELAPSED FROM JOB WHERE JOB = ?", {kJob}), QStringList{"05|02002|00:30"})
        << "the booking the file still holds stays";
}


// The Empl ID of a line takes the employee's key in its one form, as the
// employees are kept: "5", " 5", "5 " and "05" book the line to employee 05
// in JOB, MODA and EMPL_SUMMARY, the job's detail file, the day file and
// 05's minutes file, and the next start finds it once in each. Any other
// text, and an employee not on file, is refused in words, every store as it
// was, no file made under another name; so is a line put on "+5".
TEST_F(JobLinesDosFilesTest, EmplIdTakesTheEmployeesKeyInItsOneFormInEveryStore)
{
    const QString booking = line("05", "07:00", "07:30", "00:30", "02002");
    const QStringList files = QDir(dosDir()).entryList(QDir::Files);
    const QString formWords = QStringLiteral("Empl ID takes digits only, up to 2 (5 is saved as 05).");
    const struct {
        QString typed;
        QString says; // "" when the line is booked to 05
    } cases[] = {
        {"5", ""},          {" 5", ""},          {"5 ", ""},         {"05", ""},
        {"+5", formWords},  {"-5", formWords},   {"5.", formWords},  {".5", formWords},
        {"5.0", formWords}, {"1e1", formWords},  {QString(QChar(0x0665)), formWords},
        {"5a", formWords},  {"123", formWords},  {"07", "Employee 07 is not on file."},
        {"", "Empl ID must not be blank."},
    };
    auto *v = openView();
    for (const auto &c : cases) {
        SCOPED_TRACE(("\"" + c.typed + "\"").toStdString());
        m_prompter.clear();
        const QString before = counts();
        key(v, Qt::Key_Insert);
        ASSERT_EQ(v->mode(), Mode::Adding);
        fillJobLine(c.typed, QStringLiteral("01001"), QStringLiteral("0800"), QStringLiteral("0945"));
        key(v, Qt::Key_F10);
        if (!c.says.isEmpty()) {
            EXPECT_EQ(m_prompter.lastMessage(), c.says);
            EXPECT_EQ(v->mode(), Mode::Adding);
            key(v, Qt::Key_Escape);
            EXPECT_EQ(counts(), before);
            EXPECT_EQ(detailLines(), QStringList{booking});
            EXPECT_EQ(moved("05"), by(0));
            EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files), files);
            continue;
        }
        ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(label(v, "lblEmplID"), "05");
        const QString sql = QStringLiteral("SELECT JOB.EMPLID, MODA.EMPLID FROM JOB JOIN MODA ON MODA.ID = JOB.MODAID WHERE JOB.JOB = ? "
                                           "ORDER BY JOB.ID");
        EXPECT_EQ(rows(sql, {kJob}), QStringList({"05|05", "05|05"}));
        EXPECT_EQ(rows("SELECT EmplNo FROM EMPL_SUMMARY WHERE EmplNo NOT IN (SELECT EMPLID FROM EMPLOYEES)"), QStringList())
            << "the minutes stand under 05, no employee apart from it";
        EXPECT_EQ(detailLines(), QStringList({booking, line("05", "08:00", "09:45", "01:45", "01001")}));
        EXPECT_EQ(moved("05"), by(105));
        EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files), files) << "the minutes went to 0505.emp, no file of another name";

        // The next start reads the line back once, as it was saved.
        const QString saved = counts();
        dosimport::DosLoader component;
        component.DosDir = dosDir();
        const dosimport::RefreshRun run = dosimport::runRefreshLoads(component, {dbPath(), dosDir(), today(), true, true}, nullptr);
        ASSERT_TRUE(run.committed) << run.errors.toStdString();
        EXPECT_EQ(counts(), saved);
        EXPECT_EQ(rows(sql, {kJob}), QStringList({"05|05", "05|05"}));

        m_prompter.answer(Prompter::Answer::Yes);
        key(v, Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(detailLines(), QStringList{booking});
        ASSERT_EQ(moved("05"), by(0));
    }

    // The booking itself put on "+5": refused, its minutes where they were.
    key(v, Qt::Key_Home);
    ASSERT_EQ(label(v, "lblEmplID"), "05");
    m_prompter.clear();
    key(v, Qt::Key_F2);
    typeHere(QStringLiteral("+5"));
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.lastMessage(), formWords);
    key(v, Qt::Key_Escape);
    EXPECT_EQ(rows("SELECT EMPLID FROM JOB WHERE JOB = ?", {kJob}), QStringList{"05"});
    EXPECT_EQ(detailLines(), QStringList{booking});
    EXPECT_EQ(moved("05"), by(0));
    EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files), files);
}

} // namespace dk::test
