// Saving and deleting jobs in the store: one transaction each, the DOS files
// inside it, refusals that leave everything as it was.
#include "JobsFixture.h"

#include "shop/jobs/JobStore.h"

#include <QDir>
#include <QFile>
#include "shop/DosWriteContext.h"

using namespace dk;
using namespace dk::jobs;

namespace {

// Nearly every text field carries an apostrophe or an ampersand, so any text that goes into SQL
// unbound would break the save or change what is stored.
JobRecord sampleJob(const QString &no)
{
    JobRecord j;
    j.job = no;
    j.startDate = QDate(2026, 3, 2);
    j.dueDate = QDate(2026, 3, 9);
    j.dueTime = QTime(8, 30);
    j.acctNo = QStringLiteral("OBRIEN");
    j.acctName = QStringLiteral("O'Brien & Sons");
    j.phone = QStringLiteral("(217)555-0177");
    j.prodCode = QStringLiteral("02");
    j.quoteNo = QStringLiteral("Q'1");
    j.estHrs = QStringLiteral("2:30");
    j.csrCode = QStringLiteral("MK");
    j.stockNo = QStringLiteral("0101");
    j.description = QStringLiteral("Kate's letterhead, 'two' colours");
    j.qty = 2500;
    j.estCost = 290.5;
    return j;
}

class JobStoreTest : public test::JobsTest {
protected:
    // A fresh store is built on each call, over the shared database and the current break job.
    JobStore store() { return JobStore(sharedDatabase(), state().breakJob()); }
};

TEST_F(JobStoreTest, ApostrophesInEveryTextAreStoredAsTyped)
{
    // The number is given, and there is no previous number (nullopt), so this is a new job under
    // 00002000.
    const Outcome o = store().saveJob(sampleJob(QStringLiteral("00002000")), test::jobNo(QStringLiteral("00002000")), std::nullopt);
    ASSERT_TRUE(o.ok()) << o.message().toStdString();
    // The description is under 47 characters, so DESC repeats it and DESC2 is empty. STATUS 0
    // means not closed. The due time is stored as a date-time on 1899-12-30.
    EXPECT_EQ(rows(QStringLiteral("SELECT ACCTNAME, QUOTENO, DESCRIPTION, \"DESC\", DESC2, QTY, STATUS, DUETIME FROM JOBLOG WHERE JOB = '00002000'")),
              QStringList{QStringLiteral("O'Brien & Sons|Q'1|Kate's letterhead, 'two' colours|Kate's letterhead, 'two' colours||2500|0|1899-12-30 08:30:00")});
}

TEST_F(JobStoreTest, ShortDescriptionLinesAreCutFromTheDescription)
{
    const QString sixty = QStringLiteral("ABCDEFGHIJ").repeated(6);
    const QString padded = QStringLiteral("   ") + QStringLiteral("abcdefghij").repeated(5);
    // DESC takes the first 47 characters of the trimmed text, but DESC2 takes the text as typed
    // from character 47 on. So the 60-character case splits 47 + 13, and the 53-character padded
    // case gives a 47-letter DESC and a 6-character DESC2.
    const struct { QString text; QString desc; QString desc2; } cases[] = {
        {sixty, sixty.left(47), sixty.mid(47)},
        {padded, padded.trimmed().left(47), padded.mid(47)},
        {QStringLiteral("short"), QStringLiteral("short"), QString()},
    };
    // Numbers run 00003001 to 00003003: "0000" plus a four-digit count makes eight digits.
    int n = 3000;
    for (const auto &c : cases) {
        JobRecord j = sampleJob(QStringLiteral("0000%1").arg(++n));
        j.description = c.text;
        ASSERT_TRUE(store().saveJob(j, test::jobNo(j.job), std::nullopt).ok());
        EXPECT_EQ(rows(QStringLiteral("SELECT \"DESC\", DESC2 FROM JOBLOG WHERE JOB = ?"), {j.job}),
                  QStringList{c.desc + QLatin1Char('|') + c.desc2});
    }
}

TEST_F(JobStoreTest, BadJobsAreRefusedAndNothingIsWritten)
{
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt();
    // The three cases fail on different checks: a date order, an account number over its length
    // limit, and a number already in the fixture's register.
    const struct { const char *name; const char *job; std::function<void(JobRecord &)> spoil; const char *message; } cases[] = {
        {"due before start", "00002001", [](JobRecord &j) { j.dueDate = j.startDate.addDays(-1); }, "before the start date"},
        {"long account", "00002001", [](JobRecord &j) { j.acctNo = QStringLiteral("ABCDEFGHIJK"); }, "Acct No is too long"},
        {"number on file", "00001001", [](JobRecord &) {}, "already exist"},
    };
    for (const auto &c : cases) {
        // The record's own job field is left empty, and the number to save under is passed
        // separately.
        JobRecord j = sampleJob(QString());
        c.spoil(j);
        const Outcome o = store().saveJob(j, test::jobNo(QString::fromLatin1(c.job)), std::nullopt);
        EXPECT_TRUE(o.isRefused()) << c.name;
        EXPECT_TRUE(o.message().contains(QString::fromLatin1(c.message))) << c.name << ": " << o.message().toStdString();
    }
    // Not one of the refused saves left a row behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt(), before);
}

// A job number that is not in its stored form never reaches the store: the
// save check refuses it with its message, and the job-number rule makes no
// number of a text such as a path.
TEST_F(JobStoreTest, AJobNumberIsCheckedBeforeTheStore)
{
    const struct { const char *job; const char *message; } cases[] = {
        {"", "Please enter a Job Number"},
        {"0001234", "The job number must be eight digits (\"0001234\" is not)."},
        {"../../x", "The job number must be eight digits (\"../../x\" is not)."},
        {"0000123a", "The job number must be eight digits (\"0000123a\" is not)."},
    };
    for (const auto &c : cases) {
        // The whole-record check and the number-only check give the same message for a bad number.
        EXPECT_EQ(JobStore::checkJob(sampleJob(QString::fromLatin1(c.job))), QString::fromLatin1(c.message)) << c.job;
        EXPECT_EQ(JobStore::checkJobNumber(QString::fromLatin1(c.job)), QString::fromLatin1(c.message)) << c.job;
    }
    EXPECT_FALSE(checkedJobNumber(QStringLiteral("../../x")).number.has_value());
    // A well-formed number with a valid record passes with an empty message.
    EXPECT_EQ(JobStore::checkJob(sampleJob(QStringLiteral("00002001"))), QString());
}

TEST_F(JobStoreTest, ANewJobWithoutANumberDrawsOneInTheSameTransaction)
{
    JobRecord j = sampleJob(QString());
    // A due date two days before the start makes the save refuse before any number is drawn.
    j.dueDate = j.startDate.addDays(-2);
    EXPECT_TRUE(store().saveJob(j, std::nullopt, std::nullopt).isRefused());
    EXPECT_EQ(scalar(QStringLiteral("SELECT JOB FROM MAXJOB")).toString(), QStringLiteral("00001012")) << "a refused save uses no number up";

    j.dueDate = j.startDate;
    QString number;
    // No number is given, so the store draws one in the same transaction and reports it through
    // the last argument.
    ASSERT_TRUE(store().saveJob(j, std::nullopt, std::nullopt, nullptr, &number).ok());
    EXPECT_EQ(number, QStringLiteral("00001013"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT JOB FROM MAXJOB")).toString(), QStringLiteral("00001013"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ACCTNO FROM JOBLOG WHERE JOB = '00001013'")).toString(), QStringLiteral("OBRIEN"));
}

TEST_F(JobStoreTest, AStoredJobKeepsItsNumber)
{
    // The stored row is loaded as it is, so the save below is an update of 00001003.
    JobRecord j = JobRecord::fromRow(*open()->first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001003'")));
    j.closed = true;
    // The new number equals the previous one, so the job is rewritten in place. Closing it stores
    // STATUS 1.
    ASSERT_TRUE(store().saveJob(j, test::jobNo(j.job), test::jobNo(QStringLiteral("00001003"))).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = '00001003'")).toInt(), 1);

    // Giving a stored job a different number is refused. No row appears under 00004444, and the
    // lines stay under 00001003.
    const Outcome o = store().saveJob(j, test::jobNo(QStringLiteral("00004444")), test::jobNo(QStringLiteral("00001003")));
    EXPECT_TRUE(o.isRefused());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE JOB = '00004444'")).toInt(), 0);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB = '00001003'")).toInt(), 0);
}

// The job's lines go as the labour-line editor's delete takes each: their
// transactions (labour and material) and their employees' minutes too,
// and nothing of another job.
TEST_F(JobStoreTest, DeleteTakesTheJobAndItsLinesTogether)
{
    ASSERT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB = '00001003'")).toInt(), 0);
    // The fixture gives 00001003 six labour lines and two material lines.
    EXPECT_EQ(store().linesOf(QStringLiteral("00001003")).labour, 6);
    EXPECT_EQ(store().linesOf(QStringLiteral("00001003")).material, 2);
    const QString others = QStringLiteral("SELECT JOB, OPCODE, MATLCODE, QTY FROM MODA WHERE JOB <> '00001003' ORDER BY ID");
    const QStringList otherModa = rows(others);
    // Each employee's minutes less those of the job's labour lines.
    const QString minutes = QStringLiteral("SELECT EmplNo, SUM(MINUTES) FROM EMPL_SUMMARY GROUP BY EmplNo ORDER BY EmplNo");
    const QStringList before = rows(minutes);
    QStringList expected;
    for (const QString &r : before) {
        const QString empl = r.section(QLatin1Char('|'), 0, 0);
        // ELAPSED is read as "HH:MM" text, so "01:30" counts as 1 × 60 + 30 = 90 minutes. Only the
        // job's rows with ORDERBY zero or null are counted, for this employee.
        const int booked = scalar(QStringLiteral("SELECT COALESCE(SUM(CAST(SUBSTR(ELAPSED, 1, 2) AS INTEGER) * 60 + "
                                                 "CAST(SUBSTR(ELAPSED, 4, 2) AS INTEGER)), 0) FROM JOB WHERE JOB = '00001003' "
                                                 "AND COALESCE(ORDERBY, 0) = 0 AND EMPLID = ?"),
                                  {empl})
                               .toInt();
        expected << QStringLiteral("%1|%2").arg(empl).arg(r.section(QLatin1Char('|'), 1).toInt() - booked);
    }
    // This guard makes sure the job really books minutes, so the minutes check after the delete
    // proves something.
    ASSERT_NE(expected, before);

    ASSERT_TRUE(store().deleteJob(test::jobNo(QStringLiteral("00001003")), shop::dosContext()).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE JOB = '00001003'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB = '00001003'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MODA WHERE JOB = '00001003'")).toInt(), 0);
    EXPECT_EQ(rows(others), otherModa);
    EXPECT_EQ(rows(minutes), expected);
    EXPECT_EQ(store().linesOf(QStringLiteral("00001003")).labour, 0);
    // The default mode is stand-alone, and the DOS folder must stay empty.
    EXPECT_TRUE(QDir(dosDir()).entryList(QDir::Files).isEmpty()) << "stand-alone mode touches no DOS file";

    // The job is gone, so a second delete is refused rather than succeeding on nothing.
    const Outcome again = store().deleteJob(test::jobNo(QStringLiteral("00001003")), shop::dosContext());
    EXPECT_TRUE(again.isRefused());
}

TEST_F(JobStoreTest, CompatibleDeleteWritesTheDosFilesInsideTheTransaction)
{
    compatibleMode();
    // The DOS register lists both jobs, and an empty detail file stands for 00001003, so the
    // delete has both a line and a file to remove.
    writeDosJobLog({QStringLiteral("00001003"), QStringLiteral("00001004")});
    QFile detail(dosDir() + QStringLiteral("00001003.dat"));
    ASSERT_TRUE(detail.open(QIODevice::WriteOnly));
    detail.close();

    ASSERT_TRUE(store().deleteJob(test::jobNo(QStringLiteral("00001003")), shop::dosContext()).ok());
    EXPECT_EQ(dosJobLog(), QStringList{QStringLiteral("00001004")});
    EXPECT_FALSE(QFile::exists(dosDir() + QStringLiteral("00001003.dat")));
}

TEST_F(JobStoreTest, ADosFailureRollsTheDeleteBack)
{
    compatibleMode();
    // A register the DOS writer cannot open.
    ASSERT_TRUE(QDir().mkpath(dosDir() + QStringLiteral("Job.log")));
    const int lines = scalar(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB = '00001003'")).toInt();
    const Outcome o = store().deleteJob(test::jobNo(QStringLiteral("00001003")), shop::dosContext());
    // The failure is an error, not a refusal, and its message starts with "Error ".
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.message().startsWith(QStringLiteral("Error "))) << o.message().toStdString();
    // The register row and every job line are still there, so the database work was rolled back
    // with the failed DOS write.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE JOB = '00001003'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB = '00001003'")).toInt(), lines);
}

} // namespace
