// The five standard break codes and the start-up data fixes.
#include "DatabaseFixture.h"

#include "database/BreakCodes.h"

using namespace dk;
using namespace dk::db;

namespace {

// Fixture for the break-code tests; it adds helpers that read the loaded codes and refill CONCUR.
class BreakCodesTest : public test::DatabaseTest {
protected:
    // Reads positions 1 to 5 of state().breakCodes in order, so index 0 never takes part in a
    // comparison.
    QStringList codes() const
    {
        QStringList out;
        for (int k = 1; k <= 5; ++k)
            out << state().breakCodes[k];
        return out;
    }
    // Empties CONCUR before inserting, so each case sees only its own rows. A null QVariant on
    // either side is stored as NULL.
    void setConcur(const std::vector<std::pair<QVariant, QVariant>> &rows)
    {
        auto db = open();
        db->exec(QStringLiteral("DELETE FROM CONCUR"));
        for (const auto &r : rows)
            db->exec(QStringLiteral("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES (?, ?)"), {r.first, r.second});
    }
    // The codes expected at positions 1 to 5 when CONCUR gives nothing usable for a position.
    const QStringList defaults{"88887", "88888", "88889", "88890", "99999"};
};

TEST_F(BreakCodesTest, PositionsFollowTheRecordNumbers)
{
    const QVariant null;
    // Position k takes the OPCODE of the row whose RECNUM is k. In "a further code that sorts
    // first", RECNUM 6 lies outside 1..5 and is dropped even though "00001" sorts first. In "a
    // Null and an empty code", RECNUM 2 and 4 keep 88888 and 88890. Rows with a null RECNUM, or
    // with RECNUM 9, leave all five at their defaults.
    const struct { const char *what; std::vector<std::pair<QVariant, QVariant>> rows; QStringList want; } cases[] = {
        {"an empty table", {}, defaults},
        {"three rows", {{"10001", 1}, {"10002", 2}, {"10003", 3}}, {"10001", "10002", "10003", "88890", "99999"}},
        {"a further code that sorts first", {{"00001", 6}, {"20001", 1}, {"20002", 2}, {"20003", 3}, {"20004", 4}, {"20005", 5}},
         {"20001", "20002", "20003", "20004", "20005"}},
        {"a Null and an empty code", {{null, 2}, {"", 4}, {"30001", 1}}, {"30001", "88888", "88889", "88890", "99999"}},
        {"rows without a number", {{"40001", null}, {"40002", 9}}, defaults},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setConcur(c.rows);
        // Clears the codes before each load. Getting the defaults back from an empty state shows
        // that loadBreakCodes writes the defaults itself.
        state().breakCodes = {};
        loadBreakCodes(dbPath());
        EXPECT_EQ(codes(), c.want);
    }
}

TEST_F(BreakCodesTest, UnreadableSourcesGiveTheDefaults)
{
    loadBreakCodes(path(QStringLiteral("missing.mdb")));
    EXPECT_EQ(codes(), defaults);
    setConcur({{"10001", 1}});
    // CONCUR had a usable row before it was dropped, and position 1 holds junk. The defaults
    // coming back show that a failed read overwrites what was there rather than keeping it.
    open()->dropTable(QStringLiteral("CONCUR"));
    state().breakCodes[1] = QStringLiteral("junk");
    loadBreakCodes(dbPath());
    EXPECT_EQ(codes(), defaults);
}

TEST_F(BreakCodesTest, StartupFixesAddShiftCodesRewriteOldTransactionsAndAddNonStock)
{
    auto db = open();
    // A CONCUR row with a NULL code at RECNUM 4. After the fixes it reads 88890, and the count
    // stays 2, so the row was filled rather than joined by a duplicate.
    db->exec(QStringLiteral("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES (NULL, 4)"));
    // START and END become the shift codes 88889 and 88890, and 02001 is left alone.
    for (const char *code : {"START", "END", "02001", "START"})
        db->exec(QStringLiteral("INSERT INTO MODA (JOB, OPCODE) VALUES ('00000001', ?)"), {code});
    EXPECT_EQ(runStartupFixes().message(), QString());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(OPCODE || ':' || RECNUM) FROM (SELECT * FROM CONCUR ORDER BY RECNUM)")).toString(),
              QStringLiteral("88889:3,88890:4"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(OPCODE) FROM (SELECT OPCODE FROM MODA ORDER BY rowid)")).toString(), QStringLiteral("88889,88890,02001,88889"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT RECORD || ' ' || \"DESC\" FROM STOCK WHERE STOCKID = '9999'")).toString(), QStringLiteral("9999 NON-STOCK"));
    // The next start finds everything in place.
    EXPECT_EQ(runStartupFixes().message(), QString());
    // A second run adds no second NON-STOCK item and no further CONCUR rows.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM STOCK")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM CONCUR")).toInt(), 2);
}

TEST_F(BreakCodesTest, AShiftCodeAlreadyThereIsUsedAsItIs)
{
    // The existing code at RECNUM 3 is used for START in place of the default 88889.
    setConcur({{"55555", 3}});
    open()->exec(QStringLiteral("INSERT INTO MODA (JOB, OPCODE) VALUES ('1', 'START')"));
    EXPECT_EQ(runStartupFixes().message(), QString());
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT OPCODE FROM MODA")).toString(), QStringLiteral("55555"));
}

TEST_F(BreakCodesTest, AFailedStepUndoesTheWholeFix)
{
    auto db = open();
    db->exec(QStringLiteral("INSERT INTO MODA (JOB, OPCODE) VALUES ('1', 'START')"));
    // Dropping STOCK makes the fix fail. CONCUR staying empty and MODA keeping START show that the
    // steps already done were rolled back.
    db->dropTable(QStringLiteral("STOCK"));
    const QString error = startupFixesText(runStartupFixes());
    EXPECT_TRUE(error.startsWith(QStringLiteral("While updating the MODA table, Error 3078 was raised: "))) << error.toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM CONCUR")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT OPCODE FROM MODA")).toString(), QStringLiteral("START"));
}

} // namespace
