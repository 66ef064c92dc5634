// The one cost rule: labour priced per line at its own department's rate,
// material priced per transaction, totals equal to the sum of their rows.
#include "DatabaseFixture.h"

#include "shop/cost/CostRule.h"
#include "shop/DateRange.h"

#include <QDate>
#include <QTime>

using namespace dk;
using namespace dk::cost;

namespace {

class CostRuleTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_db = open();
        // Two departments with equal markup, different rates; one chargeable
        // operation at 100 %, one at 50 %, one not chargeable.
        m_db->exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES "
                                  "('10', 'Press', 50, 20, 8), ('20', 'Bindery', 30, 20, 8)"));
        m_db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) VALUES "
                                  "('10', '001', 'Run', 100, '10001'), ('10', '002', 'Wash', 0, '10002'), "
                                  "('20', '001', 'Fold', 50, '20001')"));
        m_db->exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\", THOUSPERCTN, COST1RATE, COST2RATE, COST3RATE, "
                                  "COST1IND, COST2IND, COST3IND) VALUES "
                                  "(1, '0100', 'Offset 70#', '2', '40', '30', '20', 1, 2, 5), "
                                  "(2, '0200', 'Cover 80#', '1', '90', '80', '70', 1, 2, 3)"));
        m_db->exec(QStringLiteral("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) VALUES ('0100', 25)"));
        m_db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, STATUS) VALUES ('00000001', 0), ('00000002', 1)"));
    }
    void TearDown() override
    {
        m_db.reset();
        DatabaseTest::TearDown();
    }

    void labour(const QString &job, const QDate &day, const QString &elapsed, const QString &code, QVariant orderBy = {})
    {
        m_db->exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                  "VALUES (?,?,'01',?,?,?,?,?)"),
                   {job, day, QDateTime(QDate(1899, 12, 30), QTime(8, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0)), elapsed,
                    code, orderBy});
    }
    // A stock item priced at three rates per thousand sheets from its carton
    // breaks, with its markup.
    void markedUpStock(int record, const QString &id, const QString &thousPerCtn, const QStringList &rates, int ind2, int ind3,
                       double markup)
    {
        m_db->exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\", THOUSPERCTN, COST1RATE, COST2RATE, COST3RATE, "
                                  "COST1IND, COST2IND, COST3IND) VALUES (?, ?, 'Paper', ?, ?, ?, ?, 1, ?, ?)"),
                   {record, id, thousPerCtn, rates.value(0), rates.value(1), rates.value(2), ind2, ind3});
        m_db->exec(QStringLiteral("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) VALUES (?, ?)"), {id, markup});
    }
    void material(const QString &job, const QDateTime &when, const QString &stock, double qty)
    {
        m_db->exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, ELAPSED, JOB, MATLCODE, QTY) VALUES (?,'01','00:00',?,?,?)"),
                   {when, job, stock, qty});
    }

    std::unique_ptr<db::Database> m_db;
    const QDate m_day{2026, 3, 2};
};

// The readings of elapsed texts and stored numbers are text::storedMinutes
// and text::leadingNumber, tested with their cases in the platform tests.
TEST(CostRule, Prices)
{
    // Breaks in cartons of thousPerCtn thousand sheets; a quantity equal to a
    // break takes the next rate; with no carton size every quantity takes rate three.
    const StockPricing p{2, 40, 30, 20, 2, 5};
    const struct { double qty; double cost; } prices[] = {
        {3999, 3999 * 40 / 1000.0}, {4000, 4000 * 30 / 1000.0}, {9999, 9999 * 30 / 1000.0}, {10000, 10000 * 20 / 1000.0},
    };
    for (const auto &c : prices)
        EXPECT_DOUBLE_EQ(materialCost(p, c.qty), c.cost) << c.qty;
    EXPECT_DOUBLE_EQ(materialCost(StockPricing{0, 40, 30, 20, 2, 5}, 100), 2.0);

    EXPECT_DOUBLE_EQ(labourCost(90, 50, 50), 37.5);
    EXPECT_DOUBLE_EQ(labourCost(90, 50, 0), 0);
    EXPECT_DOUBLE_EQ(labourCost(90, 50, std::nullopt), 0);
}

TEST_F(CostRuleTest, LabourIsPricedPerLineAtItsOwnDepartmentsRate)
{
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("10:00"), QStringLiteral("10001")); // 10 h at 50
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("02:00"), QStringLiteral("10002")); // 2 h not chargeable
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("04:00"), QStringLiteral("20001")); // 4 h at 30 * 50 %
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("01:00"), QStringLiteral("99999")); // a break code
    // The two rows of a material booking: a quantity that looks like an operation code.
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("00:00"), QStringLiteral("0100"), 1);
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("00:00"), QStringLiteral("10001"), 2);

    const JobCost c = jobCost(*m_db, CostScope{QStringLiteral("00000001")});
    ASSERT_EQ(c.labour.size(), 2);
    EXPECT_EQ(c.labour[0].deptId, QStringLiteral("10"));
    EXPECT_EQ(c.labour[0].chargeableMinutes, 600);
    EXPECT_EQ(c.labour[0].nonChargeableMinutes, 120);
    EXPECT_DOUBLE_EQ(c.labour[0].cost, 500);   // never (50 + 0) / 2 per hour
    EXPECT_DOUBLE_EQ(c.labour[0].retail, 600);
    EXPECT_DOUBLE_EQ(c.labour[1].cost, 60);    // 4 h * 30 * 50 %
    EXPECT_DOUBLE_EQ(c.totals.labourCost, 560);
    EXPECT_EQ(c.totals.chargeableMinutes, 840);
}

TEST_F(CostRuleTest, MaterialIsPricedPerTransactionAndIdenticalBookingsStayTwo)
{
    const QDateTime at(m_day, QTime(10, 0));
    material(QStringLiteral("00000001"), at, QStringLiteral("0100"), 3000);
    material(QStringLiteral("00000001"), at, QStringLiteral("0100"), 3000); // the same booking again
    material(QStringLiteral("00000001"), at, QStringLiteral("0200"), 500);  // no markup row
    material(QStringLiteral("00000001"), at, QStringLiteral("7777"), 500);  // no such stock item

    const JobCost c = jobCost(*m_db, CostScope{QStringLiteral("00000001")});
    ASSERT_EQ(c.material.size(), 2);
    EXPECT_DOUBLE_EQ(c.material[0].qty, 6000);
    EXPECT_EQ(c.material[0].transactions, 2);
    EXPECT_DOUBLE_EQ(c.material[0].cost, 2 * 3000 * 40 / 1000.0); // each below the 4000 break
    ASSERT_TRUE(c.material[0].retail);
    EXPECT_DOUBLE_EQ(*c.material[0].retail, 240 * 1.25);
    EXPECT_FALSE(c.material[1].markup);
    EXPECT_FALSE(c.material[1].retail);
    EXPECT_DOUBLE_EQ(c.totals.materialCost, 240 + 45);
    EXPECT_DOUBLE_EQ(c.totals.materialRetail, 300); // the item without a markup adds nothing
    EXPECT_DOUBLE_EQ(c.totals.qty, 6500);
}

TEST_F(CostRuleTest, ScopesLimitByDaysJobsAndStatus)
{
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("01:00"), QStringLiteral("10001"));
    labour(QStringLiteral("00000002"), m_day.addDays(1), QStringLiteral("02:00"), QStringLiteral("10001"));
    // A booking late on the last day of the range still counts.
    material(QStringLiteral("00000001"), QDateTime(m_day, QTime(23, 30)), QStringLiteral("0100"), 100);

    CostScope day;
    day.from = m_day;
    day.to = m_day;
    const JobCost c = jobCost(*m_db, day);
    EXPECT_EQ(c.totals.chargeableMinutes, 60);
    EXPECT_EQ(c.material.size(), 1);

    CostScope open;
    open.openJobsOnly = true;
    const QList<JobCostSum> sums = costPerJob(*m_db, open);
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].job, QStringLiteral("00000001"));
    EXPECT_DOUBLE_EQ(sums[0].labourCost, 50);
    EXPECT_DOUBLE_EQ(sums[0].materialCost, 4);

    // The other job's status is closed: only it is left with closed jobs.
    CostScope closed;
    closed.closedJobsOnly = true;
    const QList<JobCostSum> closedSums = costPerJob(*m_db, closed);
    ASSERT_EQ(closedSums.size(), 1);
    EXPECT_EQ(closedSums[0].job, QStringLiteral("00000002"));
    EXPECT_EQ(closedSums[0].chargeableMinutes, 120);

    CostScope range;
    range.jobFrom = QStringLiteral("00000002");
    range.jobTo = QStringLiteral("00000009");
    EXPECT_EQ(jobCost(*m_db, range).totals.chargeableMinutes, 120);

    const JobCost none = jobCost(*m_db, CostScope{QStringLiteral("00000099")});
    EXPECT_TRUE(none.labour.isEmpty());
    EXPECT_TRUE(none.material.isEmpty());
    EXPECT_DOUBLE_EQ(none.totals.cost(), 0);
}

// A job number comes back once its job is archived, and the archived job's
// transactions stay in MODA for the shift and productivity figures: they are
// known by the archived lines that stand for them (day, employee, starting
// minute, code), to the minute as the DOS day files give them again, and no
// figure of the live job of the number takes them. The live job's own
// bookings count, one identical to an archived one too.
TEST_F(CostRuleTest, AnArchivedJobsTransactionsAreNoneOfTheLiveJobOfItsNumber)
{
    const QString job = QStringLiteral("00000001");
    const auto archived = [&](const QTime &at, const QString &code, QVariant orderBy) {
        m_db->exec(QStringLiteral("INSERT INTO JOBDETLARCH (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                  "VALUES (?, ?, '01', ?, ?, '00:00', ?, ?)"),
                   {job, m_day, QDateTime(m_day, at), QDateTime(m_day, at), code, orderBy});
    };
    // Two identical bookings of 500 sheets of 0100 and one of 0200, each its
    // stock line and quantity line; an hour on operation 10001 at 08:00.
    for (int i = 0; i < 2; ++i) {
        archived(QTime(10, 15, 42), QStringLiteral("0100"), 1);
        archived(QTime(10, 15, 42), QStringLiteral("500"), 2);
    }
    archived(QTime(11, 0), QStringLiteral("0200"), 1);
    archived(QTime(11, 0), QStringLiteral("100"), 2);
    m_db->exec(QStringLiteral("INSERT INTO JOBDETLARCH (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE) "
                              "VALUES (?, ?, '01', ?, ?, '01:00', '10001')"),
               {job, m_day, QDateTime(QDate(1899, 12, 30), QTime(8, 0)), QDateTime(QDate(1899, 12, 30), QTime(9, 0))});

    const auto transaction = [&](const QDate &day, const QString &empl, const QTime &at, const QString &stock, double qty) {
        m_db->exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, MATLCODE, QTY) "
                                  "VALUES (?, ?, ?, ?, ?, ?, '00:00', ?, ?, ?)"),
                   {day, empl, QDateTime(day, at), QDateTime(day, at), at.toString(QStringLiteral("HH:mm")),
                    at.toString(QStringLiteral("HH:mm")), job, stock, qty});
    };
    const struct { QDate day; const char *empl; QTime at; const char *stock; double qty; bool own; } bookings[] = {
        {m_day, "01", QTime(10, 15), "0100", 500, false}, // the archived ones, to the minute
        {m_day, "01", QTime(10, 15), "0100", 500, false},
        {m_day, "01", QTime(11, 0), "0200", 100, false},
        {m_day, "01", QTime(10, 15), "0100", 500, true},  // a third identical: the live job's
        {m_day, "02", QTime(11, 0), "0200", 100, true},   // another employee
        {m_day, "01", QTime(11, 1), "0200", 100, true},   // another minute
        {m_day.addDays(1), "01", QTime(10, 15), "0100", 500, true},
    };
    for (const auto &b : bookings)
        transaction(b.day, QString::fromLatin1(b.empl), b.at, QString::fromLatin1(b.stock), b.qty);
    // Labour: the archived hour, and one of the live job's at the minute of
    // an archived stock line.
    for (const QTime &at : {QTime(8, 0), QTime(10, 15)})
        m_db->exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) "
                                  "VALUES (?, '01', ?, ?, ?, ?, '01:00', ?, '10001')"),
                   {m_day, QDateTime(QDate(1899, 12, 30), at), QDateTime(QDate(1899, 12, 30), at.addSecs(3600)),
                    at.toString(QStringLiteral("HH:mm")), at.addSecs(3600).toString(QStringLiteral("HH:mm")), job});

    const JobCost c = jobCost(*m_db, CostScope{job});
    ASSERT_EQ(c.material.size(), 2);
    EXPECT_EQ(c.material[0].transactions, 2);
    EXPECT_DOUBLE_EQ(c.material[0].qty, 1000);
    EXPECT_DOUBLE_EQ(c.material[0].cost, 2 * 500 * 40 / 1000.0);
    EXPECT_EQ(c.material[1].transactions, 2);
    EXPECT_DOUBLE_EQ(c.material[1].cost, 2 * 100 * 90 / 1000.0);
    EXPECT_DOUBLE_EQ(c.totals.materialCost, 40 + 18);

    QStringList own;
    for (const db::Row &r : m_db->query(QStringLiteral("SELECT SLOGINTIME, EMPLID, COALESCE(MATLCODE, OPCODE) AS CODE FROM MODA WHERE ")
                                         + ownTransactionSql(QStringLiteral("MODA")) + QStringLiteral(" ORDER BY ID")))
        own << r.text(QStringLiteral("SLOGINTIME")) + QLatin1Char(' ') + r.text(QStringLiteral("EMPLID")) + QLatin1Char(' ') + r.text(QStringLiteral("CODE"));
    EXPECT_EQ(own, (QStringList{"10:15 01 0100", "11:00 02 0200", "11:01 01 0200", "10:15 01 0100", "10:15 01 10001"}));
}

// The cost rule takes its days as every store does (dateRangeSql): bookings
// at the edges of a range count alike in both, open ends included.
TEST_F(CostRuleTest, DaysAreTakenByTheStoresWholeDayRule)
{
    const QDate first = m_day, last = m_day.addDays(2);
    for (const QDateTime &when : {QDateTime(first.addDays(-1), QTime(23, 59, 59)), QDateTime(first, QTime(0, 0)),
                                  QDateTime(last, QTime(23, 59, 59)), QDateTime(last.addDays(1), QTime(0, 0))})
        material(QStringLiteral("00000001"), when, QStringLiteral("0100"), 100);
    const struct { shop::DateRange range; int bookings; } cases[] = {
        {{first, last}, 2}, {{first, {}}, 3}, {{{}, last}, 3}, {{}, 4}, {{last, last}, 1}, {{last.addDays(1), {}}, 1},
    };
    for (const auto &c : cases) {
        QVariantList params;
        const QString days = shop::dateRangeSql(QStringLiteral("DATE"), c.range, &params);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM MODA") + (days.isEmpty() ? QString() : QStringLiteral(" WHERE ") + days);
        EXPECT_EQ(m_db->scalar(sql, params).toInt(), c.bookings) << qPrintable(shop::dateRangeText(c.range));
        CostScope s;
        if (!c.range.first.isNull())
            s.from = c.range.first;
        if (!c.range.last.isNull())
            s.to = c.range.last;
        const JobCost cost = jobCost(*m_db, s);
        EXPECT_EQ(cost.material.isEmpty() ? 0 : cost.material[0].transactions, c.bookings) << qPrintable(shop::dateRangeText(c.range));
    }
}

TEST(CostRule, MoneyIsRoundedToWholeCentsAndAddedInCents)
{
    // Halves away from zero, as the decimal amount reads: 1.005 is held as
    // 1.00499999... and still rounds up.
    const struct { double amount; qint64 cents; } amounts[] = {
        {612.625, 61263}, {1.005, 101}, {2.675, 268}, {-1.005, -101}, {0.004999, 0}, {811.195, 81120}, {0, 0}, {5105.425, 510543},
    };
    for (const auto &a : amounts) {
        EXPECT_EQ(centsOf(a.amount), a.cents) << a.amount;
        EXPECT_DOUBLE_EQ(roundedCents(a.amount), a.cents / 100.0) << a.amount;
    }
    // Ten dimes are a dollar, not 0.9999999999999999.
    MoneyTotal dimes;
    for (int i = 0; i < 10; ++i)
        dimes.add(0.1);
    EXPECT_EQ(dimes.value(), 1.0);
    // Prices of single transactions as rows show them.
    EXPECT_DOUBLE_EQ(labourValue(390, 72.5, 100), 471.25);
    EXPECT_DOUBLE_EQ(labourValue(7, 12.34, 100), 1.44); // 1.4397 to the cent
    EXPECT_DOUBLE_EQ(materialValue(StockPricing{1, 12.345, 0, 0, 99, 99}, 1000), 12.35);
}

TEST_F(CostRuleTest, EachRowIsRoundedOnceAndTotalsAreTheSumsOfTheRows)
{
    // The rows of a job whose unrounded retail adds to 811.195: the rows show
    // 612.63, 64.80 and 133.77, and the total must be 811.20, not 811.19.
    m_db->exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES "
                              "('30', 'Litho', 72.5, 30, 8), ('40', 'Trim', 36, 20, 8)"));
    m_db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) VALUES "
                              "('30', '001', 'Run', 100, '30001'), ('40', '001', 'Cut', 100, '40001')"));
    markedUpStock(3, QStringLiteral("0101"), QStringLiteral("5"), {QStringLiteral("9.8"), QStringLiteral("9.8"), QStringLiteral("9.8")},
                  99, 99, 30);
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("06:30"), QStringLiteral("30001"));
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("01:30"), QStringLiteral("40001"));
    material(QStringLiteral("00000001"), QDateTime(m_day, QTime(9, 0)), QStringLiteral("0101"), 10500);

    const JobCost c = jobCost(*m_db, CostScope{QStringLiteral("00000001")});
    ASSERT_EQ(c.labour.size(), 2);
    ASSERT_EQ(c.material.size(), 1);
    EXPECT_DOUBLE_EQ(c.labour[0].cost, 471.25);
    EXPECT_DOUBLE_EQ(c.labour[0].retail, 612.63); // 612.625: rounded once, from the unrounded cost
    EXPECT_DOUBLE_EQ(c.labour[1].retail, 64.80);
    EXPECT_DOUBLE_EQ(*c.material[0].retail, 133.77);
    EXPECT_EQ(c.totals.retail(), 811.20);
    EXPECT_EQ(c.totals.labourRetail, 677.43);
    EXPECT_EQ(c.totals.cost(), 628.15);

    // The per-job sums of the work-in-process views are the same sums.
    const QList<JobCostSum> sums = costPerJob(*m_db, CostScope{QStringLiteral("00000001")});
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(centsOf(sums[0].labourRetail + sums[0].materialRetail), 81120);
    EXPECT_EQ(sums[0].labourRetail, 677.43);
}

// A row whose cost is not whole cents: its retail comes from the cost as
// worked out, not from the cost as shown. Two minutes at $50.00 an hour cost
// 1.6666..., shown 1.67; at 25 % the retail is 2.0833..., shown 2.08 (1.67
// marked up would show 2.09). Two sheets at $142.00 a thousand cost 0.284,
// shown 0.28; at 30 % the retail is 0.3692, shown 0.37 (0.28 marked up
// would show 0.36).
TEST_F(CostRuleTest, RetailIsWorkedOutFromTheCostBeforeItIsRounded)
{
    m_db->exec(QStringLiteral("UPDATE DEPTS SET PercentMarkup = 25 WHERE DEPTID = '10'"));
    markedUpStock(3, QStringLiteral("0300"), QStringLiteral("1"), {QStringLiteral("142"), QStringLiteral("131"), QStringLiteral("124")},
                  2, 8, 30);
    labour(QStringLiteral("00000001"), m_day, QStringLiteral("00:02"), QStringLiteral("10001"));
    material(QStringLiteral("00000001"), QDateTime(m_day, QTime(9, 0)), QStringLiteral("0300"), 2);

    const JobCost c = jobCost(*m_db, CostScope{QStringLiteral("00000001")});
    ASSERT_EQ(c.labour.size(), 1);
    ASSERT_EQ(c.material.size(), 1);
    EXPECT_DOUBLE_EQ(c.labour[0].cost, 1.67);
    EXPECT_DOUBLE_EQ(c.labour[0].retail, 2.08);
    EXPECT_DOUBLE_EQ(c.material[0].cost, 0.28);
    ASSERT_TRUE(c.material[0].retail);
    EXPECT_DOUBLE_EQ(*c.material[0].retail, 0.37);
    EXPECT_EQ(c.totals.retail(), 2.45);
    const QList<JobCostSum> sums = costPerJob(*m_db, CostScope{QStringLiteral("00000001")});
    ASSERT_EQ(sums.size(), 1);
    EXPECT_EQ(sums[0].labourRetail, 2.08);
    EXPECT_EQ(sums[0].materialRetail, 0.37);
}

} // namespace
