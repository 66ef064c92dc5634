// The program's tables as the check leaves them: their layouts as the shop's
// other programs expect them, and what the engine refuses in them.
#include "DatabaseFixture.h"

#include "database/SchemaCheck.h"

using namespace dk;
using namespace dk::db;

namespace {

// Every test here starts from the fixture's database after checkDatabase has been run on it with
// true as its second argument; should the check return false, the test stops before its body runs.
class TableRulesTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ASSERT_TRUE(checkDatabase(dbPath(), true));
    }
};

// One wanted field, as tableDef should report it; zeroLength is only looked at for Text and Memo
// fields, so the other types carry false there.
struct FieldWant { const char *name; FieldType type; int size; bool required; bool zeroLength; const char *dflt; };

// Holds the wanted fields against the table's first fields position by position, so fields after
// them pass unchecked; then holds the index names, in the order tableDef gives them, against the
// list, the primary key marked by a trailing asterisk, as "PrimaryKey*".
void expectLayout(Database &db, const char *table, const std::vector<FieldWant> &want, const QStringList &indexes)
{
    const TableDef def = db.tableDef(table);
    // Keeps def.fields[i] below from reading past the end; on failure gtest returns from this
    // helper only, and the calling test goes on to the next table.
    ASSERT_GE(def.fields.size(), int(want.size())) << table;
    for (size_t i = 0; i < want.size(); ++i) {
        const FieldDef &f = def.fields[int(i)];
        // A failure names its field as TABLE.FIELD, such as JOBLOG.STATUS, since one call checks
        // up to 21 fields.
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(table, want[i].name).toStdString());
        EXPECT_EQ(f.name, QString::fromLatin1(want[i].name));
        EXPECT_EQ(f.type, want[i].type);
        EXPECT_EQ(f.size, want[i].size);
        EXPECT_EQ(f.required, want[i].required);
        // The zero-length rule is only held for text kinds; a Long or DateTime field's flag is not
        // compared at all.
        if (f.type == FieldType::Text || f.type == FieldType::Memo) {
            EXPECT_EQ(f.allowZeroLength, want[i].zeroLength);
        }
        EXPECT_EQ(f.defaultValue, QString::fromLatin1(want[i].dflt));
    }
    QStringList names;
    for (const auto &ix : def.indexes)
        names << ix.name + (ix.primary ? QStringLiteral("*") : QString());
    EXPECT_EQ(names, indexes) << table;
}

TEST_F(TableRulesTest, JobRegisterAndLabourLinesHaveTheirLayouts)
{
    auto db = open();
    using T = FieldType;
    // The 21 fields of JOBLOG in their order; STATUS is its one field with a default given, "0".
    // Past the primary key the indexes come in name order.
    expectLayout(*db, "JOBLOG",
                 {{"JOB", T::Text, 8, true, false, ""}, {"STARTDATE", T::DateTime, 0, false, false, ""},
                  {"PROOFDATE", T::DateTime, 0, false, false, ""}, {"DUEDATE", T::DateTime, 0, false, false, ""},
                  {"ACCTNO", T::Text, 10, false, true, ""}, {"ACCTNAME", T::Text, 25, false, true, ""},
                  {"PRODCODE", T::Text, 2, false, true, ""}, {"PHONE", T::Text, 14, false, true, ""},
                  {"QUOTENO", T::Text, 8, false, true, ""}, {"ESTCOST", T::Single, 0, false, false, ""},
                  {"STOCKNO", T::Text, 4, false, true, ""}, {"DESCRIPTION", T::Text, 255, false, true, ""},
                  {"DESC", T::Text, 47, false, true, ""}, {"DESC2", T::Text, 29, false, true, ""},
                  {"QTY", T::Long, 0, false, false, ""}, {"STATUS", T::Byte, 0, false, false, "0"},
                  {"PRESSDATE", T::DateTime, 0, false, false, ""}, {"BINDDATE", T::DateTime, 0, false, false, ""},
                  {"DUETIME", T::DateTime, 0, false, false, ""}, {"ESTHRS", T::Text, 8, false, true, ""},
                  {"CSRCODE", T::Text, 2, false, true, ""}},
                 {"PrimaryKey*", "ACCTNO", "CSRCODE", "DUEDATE", "PRODCODE", "PROOFDATE", "STARTDATE", "STATUS"});
    // JOB has no primary key: its seven indexes come in the order listed, not by name, with
    // JobCost last.
    expectLayout(*db, "JOB",
                 {{"JOB", T::Text, 8, true, false, ""}, {"DATE", T::DateTime, 0, true, false, ""},
                  {"EMPLID", T::Text, 4, true, false, ""}, {"LOGINTIME", T::DateTime, 0, true, false, ""},
                  {"LOGOUTTIME", T::DateTime, 0, true, false, ""}, {"ELAPSED", T::Text, 10, false, false, ""},
                  {"CODE", T::Text, 8, true, false, ""}, {"ORDERBY", T::Integer, 0, false, false, ""},
                  {"ID", T::AutoNumber, 0, true, false, ""}},
                 {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "CODE", "JobCost"});
    expectLayout(*db, "MAXJOB", {{"JOB", T::Text, 8, true, false, ""}}, {});
    expectLayout(*db, "STOCKMARKUP", {{"STOCKID", T::Text, 4, true, false, ""}, {"MARKUP", T::Single, 0, false, false, ""}}, {"PrimaryKey*"});
    expectLayout(*db, "TESTDB", {{"TEST", T::Text, 1, false, true, ""}, {"DATETEST", T::DateTime, 0, false, false, ""}}, {});
    // JOBARCH is only checked for its count of 20 fields and for lacking DESCRIPTION, which
    // fieldIndex reports with a negative number.
    const TableDef arch = db->tableDef(QStringLiteral("JOBARCH"));
    EXPECT_EQ(arch.fields.size(), 20);
    EXPECT_LT(arch.fieldIndex(QStringLiteral("DESCRIPTION")), 0);
    // STOCK's 42 fields end with CWT and NUMPARTS, at positions 40 and 41.
    const TableDef stock = db->tableDef(QStringLiteral("STOCK"));
    EXPECT_EQ(stock.fields.size(), 42);
    EXPECT_EQ(stock.fields.at(40).name, QStringLiteral("CWT"));
    EXPECT_EQ(stock.fields.at(41).name, QStringLiteral("NUMPARTS"));
}

struct Refusal {
    const char *what;
    QString sql;
    QVariantList params;
    // A case with 0 passes only if exec throws nothing; any other case needs a DbError carrying
    // exactly this number.
    int error; // 0 when the row is accepted
};

TEST_F(TableRulesTest, RealTablesRefuseOverlongEmptyMissingDuplicateAndOutOfRangeValues)
{
    auto db = open();
    // The seeded job 00000001 and stock item 0101 give the duplicate cases below a row to collide
    // with.
    db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00000001')"));
    db->exec(QStringLiteral("INSERT INTO STOCK (STOCKID) VALUES ('0101')"));
    // A default QVariant is bound as NULL, for the line without a date.
    const QVariant null;
    // The six required fields of JOB other than the AutoNumber ID, so a line lacking nothing else
    // is accepted.
    const QString jobLine = QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, CODE) VALUES (?,?,?,?,?,?)");
    const QDate d(2024, 3, 1);
    const QTime t(8, 0);
    // The cases run in order on one database and the rows accepted stay: the third markup is a
    // duplicate only because the one before it went in, and the job 00000002 and client Z are read
    // back below.
    const std::vector<Refusal> cases = {
        {"a job without a number", "INSERT INTO JOBLOG (ACCTNO) VALUES ('A')", {}, err::NullInRequired},
        {"a job with an empty number", "INSERT INTO JOBLOG (JOB) VALUES ('')", {}, err::ZeroLength},
        {"the same job number twice", "INSERT INTO JOBLOG (JOB) VALUES ('00000001')", {}, err::Duplicate},
        {"a job number over eight characters", "INSERT INTO JOBLOG (JOB) VALUES ('000000001')", {}, err::TooLong},
        {"empty texts in a job", "INSERT INTO JOBLOG (JOB, ACCTNO, \"DESC\", CSRCODE) VALUES ('00000002', '', '', '')", {}, 0},
        {"a status beyond a byte", "INSERT INTO JOBLOG (JOB, STATUS) VALUES ('00000003', 300)", {}, err::Overflow},
        {"a labour line", jobLine, {"1", d, "01", t, t, "02001"}, 0},
        {"the same labour line again", jobLine, {"1", d, "01", t, t, "02001"}, 0},
        {"a line without a date", jobLine, {"1", null, "01", t, t, "02001"}, err::NullInRequired},
        {"a line with an empty employee", jobLine, {"1", d, "", t, t, "02001"}, err::ZeroLength},
        {"a line with an empty code", jobLine, {"1", d, "01", t, t, ""}, err::ZeroLength},
        {"a material quantity over eight characters", jobLine, {"1", d, "01", t, t, "123456789"}, err::TooLong},
        {"an empty client id", "INSERT INTO CLIENT (CLIENTID) VALUES ('')", {}, err::ZeroLength},
        {"an empty client name", "INSERT INTO CLIENT (CLIENTID, NAME) VALUES ('X', '')", {}, err::ZeroLength},
        {"an empty cell phone", "INSERT INTO CLIENT (CLIENTID, CELLPHONE) VALUES ('Y', '')", {}, err::ZeroLength},
        {"an empty client phone", "INSERT INTO CLIENT (CLIENTID, PHONE) VALUES ('Z', '')", {}, 0},
        {"a stock id of five characters", "INSERT INTO STOCK (STOCKID) VALUES ('01010')", {}, err::TooLong},
        {"a stock item twice", "INSERT INTO STOCK (STOCKID) VALUES ('0101')", {}, err::Duplicate},
        {"a description of 23 characters", "INSERT INTO STOCK (STOCKID, \"DESC\") VALUES ('0102', '12345678901234567890123')", {}, err::TooLong},
        {"a second markup for an item", "INSERT INTO STOCKMARKUP (STOCKID, MARKUP) VALUES ('0101', 30)", {}, 0},
        {"a third markup for the same item", "INSERT INTO STOCKMARKUP (STOCKID, MARKUP) VALUES ('0101', 30)", {}, err::Duplicate},
        {"a stock category without its bound", "INSERT INTO STOCKCAT (ID) VALUES (9)", {}, err::NullInRequired},
        {"an operation with a blank number", "INSERT INTO OPN (DEPTID, OPN) VALUES ('01', '')", {}, err::ZeroLength},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // got stays 0 when exec throws nothing, so an accepted row matches an error of 0; an
        // exception other than DbError leaves the loop and fails the test.
        int got = 0;
        try {
            db->exec(c.sql, c.params);
        } catch (const DbError &e) {
            got = e.number();
        }
        EXPECT_EQ(got, c.error);
    }
    // The job from the empty-texts case: STATUS was not given and takes its default 0, while
    // PHONE, with no default, stays null.
    const Row job = *db->first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00000002'"));
    EXPECT_EQ(job.integer("STATUS"), 0);
    EXPECT_TRUE(job.isNull("PHONE"));
    // Client Z was inserted with only CLIENTID and PHONE, so these values are CLIENT's defaults as
    // filled in by the table.
    const Row client = *db->first(QStringLiteral("SELECT * FROM CLIENT WHERE CLIENTID = 'Z'"));
    EXPECT_EQ(client.text("ACCTTYPE"), QStringLiteral("COD"));
    EXPECT_TRUE(client.flag("TAX"));
    EXPECT_EQ(client.number("CREDITLIMIT"), 0.0);
    EXPECT_TRUE(client.dateTime("INVOICEDATE").isValid());
    // Stock 0101 was seeded with its id alone: AVAIL and DEC read back as the text "0", and
    // WTSHEET is null.
    const Row stock = *db->first(QStringLiteral("SELECT * FROM STOCK WHERE STOCKID = '0101'"));
    EXPECT_EQ(stock.text("AVAIL"), QStringLiteral("0"));
    EXPECT_EQ(stock.text("DEC"), QStringLiteral("0"));
    EXPECT_TRUE(stock.isNull("WTSHEET"));
}

} // namespace
