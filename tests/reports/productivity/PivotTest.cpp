// The pivot: the measures of each entry and which entries count, the
// engine with its subtotal rule, the layout files, and the view with its
// keys, its empty state and its printed pages.
#include "EngineLockHolder.h"
#include "ProductivityFixture.h"
#include "PlantedFiles.h"
#include "UserHome.h"
#include "Waits.h"
#include "WhenModal.h"

#include "database/TempDatabase.h"
#include "platform/files/PlainFile.h"
#include "platform/files/ShopFiles.h"
#include "platform/files/UserFolders.h"
#include "shop/ShopFiles.h"

#include "database/ProgramState.h"
#include "reports/productivity/PivotEngine.h"
#include "shop/productivity/PivotStore.h"
#include "reports/productivity/PivotTableModel.h"
#include "reports/productivity/PivotWidget.h"
#include "reports/productivity/PivotView.h"
#include "platform/prompter/QtPrompter.h"
#include "platform/Services.h"

#include <QAbstractItemModelTester>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QPrinter>
#include <QTableView>
#include <QtTest>

using namespace dk;
using namespace dk::productivity;

namespace {

// Fixture for reading entries through PivotStore: a shop with one working department and two
// zero-hour departments whose operations stand for breaks and shift information, plus two
// employees and two jobs. Every booking in these tests points at them.
class PivotEntries : public test::ProductivityTest {
protected:
    void SetUp() override
    {
        setUpShop(false);
        addDept(QStringLiteral("02"), QStringLiteral("Press"), 16);
        addDept(QStringLiteral("88"), QStringLiteral("Breaks"), 0);
        addDept(QStringLiteral("99"), QStringLiteral("Shift"), 0);
        // An operation code is the department id followed by the operation number, so this is
        // booked as "02001". The view's SQL joins on the same concatenation, OPN.DEPTID ||
        // OPN.OPN. The 50 sets the charged share: 7.75 logged hours give 3.875 charged.
        addOperation(QStringLiteral("02"), QStringLiteral("001"), QStringLiteral("Makeready"), 50);
        // A percent of 0 makes the press run log and attend time but charge nothing, as in the
        // second case below.
        addOperation(QStringLiteral("02"), QStringLiteral("002"), QStringLiteral("Press run"), 0);
        // Despite its 100, the lunch case below expects Charged 0. A percent alone does not decide
        // charging for this code.
        addOperation(QStringLiteral("88"), QStringLiteral("887"), QStringLiteral("Lunch"), 100);
        addOperation(QStringLiteral("99"), QStringLiteral("999"), QStringLiteral("Shift info"), 100);
        // The 8 is the span that unattended time is measured against in the cases below: 8 − 7.75
        // attended = 0.25, and 8 − 0.5 for lunch = 7.5.
        addEmployee(QStringLiteral("01"), QStringLiteral("Ann"), 8);
        addEmployee(QStringLiteral("02"), QStringLiteral("Bo"), 8);
        addJob(QStringLiteral("00000001"), QStringLiteral("Acme"));
        addJob(QStringLiteral("00000002"), QStringLiteral("Bay Books"));
    }
    // Collects the break codes held in the program state at indexes 1 through 4. Hands them, with
    // the fields to group by, to PivotStore::load, so each test reads facts with the same break
    // handling.
    PivotFacts load(const QStringList &fields)
    {
        QStringList codes;
        for (int k = 1; k <= 4; ++k)
            codes << state().breakCodes[k];
        return PivotStore::load(db(), fields, codes);
    }
    // One fact per entry: each entry on its own day and job.
    std::array<double, MeasureCount> only(const PivotFacts &f)
    {
        // EXPECT rather than ASSERT, so a wrong count is reported and the caller goes on.
        // QList::value(0) yields a zero-filled array when there is no fact, so the measure checks
        // fail instead of crashing.
        EXPECT_EQ(f.keys.size(), 1);
        return f.values.value(0);
    }
    // The job and day every case books against unless it names others.
    const QString job1 = QStringLiteral("00000001");
    const QDate day{2007, 8, 20};
};

// Each case checks the four measures of a single entry, so the table is emptied before each
// booking.
TEST_F(PivotEntries, MeasuresOfOneEntry)
{
    // in and out are clock times, code is department plus operation, and the four doubles are the
    // expected Charged, Logged, Attended and Unattended hours.
    const struct {
        const char *in, *out, *code;
        double chg, logged, attend, unattend;
    } cases[] = {
        {"08:00", "15:45", "02001", 3.875, 7.75, 7.75, 0.25},  // 07:45 at 50 percent
        {"08:00", "15:45", "02002", 0, 7.75, 7.75, 0.25},      // not chargeable
        {"22:00", "02:00", "02001", 2, 4, 4, 4},               // across midnight: the next day
        {"07:30", "00:00", "02001", 8.25, 16.5, 16.5, 0},      // longer than the day: no negative time
        {"12:00", "12:30", "88887", 0, 0.5, 0.5, 7.5},         // lunch: never charged
        {"06:00", "07:00", "99999", 1, 1, 1, 7},               // shift information: charged at its percent
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // Clearing MODA leaves exactly one entry, so only() finds one fact grouped by Employee.
        db().exec(QStringLiteral("DELETE FROM MODA"));
        book(day, QStringLiteral("01"), QString::fromLatin1(c.in), QString::fromLatin1(c.out), job1, QString::fromLatin1(c.code));
        const auto v = only(load({QStringLiteral("Employee")}));
        // Charged is the logged hours times the operation's percent. 22:00 to 02:00 is 4 hours,
        // and at 50 percent that is 2. 07:30 to midnight is 16.5, and half is 8.25.
        EXPECT_DOUBLE_EQ(v[Charged], c.chg);
        EXPECT_DOUBLE_EQ(v[Logged], c.logged);
        // Attended is the span from in to out. An out time earlier than the in time runs into the
        // next day, so 22:00 to 02:00 counts 4 hours rather than −20.
        EXPECT_DOUBLE_EQ(v[Attended], c.attend);
        // Unattended is 8 minus attended, held at zero. 16.5 attended would give −8.5, so the case
        // expects 0.
        EXPECT_DOUBLE_EQ(v[Unattended], c.unattend);
    }
    // Times of day typed without their leading zero read as the clock does.
    db().exec(QStringLiteral("DELETE FROM MODA"));
    // Written straight into MODA rather than through book() so the times can lack their leading
    // zero. 7:30 to 9:00 must read as 1.5 attended hours.
    db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES (?,'01','7:30','9:00','01:30',?,'02001')"),
              {day, job1});
    EXPECT_DOUBLE_EQ(only(load({QStringLiteral("Employee")}))[Attended], 1.5);
    // An entry without its stop time has its logged hours but attended none;
    // an empty elapsed time logs nothing.
    db().exec(QStringLiteral("DELETE FROM MODA"));
    // A NULL stop time: the 01:30 elapsed still logs 1.5 hours, but this row attends nothing.
    db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES (?,'01','07:30',NULL,'01:30',?,'02001')"),
              {day, job1});
    // An empty ELAPSED logs nothing, while 09:00 to 09:15 still attends 0.25.
    db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES (?,'01','09:00','09:15','',?,'02001')"),
              {day, job1});
    // Both rows share employee, day and job, so they sum into one fact. Logged is 1.5 + 0 = 1.5,
    // attended is 0 + 0.25 = 0.25, and unattended is 8 − 0.25 = 7.75.
    const auto v = only(load({QStringLiteral("Employee")}));
    EXPECT_DOUBLE_EQ(v[Logged], 1.5);
    EXPECT_DOUBLE_EQ(v[Attended], 0.25);
    EXPECT_DOUBLE_EQ(v[Unattended], 7.75);
}

// Each key is stored in one case and booked in the other, so each lookup must ignore case to find
// its department, employee and job.
TEST_F(PivotEntries, KeysAreFoundWithoutRegardToCase)
{
    // Codes, employee ids and job numbers are stored texts compared without
    // regard to case, as the engine compares them.
    addDept(QStringLiteral("PR"), QStringLiteral("Prepress"), 8);
    // The operation "00a" of department "PR" is booked below as "pr00A": both parts of the code
    // differ in case.
    addOperation(QStringLiteral("PR"), QStringLiteral("00a"), QStringLiteral("Plates"), 100);
    addEmployee(QStringLiteral("ab"), QStringLiteral("Cy"), 8);
    addJob(QStringLiteral("J0000003"), QStringLiteral("Cove Press"));
    // Employee "ab" is booked as "AB" and job "J0000003" as "j0000003".
    book(day, QStringLiteral("AB"), QStringLiteral("08:00"), QStringLiteral("09:00"), QStringLiteral("j0000003"), QStringLiteral("pr00A"));
    // Asking for Department, Employee and Client shows that all three lookups matched. A missed
    // lookup would drop the entry, as the next test shows.
    const PivotFacts f = load({QStringLiteral("Department"), QStringLiteral("Employee"), QStringLiteral("Client")});
    ASSERT_EQ(f.keys.size(), 1);
    EXPECT_EQ(f.keys[0], (QStringList{"Prepress", "Cy", "Cove Press"}));
    // 08:00 to 09:00 at the operation's 100 percent charges one hour.
    EXPECT_DOUBLE_EQ(f.values[0][Charged], 1);
}

TEST_F(PivotEntries, EntriesWithoutEmployeeJobOrOperationAreLeftOut)
{
    // hasEntries is false on an empty table and must stay false while only incomplete entries
    // exist.
    EXPECT_FALSE(PivotStore::hasEntries(db()));
    // Each of these three bookings lacks exactly one of employee, job or operation. An entry
    // counts only when all three are found.
    book(day, QStringLiteral("77"), QStringLiteral("08:00"), QStringLiteral("09:00"), job1, QStringLiteral("02001"));           // no employee
    book(day, QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("09:00"), QStringLiteral("00000404"), QStringLiteral("02001")); // no job
    book(day, QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("09:00"), job1, QStringLiteral("02777"));           // no operation
    EXPECT_FALSE(PivotStore::hasEntries(db()));
    // load drops the same entries that hasEntries ignores, so no facts come back.
    EXPECT_TRUE(load({QStringLiteral("Employee")}).isEmpty());
    book(day, QStringLiteral("02"), QStringLiteral("08:00"), QStringLiteral("09:00"), job1, QStringLiteral("02001"));
    EXPECT_TRUE(PivotStore::hasEntries(db()));
    // Quarter and Month come from the entry's date. The fixture's day gives quarter "3" and the
    // zero-padded month "08".
    const PivotFacts f = load({QStringLiteral("Employee"), QStringLiteral("Client"), QStringLiteral("Quarter"), QStringLiteral("Month")});
    ASSERT_EQ(f.keys.size(), 1);
    EXPECT_EQ(f.keys[0], (QStringList{"Bo", "Acme", "3", "08"}));
}

TEST_F(PivotEntries, EntriesAreSummedByTheMembersTheFieldsShow)
{
    // Ann: 1:00 on makeready and 2:00 on the press run, job 1, Aug 2007;
    // Bo: 4:00 on makeready, job 2, Jan 2008.
    book(day, QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("09:00"), job1, QStringLiteral("02001"));
    // Employee 01 now has 1 hour of makeready and 2 of press run on job 1.
    book(day, QStringLiteral("01"), QStringLiteral("09:00"), QStringLiteral("11:00"), job1, QStringLiteral("02002"));
    // Employee 02 has 4 hours of makeready on job 2, in another year and quarter.
    book(QDate(2008, 1, 7), QStringLiteral("02"), QStringLiteral("08:00"), QStringLiteral("12:00"), QStringLiteral("00000002"), QStringLiteral("02001"));
    // Each case lists the fields to group by and the sorted facts expected, written as members
    // joined by "|", then "=" and the logged hours.
    const struct {
        QStringList fields;
        QStringList expected; // members joined by "|", then "=" and the logged hours
    } cases[] = {
        {{"Department"}, {"Press=7"}},
        {{"Operation"}, {"Makeready=5", "Press run=2"}},
        {{"Employee", "Year"}, {"Ann|2007=3", "Bo|2008=4"}},
        {{"Client", "Job No"}, {"Acme|00000001=3", "Bay Books|00000002=4"}},
        {{"Quarter", "Month"}, {"1|01=4", "3|08=3"}},
        {{}, {"=7"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields.join(QLatin1Char(',')).toStdString());
        // Makeready sums 1 + 4 = 5 across both employees. An empty field list gives a single fact
        // with no members, so its text is "=7".
        const PivotFacts f = load(c.fields);
        QStringList got;
        for (int i = 0; i < f.keys.size(); ++i)
            got << f.keys[i].join(QLatin1Char('|')) + QLatin1Char('=') + QString::number(f.values[i][Logged]);
        // Sorted because the order of the facts is not part of what is checked.
        got.sort();
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(PivotEntries, AYearChosenOnThePageReadsThatYearAlone)
{
    // Inserts rows whose DATE carries a time of day, so entries sit right at the edges of a year.
    // Each row logs one hour.
    auto at = [&](const QDateTime &when, const QString &empl) {
        db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES (?,?,'08:00','09:00','01:00',?,'02001')"),
                  {when, empl, job1});
    };
    // The last minute of the year before must not count towards 2007.
    at(QDateTime(QDate(2006, 12, 31), QTime(23, 59)), QStringLiteral("01"));
    // The first instant and the last minute of 2007 both fall inside it.
    at(QDateTime(QDate(2007, 1, 1), QTime(0, 0)), QStringLiteral("01"));
    at(QDateTime(QDate(2007, 12, 31), QTime(23, 59)), QStringLiteral("02"));
    at(QDateTime(QDate(2009, 3, 1), QTime(8, 0)), QStringLiteral("01"));
    // Ids are matched as the database matches them, without regard to case.
    addEmployee(QStringLiteral("AB"), QStringLiteral("Di"), 8);
    // The lowercase "ab" must find employee "AB", who joins the 2007 figures.
    at(QDateTime(QDate(2007, 6, 1), QTime(8, 0)), QStringLiteral("ab"));

    // members lists the distinct years that have entries, in ascending order. A year with no entry
    // does not appear.
    EXPECT_EQ(PivotStore::members(db(), QStringLiteral("Year")), (QStringList{"2006", "2007", "2009"}));
    QStringList codes;
    for (int k = 1; k <= 4; ++k)
        codes << state().breakCodes[k];
    // The last argument maps the page field Year to the member "2007", so only that year's rows
    // are read.
    const PivotFacts f = PivotStore::load(db(), {QStringLiteral("Year"), QStringLiteral("Employee")}, codes, {{QStringLiteral("Year"), QStringLiteral("2007")}});
    QStringList got;
    for (int i = 0; i < f.keys.size(); ++i)
        got << f.keys[i].join(QLatin1Char('|')) + QLatin1Char('=') + QString::number(f.values[i][Logged]);
    got.sort();
    // Employee 01 has two 2007 entries by date but shows 1. The entry on the year's first instant
    // counts, while the one a minute before the year does not.
    EXPECT_EQ(got, (QStringList{"2007|Ann=1", "2007|Bo=1", "2007|Di=1"}));
}

// Four hand-built facts for the engine tests, with hours in the second measure slot. The engine
// tests lay them out under the "Logged" measure.
PivotFacts facts()
{
    // Department, Employee, Year: logged hours only.
    PivotFacts f;
    f.fields = QStringList{"Department", "Employee", "Year"};
    const struct { const char *d, *e, *y; double h; } rows[] = {
        {"Press", "Bo", "2006", 2}, {"Press", "Bo", "2007", 3}, {"Press", "Ann", "2007", 1}, {"Bindery", "Cy", "2006", 4},
    };
    for (const auto &r : rows) {
        f.keys << QStringList{QString::fromLatin1(r.d), QString::fromLatin1(r.e), QString::fromLatin1(r.y)};
        f.values << std::array<double, MeasureCount>{0, r.h, 0, 0};
    }
    return f;
}

// Flattens a model into its header line followed by one line per row, with cells joined by "|", so
// a whole table compares in one expectation.
QStringList rowsOf(const PivotTableModel &m)
{
    QStringList out{m.headerTexts().join(QLatin1Char('|'))};
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.rowTexts(r).join(QLatin1Char('|'));
    return out;
}

TEST(PivotEngineTest, TwoRowFieldsOneColumnFieldAndTheSubtotalRule)
{
    PivotLayout l;
    l.rows = {QStringLiteral("Department"), QStringLiteral("Employee")};
    l.columns = {QStringLiteral("Year")};
    l.measures = {QStringLiteral("Logged")};
    // With two row fields, the rule marks the outer field, Department, as having no subtotals.
    l.applySubtotalRule();
    EXPECT_EQ(l.noSubtotals, QSet<QString>{QStringLiteral("Department")});
    PivotTableModel m;
    // Departments sort alphabetically, and a crossing without data shows "N/A". A repeated outer
    // member is left blank on the following rows. The column totals are 4 + 2 = 6 for 2006 and 1 +
    // 3 = 4 for 2007, and the grand total is 10.
    m.setTable(PivotEngine::compute(facts(), l));
    EXPECT_EQ(rowsOf(m), (QStringList{"Department|Employee|2006 Logged|2007 Logged|Total Logged", "Bindery|Cy|4.00|N/A|4.00",
                                      "Press|Ann|N/A|1.00|1.00", "|Bo|2.00|3.00|5.00", "Total||6.00|4.00|10.00"}));

    // With the outer field's subtotals shown (no rule), each department closes with its total.
    l.noSubtotals.clear();
    // Without the rule, each department is followed by its own total row. For Press that is 2 in
    // 2006 and 1 + 3 = 4 in 2007, 6 in all.
    m.setTable(PivotEngine::compute(facts(), l));
    EXPECT_EQ(rowsOf(m), (QStringList{"Department|Employee|2006 Logged|2007 Logged|Total Logged", "Bindery|Cy|4.00|N/A|4.00",
                                      "Bindery Total||4.00|N/A|4.00", "Press|Ann|N/A|1.00|1.00", "|Bo|2.00|3.00|5.00",
                                      "Press Total||2.00|4.00|6.00", "Total||6.00|4.00|10.00"}));

    // A filtered member leaves every sum; no column field gives one total column.
    l.applySubtotalRule();
    l.columns.clear();
    l.hidden.insert(QStringLiteral("Year"), {QStringLiteral("2006")});
    // Hiding 2006 removes Bindery entirely, since it has only 2006 hours. With no column field,
    // only the "Logged" column is left, and it totals 1 + 3 = 4.
    m.setTable(PivotEngine::compute(facts(), l));
    EXPECT_EQ(rowsOf(m), (QStringList{"Department|Employee|Logged", "Press|Ann|1.00", "|Bo|3.00", "Total||4.00"}));
    // Nothing at all: an empty pivot.
    EXPECT_TRUE(PivotEngine::compute(PivotFacts{}, l).isEmpty());
}

TEST(PivotLayoutTest, OurFileRoundTripsAndOthersAreRefused)
{
    QTemporaryDir dir;
    PivotLayout l = PivotLayout::standard();
    l.rows = {QStringLiteral("Job No"), QStringLiteral("Operation")};
    // A member holding a quote and an ampersand, so saving and loading must keep the text exactly.
    l.hidden.insert(QStringLiteral("Client"), {QStringLiteral("O'Brien & Sons")});
    ASSERT_TRUE(l.save(dir.filePath(QStringLiteral("mine"))).ok());
    PivotLayout back;
    ASSERT_TRUE(PivotLayout::load(dir.filePath(QStringLiteral("mine")), &back).ok());
    EXPECT_EQ(back, l);

    // Each text fails a different check: bytes that are not JSON, a wrong format tag, a field the
    // pivot does not know, one field in two areas, rows given as a string instead of a list, and
    // cut-off JSON.
    const struct { const char *what; QByteArray text; } bad[] = {
        {"not JSON", "\x01\x02 DCube binary"},
        {"another format", R"({"format":"something-else/1","rows":[]})"},
        {"unknown field", R"({"format":"dravick-pivot/1","rows":["Salary"]})"},
        {"field twice", R"({"format":"dravick-pivot/1","rows":["Year"],"columns":["Year"]})"},
        {"damaged list", R"({"format":"dravick-pivot/1","rows":"Year"})"},
        {"truncated", R"({"format":"dravick-pivot/1","rows":["Ye)"},
    };
    for (const auto &b : bad) {
        // A copy of the saved layout. fromJson must leave its target as it was when it refuses,
        // with no partial update.
        PivotLayout kept = l;
        const Outcome o = PivotLayout::fromJson(b.text, &kept);
        EXPECT_TRUE(o.isRefused()) << b.what;
        EXPECT_FALSE(o.message().isEmpty()) << b.what;
        EXPECT_EQ(kept, l) << b.what;
    }
    // A missing file counts as a failure, not a refusal. Refusal is kept for content that was read
    // and rejected.
    EXPECT_TRUE(PivotLayout::load(dir.filePath(QStringLiteral("missing.cub")), &back).isFailed());
}

// The shop's own file, chosen as a layout file in the data folder, is read
// as what it is (no layout) without dropping the station's locks on it,
// and never saved over.
TEST(PivotLayoutTest, TheShopsOwnFileIsNeitherALayoutNorSavedOver)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("hvdata.mdb"));
    // A real database file with one table, opened below in shared mode, as a station holds the
    // shop's data.
    db::Database::create(file)->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    auto station = db::Database::open(file, db::Database::Mode::Shared);
    // Proves the station's connection reads the table before any pivot call touches the file.
    ASSERT_EQ(station->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
    PivotLayout back;
    // The database file is not accepted as a layout.
    EXPECT_TRUE(PivotLayout::load(file, &back).isRefused());
    const Outcome saved = PivotLayout::standard().save(file);
    EXPECT_TRUE(saved.isRefused());
    EXPECT_EQ(saved.message().toStdString(),
              QStringLiteral("'%1' is a file the database engine of this program has open: a pivot file cannot be written in its place. "
                             "Choose another name.")
                  .arg(file)
                  .toStdString());
    // The database engine still holds the file for this process. Refusing the load and the save
    // released nothing.
    EXPECT_EQ(test::engineLockHolder(file), qint64(QCoreApplication::applicationPid()));
    // The station's connection still reads after both refusals.
    EXPECT_EQ(station->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);

    // Nor the stations' lock beside it, which no engine holds: the shop's
    // files, as a station's start hands them to the writers.
    const QString lock = dir.filePath(QStringLiteral("hvdata.ldb"));
    // Opening the database leaves a lock file beside it, which the second half of this test tries
    // to save over.
    ASSERT_TRUE(QFileInfo::exists(lock));
    // Swaps in a rule that treats this temporary folder as the shop's, keeping the old rule to
    // restore. No ASSERT sits between here and the restore, so the restore is always reached.
    const files::ShopFileRule before = files::setShopFileRule([&](const QString &p) {
        return shop::shopFileAt(p, {file, dir.path() + QLatin1Char('/'), QString(), QString()});
    });
    // The lock's bytes beforehand, so the refusal can be shown to have written nothing.
    const QByteArray lockBytes = test::bytesOf(lock);
    const Outcome overLock = PivotLayout::standard().save(lock);
    files::setShopFileRule(before);
    EXPECT_TRUE(overLock.isRefused());
    EXPECT_EQ(overLock.message().toStdString(),
              QStringLiteral("'%1' is the file by which the stations that share the shop's data know each other: a pivot file cannot be "
                             "written in its place. Choose another name.")
                  .arg(lock)
                  .toStdString());
    EXPECT_EQ(overLock.helpAnchor(), QStringLiteral("report-files"));
    EXPECT_TRUE(test::bytesOf(lock) == lockBytes);
}

class PivotViewTest : public test::ProductivityTest {
protected:
    // Opens a sized, shown and active view, so key clicks sent to its table reach the shortcuts.
    std::unique_ptr<PivotView> openView()
    {
        auto v = std::make_unique<PivotView>();
        v->resize(1200, 700);
        v->show();
        QApplication::setActiveWindow(v.get());
        return v;
    }
};

TEST_F(PivotViewTest, LayoutsSaveAndOpenAndADamagedFileKeepsTheArrangement)
{
    auto v = openView();
    PivotWidget *p = v->pivot();
    // The pivot widget is shown only when there are entries, as EmptyPivot checks.
    ASSERT_TRUE(p->isVisible());
    // The first two headers are the row fields, and the third is the first column field's member
    // under the Charged measure.
    EXPECT_EQ(p->model()->headerTexts().mid(0, 3), (QStringList{"Department", "Employee", "2007 Charged"}));
    // The total of logged hours is every labour entry the pivot counts.
    const double logged = db().scalar(QStringLiteral(
        "SELECT SUM(CAST(SUBSTR(ELAPSED,1,2) AS INTEGER) * 60 + CAST(SUBSTR(ELAPSED,4,2) AS INTEGER)) / 60.0 FROM MODA "
        "INNER JOIN JOBLOG ON JOBLOG.JOB = MODA.JOB INNER JOIN EMPLOYEES ON EMPLOYEES.EMPLID = MODA.EMPLID "
        "INNER JOIN OPN ON OPN.DEPTID || OPN.OPN = MODA.OPCODE")).toDouble();
    // The SQL reads ELAPSED as "HH:MM": characters 1–2 are hours and 4–5 are minutes, so "01:30"
    // is 1 × 60 + 30 = 90 minutes, or 1.5 hours. Its inner joins drop entries without a job,
    // employee or operation, as the pivot does. The last row is the grand total.
    const int last = p->model()->rowCount() - 1;
    EXPECT_EQ(p->model()->rowTexts(last).first(), QStringLiteral("Total"));
    EXPECT_EQ(p->model()->rowTexts(last).value(3), PivotTableModel::valueText(logged));

    // The page field shows one client's entries.
    const double acme = db().scalar(QStringLiteral(
        "SELECT SUM(CAST(SUBSTR(ELAPSED,1,2) AS INTEGER) * 60 + CAST(SUBSTR(ELAPSED,4,2) AS INTEGER)) / 60.0 FROM MODA "
        "INNER JOIN JOBLOG ON JOBLOG.JOB = MODA.JOB INNER JOIN EMPLOYEES ON EMPLOYEES.EMPLID = MODA.EMPLID "
        "INNER JOIN OPN ON OPN.DEPTID || OPN.OPN = MODA.OPCODE WHERE JOBLOG.ACCTNAME = 'Acme Hardware'")).toDouble();
    // The client chosen must have hours, or the page check below would prove nothing.
    ASSERT_GT(acme, 0);
    p->choosePageMember(QStringLiteral("Client"), QStringLiteral("Acme Hardware"));
    EXPECT_EQ(p->model()->rowTexts(p->model()->rowCount() - 1).value(3), PivotTableModel::valueText(acme));
    // An empty member clears the page field, bringing the full total back.
    p->choosePageMember(QStringLiteral("Client"), QString());
    EXPECT_EQ(p->model()->rowTexts(p->model()->rowCount() - 1).value(3), PivotTableModel::valueText(logged));

    // Month goes to the columns and Year leaves the table, giving a layout that differs from the
    // standard one.
    p->moveField(QStringLiteral("Month"), PivotWidget::Area::Columns);
    p->moveField(QStringLiteral("Year"), PivotWidget::Area::Unused);
    const PivotLayout mine = p->pivotLayout();
    EXPECT_EQ(mine.columns, QStringList{QStringLiteral("Month")});

    const QString file = path(QStringLiteral("month.cub"));
    // The prompter answers the file question with this path, and Ctrl+S on the table starts the
    // save.
    m_prompter.answerText(file);
    QTest::keyClick(p->tableView(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Pivot file saved successfully")});
    ASSERT_TRUE(QFile::exists(file));

    // Resetting to the standard layout first makes it visible that Open restored the saved one.
    p->setPivotLayout(PivotLayout::standard());
    m_prompter.answerText(file);
    QTest::keyClick(p->tableView(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(p->pivotLayout(), mine);

    QFile junk(path(QStringLiteral("junk.cub")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a layout");
    junk.close();
    m_prompter.answerText(junk.fileName());
    QTest::keyClick(p->tableView(), Qt::Key_O, Qt::ControlModifier);
    // The damaged file adds exactly one message, the refusal, and the arrangement stays as saved.
    EXPECT_EQ(m_prompter.messages().size(), 2);
    EXPECT_EQ(p->pivotLayout(), mine);
    // Cancelling the dialog does nothing.
    m_prompter.answerText(QString());
    QTest::keyClick(p->tableView(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_prompter.messages().size(), 2);
}

TEST_F(PivotViewTest, TheTableModelKeepsTheItemModelContractThroughEveryRearrangement)
{
    auto v = openView();
    PivotWidget *p = v->pivot();
    ASSERT_GT(p->model()->rowCount(), 1);
    // In fatal mode, the tester stops at the first breach of the item model rules, checked on
    // every reset and change below.
    QAbstractItemModelTester tester(p->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    p->moveField(QStringLiteral("Month"), PivotWidget::Area::Columns);
    p->moveField(QStringLiteral("Operation"), PivotWidget::Area::Rows);
    p->choosePageMember(QStringLiteral("Client"), QStringLiteral("Acme Hardware"));
    p->choosePageMember(QStringLiteral("Client"), QString());
    // Turning off every measure and then every row field pushes the model to its thinnest shapes.
    for (const QString &measure : pivotMeasureCaptions())
        p->showMeasure(measure, false);
    p->moveField(QStringLiteral("Department"), PivotWidget::Area::Unused);
    p->moveField(QStringLiteral("Employee"), PivotWidget::Area::Unused);
    p->moveField(QStringLiteral("Operation"), PivotWidget::Area::Unused);
    // Every client hidden: no rows at all.
    QSet<QString> clients;
    for (const db::Row &r : db().query(QStringLiteral("SELECT DISTINCT ACCTNAME FROM JOBLOG")))
        clients << r.text(QStringLiteral("ACCTNAME"));
    // Hiding every client removes every fact, so not even a total row is left.
    p->hideMembers(QStringLiteral("Client"), clients);
    EXPECT_EQ(p->model()->rowCount(), 0);
    // The standard layout brings rows back, so the model recovers from zero rows.
    p->setPivotLayout(PivotLayout::standard());
    EXPECT_GT(p->model()->rowCount(), 1);
}

TEST_F(PivotViewTest, ANameTypedWithoutAnEndingIsSavedAsACubFileThatOpenLists)
{
    auto v = openView();
    PivotWidget *p = v->pivot();
    ASSERT_TRUE(p->isVisible());
    // A bare name and a name ending in a dot both get ".cub". A name with an ending of its own
    // keeps it.
    const struct {
        const char *typed;
        const char *written;
    } cases[] = {
        {"bluejobs", "bluejobs.cub"},
        {"shift.cub", "shift.cub"},
        {"month.", "month.cub"},
        {"layout.json", "layout.json"}, // an ending of its own is kept
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared per case so the message list holds only this save's outcome.
        m_prompter.clear();
        m_prompter.answerText(path(QString::fromLatin1(c.typed)));
        QTest::keyClick(p->tableView(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Pivot file saved successfully")});
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(c.written))));
        // When the ending was added, the bare name must not have been written as well.
        if (QLatin1String(c.typed) != QLatin1String(c.written)) {
            EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(c.typed))));
        }
    }
    // Open lists the layout files by their ending.
    EXPECT_EQ(QDir(dir()).entryList({QStringLiteral("*.cub")}, QDir::Files),
              (QStringList{"bluejobs.cub", "month.cub", "shift.cub"}));

    // The same name again: the file the ending leads to is not replaced unasked.
    const PivotLayout saved = p->pivotLayout();
    // Changing the layout makes an overwrite visible in the file.
    p->moveField(QStringLiteral("Month"), PivotWidget::Area::Columns);
    m_prompter.clear();
    // "bluejobs" leads to the existing bluejobs.cub. The prompter is set to answer No to the
    // replace question.
    m_prompter.answerText(path(QStringLiteral("bluejobs")));
    m_prompter.answer(Prompter::Answer::No);
    QTest::keyClick(p->tableView(), Qt::Key_S, Qt::ControlModifier);
    // The question names the file the ending leads to, not the name typed.
    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("bluejobs.cub already exists.\nDo you want to replace it?")});
    PivotLayout onDisk;
    ASSERT_TRUE(PivotLayout::load(path(QStringLiteral("bluejobs.cub")), &onDisk).ok());
    EXPECT_EQ(onDisk, saved);
    m_prompter.clear();
    m_prompter.answerText(path(QStringLiteral("bluejobs")));
    // This time Yes: the file now holds the changed layout.
    m_prompter.answer(Prompter::Answer::Yes);
    QTest::keyClick(p->tableView(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PivotLayout::load(path(QStringLiteral("bluejobs.cub")), &onDisk).ok());
    EXPECT_EQ(onDisk, p->pivotLayout());
    EXPECT_NE(onDisk, saved);

    // Open finds it by that name.
    p->setPivotLayout(PivotLayout::standard());
    m_prompter.clear();
    m_prompter.answerText(path(QStringLiteral("bluejobs.cub")));
    QTest::keyClick(p->tableView(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(p->pivotLayout(), onDisk);
}

// Open takes the name Save was given: "mylayout" opens the "mylayout.cub"
// Save wrote for it, a file of the very name typed comes first, and a name
// that leads to no file is named in the message.
TEST_F(PivotViewTest, OpenFindsTheFileSaveWroteForANameTypedWithoutAnEnding)
{
    auto v = openView();
    PivotWidget *p = v->pivot();
    ASSERT_TRUE(p->isVisible());
    // The user clicks into the pivot; the keys go where the focus is.
    QTableView *table = p->tableView();
    // Clicking a cell gives the table focus as a user would. Keys then go to whichever widget
    // holds focus, not straight to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
    // ASSERT_NE inside the lambda ends only the lambda, so a missing focus widget skips that one
    // key.
    auto keyClick = [](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, Qt::ControlModifier);
    };

    p->moveField(QStringLiteral("Month"), PivotWidget::Area::Columns);
    const PivotLayout mine = p->pivotLayout();
    ASSERT_NE(mine, PivotLayout::standard());
    // Saving "mylayout" writes mylayout.cub, as checked just below.
    m_prompter.answerText(path(QStringLiteral("mylayout")));
    keyClick(Qt::Key_S);
    ASSERT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Pivot file saved successfully")});
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("mylayout.cub"))));

    const struct {
        const char *typed;
        bool found;
    } cases[] = {{"mylayout", true}, {"mylayout.", true}, {"mylayout.cub", true}, {"nolayout", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        p->setPivotLayout(PivotLayout::standard());
        m_prompter.clear();
        m_prompter.answerText(path(QString::fromLatin1(c.typed)));
        keyClick(Qt::Key_O);
        if (c.found) {
            // A successful Open shows no message. The last message is printed if one appears.
            EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
            EXPECT_EQ(p->pivotLayout(), mine);
        } else {
            // The message names the file as typed, without an added ending.
            EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("The pivot file nolayout was not found.")});
            EXPECT_EQ(p->pivotLayout(), PivotLayout::standard());
        }
    }

    // A file of the name typed, without an ending, is the one opened.
    p->setPivotLayout(PivotLayout::standard());
    p->moveField(QStringLiteral("Operation"), PivotWidget::Area::Rows);
    const PivotLayout other = p->pivotLayout();
    ASSERT_NE(other, mine);
    // A file named exactly "mylayout", with no ending, now sits beside mylayout.cub. Open must
    // take this one first.
    ASSERT_TRUE(other.save(path(QStringLiteral("mylayout"))).ok());
    p->setPivotLayout(PivotLayout::standard());
    m_prompter.clear();
    m_prompter.answerText(path(QStringLiteral("mylayout")));
    keyClick(Qt::Key_O);
    EXPECT_EQ(p->pivotLayout(), other);
}

// Open through the program's own file dialog, as a user works it: the Open
// button follows the name typed (with or without its ending) from its first
// letter, and a click on it opens the file the name stands for, or says
// that none is there.
TEST_F(PivotViewTest, TheOpenDialogsOpenButtonFollowsTheNameTypedAndOpensIt)
{
    auto v = openView();
    PivotWidget *p = v->pivot();
    p->moveField(QStringLiteral("Month"), PivotWidget::Area::Columns);
    const PivotLayout mine = p->pivotLayout();
    // Saved directly, without the prompter, so only Open goes through the real dialog.
    ASSERT_TRUE(mine.save(dataDir() + QStringLiteral("mylayout.cub")).ok());
    QtPrompter dialogs;
    // The real dialogs replace the recording prompter until the restore at the end.
    installPrompter(&dialogs);

    const struct {
        const char *typed;
        bool opens;
    } cases[] = {{"mylayout", true}, {"mylayout.cub", true}, {"nolayout", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        p->setPivotLayout(PivotLayout::standard());
        // Records "0" or "1" for the Open button before the first key and after each key.
        QStringList openEnabled; // the Open button before the first key and after each
        QString said;
        // The handler is registered before Ctrl+O because that key press blocks inside the
        // dialog's modal loop, where the handler runs.
        test::whenModal(
            [&](QWidget *dialog) {
                auto *buttons = dialog->findChild<QDialogButtonBox *>();
                QPushButton *open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
                ASSERT_TRUE(open);
                // The user types once the dialog has the keys.
                ASSERT_TRUE(test::waitUntil([dialog] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
                openEnabled << QString::number(open->isEnabled());
                // One character at a time, recording the button's state after each.
                for (const QChar ch : QString::fromLatin1(c.typed)) {
                    QTest::keyClicks(QApplication::focusWidget(), QString(ch));
                    openEnabled << QString::number(open->isEnabled());
                }
                // For a missing file, a nested handler catches the message box that the Open click
                // raises, keeps its text and closes it.
                if (!c.opens)
                    test::whenModal([&](QWidget *box) {
                        said = static_cast<QMessageBox *>(box)->text();
                        static_cast<QMessageBox *>(box)->accept();
                    }, "QMessageBox");
                QTest::mouseClick(open, Qt::LeftButton);
            },
            "QFileDialog");
        QTest::keyClick(p->tableView(), Qt::Key_O, Qt::ControlModifier);
        // The button is disabled before typing and enabled from the first letter on. "nolayout"
        // expects "0" followed by eight "1"s.
        QStringList expected{QStringLiteral("0")};
        for (int i = 0; i < int(qstrlen(c.typed)); ++i)
            expected << QStringLiteral("1");
        EXPECT_EQ(openEnabled, expected);
        if (c.opens) {
            EXPECT_EQ(p->pivotLayout(), mine);
            EXPECT_EQ(said, QString());
        } else {
            EXPECT_EQ(p->pivotLayout(), PivotLayout::standard());
            EXPECT_EQ(said, QStringLiteral("The pivot file nolayout was not found."));
        }
    }
    installPrompter(&m_prompter);
}


// The pivot's Save under a name the program will not write is refused as a
// report's is, from the same check: the words say what the file is, that a
// pivot file cannot be written in its place and to choose another name,
// F1 opens where the help says reports can be saved, and nothing asks
// first whether to replace the file (the DOS version's job register, the
// stations' lock, a folder). Each stays as it was.
TEST_F(PivotViewTest, SaveRefusesTheShopsFilesAsAReportsNameBeforeAskingToReplace)
{
    // A folder standing for the older program's files, holding a job register file with a little
    // content.
    const QString dos = path(QStringLiteral("dos/"));
    ASSERT_TRUE(QDir().mkpath(dos));
    const QString jobLog = dos + QStringLiteral("Job.log");
    {
        QFile f(jobLog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(" 1") > 0);
    }
    // A folder whose name looks like a layout file.
    const QString folder = path(QStringLiteral("layouts.cub"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Makes the shop rule know the database, the data folder and this older-files folder, so all
    // three cases are shop files. It is restored at the end.
    const files::ShopFileRule before = files::setShopFileRule([&](const QString &p) {
        return shop::shopFileAt(p, {dbPath(), dataDir(), dos, QString()});
    });
    auto v = openView();
    const struct {
        const char *what;
        QString file;
        QString words;
    } cases[] = {
        {"the job register", jobLog, QStringLiteral("'%1' is the name of the DOS version's job register").arg(jobLog)},
        {"the stations' lock", dataDir() + QStringLiteral("hvdata.ldb"),
         QStringLiteral("'%1' is the file by which the stations that share the shop's data know each other")
             .arg(dataDir() + QStringLiteral("hvdata.ldb"))},
        {"a folder", folder, QStringLiteral("'%1' is a folder").arg(folder)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFileInfo::exists(c.file));
        // Bytes are kept only for files. A folder has none to compare.
        const QByteArray was = QFileInfo(c.file).isFile() ? test::bytesOf(c.file) : QByteArray();
        m_prompter.clear();
        m_prompter.answerText(c.file);
        // Yes is armed in advance, so a replace question, if asked, would be accepted. The one
        // message seen must be the refusal instead.
        m_prompter.answer(Prompter::Answer::Yes);
        QTest::keyClick(v->pivot()->tableView(), Qt::Key_S, Qt::ControlModifier);
        // Exactly one message: the refusal comes before any replace question.
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const auto &told = m_prompter.asked().last();
        EXPECT_EQ(told.text.toStdString(),
                  (c.words + QStringLiteral(": a pivot file cannot be written in its place. Choose another name.")).toStdString());
        EXPECT_EQ(told.helpAnchor, QStringLiteral("report-files"));
        if (QFileInfo(c.file).isFile())
            EXPECT_TRUE(test::bytesOf(c.file) == was);
    }
    // Nothing was written inside the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    files::setShopFileRule(before);
}

// The pivot's Save and Open open in the user's Documents folder at first,
// or in the home folder of a user who has none, never in the shared data
// folder; once a file is saved (a pivot file, a report's PDF), in the
// folder it was saved in.
TEST_F(PivotViewTest, SaveAndOpenOpenInTheDocumentsOrHomeFolderThenWhereTheUserSavedLast)
{
    for (const bool documents : {true, false}) {
        SCOPED_TRACE(documents ? "a Documents folder" : "no Documents folder");
        // A user home with or without a Documents folder.
        const test::UserHome user(documents);
        // Forgets any folder remembered from an earlier save, so each round starts from the
        // first-use folder.
        files::forgetUserFileSaved();
        auto v = openView();
        const QString first = documents ? user.documents() : user.home();
        const QString mine = user.folder(QStringLiteral("mine"));
        m_prompter.clear();
        // An empty answer cancels, but the prompter still records the folder the dialog offered.
        m_prompter.answerText(QString());
        QTest::keyClick(v->pivot()->tableView(), Qt::Key_O, Qt::ControlModifier);
        m_prompter.answerText(mine + QStringLiteral("/month.cub"));
        QTest::keyClick(v->pivot()->tableView(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QFile::exists(mine + QStringLiteral("/month.cub"))) << m_prompter.lastMessage().toStdString();
        m_prompter.answerText(QString());
        QTest::keyClick(v->pivot()->tableView(), Qt::Key_S, Qt::ControlModifier);
        m_prompter.answerText(QString());
        QTest::keyClick(v->pivot()->tableView(), Qt::Key_O, Qt::ControlModifier);
        QStringList offered;
        // The prompter records each question. Messages are dropped, leaving the kind and the
        // offered folder.
        for (const auto &a : m_prompter.asked())
            if (a.kind != QLatin1String("message"))
                offered << a.kind + QLatin1Char(' ') + a.text;
        // Open and Save both start in the first-use folder. After a save into "mine", both offer
        // "mine".
        EXPECT_EQ(offered, (QStringList{QStringLiteral("open ") + first, QStringLiteral("save ") + first,
                                        QStringLiteral("save ") + mine, QStringLiteral("open ") + mine}));
    }
}

TEST_F(PivotViewTest, MembersFilteredOutLeaveTheRowsAndTheTotals)
{
    auto v = openView();
    PivotWidget *p = v->pivot();
    // Sums logged hours with the same joins as the pivot, under any WHERE clause.
    auto hoursOf = [&](const QString &where) {
        return db().scalar(QStringLiteral(
                               "SELECT SUM(CAST(SUBSTR(ELAPSED,1,2) AS INTEGER) * 60 + CAST(SUBSTR(ELAPSED,4,2) AS INTEGER)) / 60.0 FROM MODA "
                               "INNER JOIN JOBLOG ON JOBLOG.JOB = MODA.JOB INNER JOIN EMPLOYEES ON EMPLOYEES.EMPLID = MODA.EMPLID "
                               "INNER JOIN OPN ON OPN.DEPTID || OPN.OPN = MODA.OPCODE WHERE ")
                           + where)
            .toDouble();
    };
    // "1 = 1" sums every entry. The second sum leaves one employee out, and the ASSERT proves that
    // employee has hours.
    const double all = hoursOf(QStringLiteral("1 = 1"));
    const double others = hoursOf(QStringLiteral("EMPLOYEES.NAME <> 'Tom Becker'"));
    ASSERT_LT(others, all);
    // total reads column 3 of the last row, and names reads column 1 of every row.
    auto total = [&] { return p->model()->rowTexts(p->model()->rowCount() - 1).value(3); };
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < p->model()->rowCount(); ++r)
            out << p->model()->rowTexts(r).value(1);
        return out;
    };
    ASSERT_TRUE(names().contains(QStringLiteral("Tom Becker")));

    // Untick one employee and choose OK.
    test::whenModal([](QWidget *w) {
        // The dialog's member list is found by its object name. Unticking one name and pressing
        // Return accepts.
        auto *list = w->findChild<QListWidget *>(QStringLiteral("lstMembers"));
        ASSERT_TRUE(list);
        const auto found = list->findItems(QStringLiteral("Tom Becker"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found[0]->setCheckState(Qt::Unchecked);
        QTest::keyClick(w, Qt::Key_Return);
    }, "dk::productivity::PivotMemberFilter");
    // filterMembers opens the dialog modally, where the handler registered above does its work.
    p->filterMembers(QStringLiteral("Employee"));
    EXPECT_FALSE(names().contains(QStringLiteral("Tom Becker")));
    EXPECT_EQ(total(), PivotTableModel::valueText(others));
    // The layout keeps exactly the unticked member as hidden.
    EXPECT_EQ(p->pivotLayout().hidden.value(QStringLiteral("Employee")), QSet<QString>{QStringLiteral("Tom Becker")});
    // The Employee field shows in italics in the Rows list while it has hidden members.
    EXPECT_TRUE(p->areaList(PivotWidget::Area::Rows)->findItems(QStringLiteral("Employee"), Qt::MatchExactly).value(0)->font().italic());

    // Cancel changes nothing; Show All brings every member back.
    test::whenModal([](QWidget *w) {
        // Unticking and then pressing Escape cancels, so the total stays where it was.
        w->findChild<QListWidget *>(QStringLiteral("lstMembers"))->item(0)->setCheckState(Qt::Unchecked);
        QTest::keyClick(w, Qt::Key_Escape);
    }, "dk::productivity::PivotMemberFilter");
    p->filterMembers(QStringLiteral("Employee"));
    EXPECT_EQ(total(), PivotTableModel::valueText(others));
    test::whenModal([](QWidget *w) {
        // Show All ticks every member and OK applies it, so the hidden set becomes empty.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdAll")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    }, "dk::productivity::PivotMemberFilter");
    p->filterMembers(QStringLiteral("Employee"));
    EXPECT_EQ(total(), PivotTableModel::valueText(all));
    EXPECT_TRUE(p->pivotLayout().hidden.isEmpty());
}

TEST_F(PivotViewTest, PrintsTheArrangementThroughTheReportLayer)
{
    auto v = openView();
    const QString pdf = path(QStringLiteral("pivot.pdf"));
    // Sends the print to a PDF file, so F4 produces pages that can be read back.
    v->reportControl().printer()->setOutputFileName(pdf);
    QTest::keyClick(v->pivot()->tableView(), Qt::Key_F4);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    const QStringList pages = test::pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("Job Cost Pivot")), QStringLiteral("Job Cost Pivot"));
    EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("- Page")), QStringLiteral("- Page 1 -"));
    EXPECT_TRUE(test::lineWith(pages[0], QStringLiteral("Tom Becker")).startsWith(QStringLiteral("Tom Becker")));
    // The grand total closes the last page.
    const QStringList lines = pages.last().split(QLatin1Char('\n'));
    // Only a line that begins with "Total" followed by a number matches. Subtotal rows such as "X
    // Total" do not.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return QRegularExpression(QStringLiteral("^\\s*Total\\s+\\d")).match(l).hasMatch();
    }));
    // Shift-F4 does nothing here.
    QFile::remove(pdf);
    // With the PDF removed, any file found afterwards would come from Shift-F4.
    QTest::keyClick(v->pivot()->tableView(), Qt::Key_F4, Qt::ShiftModifier);
    EXPECT_FALSE(QFile::exists(pdf));
}

// The data folder is shared: another user plants links under the names of
// the print layouts this station would make (its host's hash and its
// process number are there for anyone to see), or a FIFO under Pivot.rpt.
TEST_F(PivotViewTest, ThePrintLayoutIsMadeNewAndIsTheStationsUsersAlone)
{
    QDir().mkpath(path(QStringLiteral("home")));
    test::VictimFile victim(path(QStringLiteral("home/private.txt")));
    // The names the next report databases of this process take, with ".rpt".
    QString probe;
    // Makes and removes one temporary database to learn the names the next ones take. The pattern
    // splits a name ending "_12.mdb" into its prefix and 12.
    ASSERT_TRUE(createTempDatabase(QStringLiteral("~~"), &probe).ok());
    const auto m = QRegularExpression(QStringLiteral("^(.*_)(\\d+)\\.mdb$")).match(probe);
    ASSERT_TRUE(m.hasMatch());
    // Links to the private file are planted under the next 40 numbers with ".rpt", for example
    // "_12.rpt" through "_51.rpt".
    for (int n = m.captured(2).toInt(); n < m.captured(2).toInt() + 40; ++n)
        ASSERT_TRUE(test::plantLink(QStringLiteral("%1%2.rpt").arg(m.captured(1)).arg(n), victim.path()));
    deleteTempDatabase(probe);

    auto v = openView();
    const QString pdf = path(QStringLiteral("pivot.pdf"));
    v->reportControl().printer()->setOutputFileName(pdf);
    QTest::keyClick(v->pivot()->tableView(), Qt::Key_F4);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_FALSE(test::pdfPages(pdf).isEmpty());
    // The print wrote nothing through any planted link.
    EXPECT_TRUE(victim.untouched()) << victim.bytes().toStdString();
    // The layout and the report database made for the print: new files, the station's user's alone.
    const QDir data(state().dataDir);
    QStringList made;
    // QDir::System also lists special files. kindOf then keeps only regular files, which leaves
    // out the planted links.
    for (const QString &n : data.entryList({QStringLiteral("~~*")}, QDir::Files | QDir::System))
        if (files::kindOf(data.filePath(n)) == files::NameKind::Regular) {
            made << n;
            // 0600 lets only the owner read and write.
            EXPECT_EQ(test::modeOf(data.filePath(n)), 0600) << n.toStdString();
        }
    EXPECT_EQ(made.filter(QStringLiteral(".rpt")).size(), 1) << made.join(',').toStdString();
    EXPECT_FALSE(made.filter(QStringLiteral(".mdb")).isEmpty()) << made.join(',').toStdString();
    // Closing the view must remove the layout it made for printing.
    v.reset();
    for (const QString &n : made.filter(QStringLiteral(".rpt")))
        EXPECT_FALSE(data.exists(n)) << "the layout goes with the view";
}

TEST_F(PivotViewTest, APivotTemplateThatIsAFifoIsRefusedWithoutWaiting)
{
    const QString base = state().dataDir + QStringLiteral("Pivot.rpt");
    // The real template is replaced by a FIFO under the same name.
    ASSERT_TRUE(QFile::remove(base));
    ASSERT_TRUE(test::plantFifo(base));
    auto v = openView();
    const QString pdf = path(QStringLiteral("pivot.pdf"));
    v->reportControl().printer()->setOutputFileName(pdf);
    bool sprung = false;
    {
        // The watch lives only for the one key press, and its result is read before it goes.
        test::FifoWatch watch({base});
        QTest::keyClick(v->pivot()->tableView(), Qt::Key_F4);
        sprung = watch.sprung();
    }
    EXPECT_FALSE(sprung) << "the print waited on the FIFO";
    EXPECT_FALSE(QFile::exists(pdf));
    // The refusal names the template and says what kind of file it is.
    EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("'%1' is a FIFO").arg(base))) << m_prompter.lastMessage().toStdString();
}

class EmptyPivot : public test::ProductivityTest {
protected:
    // No departments, employees, jobs or entries: the pivot has nothing to show.
    void SetUp() override { setUpShop(false); }
};

TEST_F(EmptyPivot, NoEntriesHideThePivotUntilF5FindsSome)
{
    PivotView v;
    v.resize(900, 600);
    v.show();
    // With no entries the pivot stays hidden, and no message is shown.
    EXPECT_FALSE(v.pivot()->isVisible());
    EXPECT_EQ(m_prompter.messages(), QStringList());
    addDept(QStringLiteral("02"), QStringLiteral("Press"), 16);
    addOperation(QStringLiteral("02"), QStringLiteral("001"), QStringLiteral("Makeready"), 100);
    addEmployee(QStringLiteral("01"), QStringLiteral("Ann"), 8);
    addJob(QStringLiteral("00000001"), QStringLiteral("Acme"));
    book(QDate(2007, 8, 27), QStringLiteral("01"), QStringLiteral("08:00"), QStringLiteral("09:00"), QStringLiteral("00000001"), QStringLiteral("02001"));
    // Ctrl+F5 reloads after one complete entry is booked.
    QTest::keyClick(&v, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(v.pivot()->isVisible());
    // 08:00 to 09:00 at 100 percent shows 1.00 under Press and the employee.
    EXPECT_EQ(v.pivot()->model()->rowTexts(0).mid(0, 3), (QStringList{"Press", "Ann", "1.00"}));
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

} // namespace
