// The schema catalogue: what is created reads back the same, rebuilds keep
// data, and the engine refuses what the table rules refuse.
#include "TestServices.h"
#include "platform/db/Database.h"

#include <QFile>

using namespace dk::db;

namespace {

// A table of eleven fields over ten types, with a text key of size 8, defaults written as the
// catalogue stores them (a quoted text, Now(), True) and three indexes; the fixture creates it,
// and tests compare what reads back against a fresh call.
TableDef everyType()
{
    TableDef t;
    t.name = QStringLiteral("SAMPLE");
    t.fields = {
        FieldDef::text("CODE", 8).req().zeroLength(false),
        FieldDef::text("NOTE", 20).zeroLength().dflt("\"COD\""),
        FieldDef::of("BODY", FieldType::Memo).zeroLength(),
        FieldDef::of("SMALL", FieldType::Byte).dflt("0"),
        FieldDef::of("SHORT", FieldType::Integer),
        FieldDef::of("COUNT", FieldType::Long),
        FieldDef::of("RATE", FieldType::Single),
        FieldDef::of("QTY", FieldType::Double),
        FieldDef::of("AMOUNT", FieldType::Currency).dflt("0"),
        FieldDef::of("WHEN", FieldType::DateTime).dflt("Now()"),
        FieldDef::of("FLAG", FieldType::YesNo).dflt("True"),
    };
    // The NOTE index shares its field's name, which the rename and drop tests rely on; the Pair
    // index over SHORT and COUNT is what refuses the repeated pair in the refusal test.
    t.indexes = {
        IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("CODE")}, true, false},
        IndexDef{QStringLiteral("NOTE"), {QStringLiteral("NOTE")}, false, false},
        IndexDef{QStringLiteral("Pair"), {QStringLiteral("SHORT"), QStringLiteral("COUNT")}, false, true},
    };
    return t;
}

// Each test starts from a new t.db under the services' path, with SAMPLE already created, so tests
// share no rows.
class SchemaTest : public dk::test::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        db = Database::create(path("t.db"));
        db->createTable(everyType());
    }
    std::unique_ptr<Database> db;
};

TEST_F(SchemaTest, CreatedTableReadsBackWithTypesSizesRulesDefaultsAndIndexNames)
{
    // The table is asked for in lower case, yet its name reads back as created. Fields are
    // compared one by one, in order, so that a mismatch is traced to its field.
    const TableDef back = db->tableDef(QStringLiteral("sample"));
    const TableDef want = everyType();
    ASSERT_EQ(back.fields.size(), want.fields.size());
    for (int i = 0; i < want.fields.size(); ++i) {
        SCOPED_TRACE(want.fields[i].name.toStdString());
        EXPECT_EQ(back.fields[i].name, want.fields[i].name);
        EXPECT_EQ(back.fields[i].type, want.fields[i].type);
        EXPECT_EQ(back.fields[i].size, want.fields[i].size);
        EXPECT_EQ(back.fields[i].required, want.fields[i].required);
        EXPECT_EQ(back.fields[i].allowZeroLength, want.fields[i].allowZeroLength);
        EXPECT_EQ(back.fields[i].defaultValue, want.fields[i].defaultValue);
    }
    EXPECT_EQ(back.indexes, want.indexes);
    EXPECT_EQ(back.name, QStringLiteral("SAMPLE"));
}

// An index name belongs to its table: NOTE on OTHER neither clashes with nor replaces NOTE on
// SAMPLE.
TEST_F(SchemaTest, TwoTablesMayHaveIndexesOfTheSameName)
{
    TableDef other;
    other.name = QStringLiteral("OTHER");
    other.fields = {FieldDef::text("NOTE", 5)};
    other.indexes = {IndexDef{QStringLiteral("NOTE"), {QStringLiteral("NOTE")}}};
    db->createTable(other);
    EXPECT_NE(db->tableDef(QStringLiteral("OTHER")).index(QStringLiteral("NOTE")), nullptr);
    EXPECT_NE(db->tableDef(QStringLiteral("SAMPLE")).index(QStringLiteral("NOTE")), nullptr);
}

struct RefusalCase {
    const char *what;
    QString sql;
    QVariantList params;
    // The DbError number the statement must raise.
    int error; // 0: accepted
};

// Cases run in order and accepted ones leave their rows: DUP is inserted first so that both
// duplicate cases have a key to clash with, and B9 clashes only because B8 has already stored the
// pair (1, 1). Every other case uses a key of its own.
TEST_F(SchemaTest, EngineRefusesOverlongEmptyMissingDuplicateOutOfRangeAndMistypedValues)
{
    db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE) VALUES ('DUP')"));
    const QString ins = QStringLiteral("INSERT INTO SAMPLE (CODE, NOTE, SMALL, SHORT, COUNT, BODY, FLAG) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const QVariant null;
    // Ranges traced: 32768 is one over an Integer's highest value of 32767, while -32768 is
    // accepted; a Byte takes 0 to 255; 1 << 31 is 2147483648, one over a Long's highest value.
    // "dup" clashes with "DUP" because keys compare without case.
    const std::vector<RefusalCase> cases = {
        {"a text over its size", ins, {"123456789", null, null, null, null, null, null}, err::TooLong},
        {"a text at its size", ins, {"12345678", null, null, null, null, null, null}, 0},
        {"an empty text where zero length is refused", ins, {"", null, null, null, null, null, null}, err::ZeroLength},
        {"an empty text where zero length is allowed", ins, {"A1", "", null, null, null, "", null}, 0},
        {"a Null in a required field", ins, {null, null, null, null, null, null, null}, err::NullInRequired},
        {"a duplicate key", ins, {"DUP", null, null, null, null, null, null}, err::Duplicate},
        {"a duplicate key in another case", ins, {"dup", null, null, null, null, null, null}, err::Duplicate},
        {"an Integer above 16 bits", ins, {"B1", null, null, 32768, null, null, null}, err::Overflow},
        {"an Integer at its lowest", ins, {"B2", null, null, -32768, null, null, null}, 0},
        {"a Byte of 256", ins, {"B3", null, 256, null, null, null, null}, err::Overflow},
        {"a Byte below 0", ins, {"B4", null, -1, null, null, null, null}, err::Overflow},
        {"a Long above 32 bits", ins, {"B5", null, null, null, qint64(1) << 31, null, null}, err::Overflow},
        {"a word in a number field", ins, {"B6", null, null, "ten", null, null, null}, err::TypeMismatch},
        {"a number typed as text", ins, {"B7", null, null, "12", null, null, null}, 0},
        {"a unique pair twice", QStringLiteral("INSERT INTO SAMPLE (CODE, SHORT, COUNT) VALUES (?, 1, 1)"), {"B8"}, 0},
        {"the same unique pair again", QStringLiteral("INSERT INTO SAMPLE (CODE, SHORT, COUNT) VALUES (?, 1, 1)"), {"B9"}, err::Duplicate},
        {"a date that is not one", QStringLiteral("INSERT INTO SAMPLE (CODE, [WHEN]) VALUES (?, 'soon')"), {"C1"}, err::TypeMismatch},
        {"an apostrophe in a text", ins, {"O'N", "Bob's", null, null, null, null, null}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Stays 0 when nothing is thrown; an exception other than DbError leaves the loop and
        // fails the test.
        int got = 0;
        try {
            db->exec(c.sql, c.params);
        } catch (const DbError &e) {
            got = e.number();
        }
        EXPECT_EQ(got, c.error);
    }
}

TEST_F(SchemaTest, DefaultsFillRowsAddedWithoutTheField)
{
    db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE) VALUES ('X')"));
    // 'x' finds the row added as 'X'. The stored default "\"COD\"" reads back as COD; SHORT has no
    // default, so it stays Null.
    const Row r = *db->first(QStringLiteral("SELECT * FROM SAMPLE WHERE CODE = 'x'"));
    EXPECT_EQ(r.text("NOTE"), QStringLiteral("COD"));
    EXPECT_TRUE(r.flag("FLAG"));
    EXPECT_EQ(r.integer("SMALL"), 0);
    EXPECT_TRUE(r.dateTime("WHEN").isValid());
    EXPECT_TRUE(r.isNull("SHORT"));
}

TEST_F(SchemaTest, TypeChangeKeepsRowsPositionIndexesAndDefaults)
{
    db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE, SHORT, COUNT, NOTE) VALUES ('A', 7, 1, 'n1')"));
    db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE, SHORT, COUNT, NOTE) VALUES ('B', -3, 2, 'n2')"));
    FieldDef f = *db->tableDef(QStringLiteral("SAMPLE")).field(QStringLiteral("SHORT"));
    f.type = FieldType::Double;
    db->alterField(QStringLiteral("SAMPLE"), QStringLiteral("SHORT"), f);

    const TableDef back = db->tableDef(QStringLiteral("SAMPLE"));
    // SHORT stays fifth (0-based 4, after CODE, NOTE, BODY and SMALL), so the rebuild keeps field
    // order rather than appending the changed field.
    EXPECT_EQ(back.fieldIndex(QStringLiteral("SHORT")), 4);
    EXPECT_EQ(back.field(QStringLiteral("SHORT"))->type, FieldType::Double);
    EXPECT_EQ(back.field(QStringLiteral("NOTE"))->defaultValue, QStringLiteral("\"COD\""));
    EXPECT_EQ(back.indexes, everyType().indexes);
    const Rows rows = db->query(QStringLiteral("SELECT CODE, SHORT FROM SAMPLE ORDER BY CODE"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0].number("SHORT"), 7.0);
    EXPECT_DOUBLE_EQ(rows[1].number("SHORT"), -3.0);
    // The table can now hold what the old type could not.
    db->exec(QStringLiteral("UPDATE SAMPLE SET SHORT = 2.5 WHERE CODE = 'A'"));
}

TEST_F(SchemaTest, RenamedFieldKeepsItsDataPositionAndIndex)
{
    db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE, NOTE) VALUES ('A', 'kept')"));
    // The old name is then given in lower case, so alterField finds it as findTable does. REMARK
    // takes NOTE's place at 1, and the index keeps its name NOTE while it now lists REMARK.
    FieldDef f = *db->tableDef(QStringLiteral("SAMPLE")).field(QStringLiteral("NOTE"));
    f.name = QStringLiteral("REMARK");
    db->alterField(QStringLiteral("SAMPLE"), QStringLiteral("note"), f);
    const TableDef back = db->tableDef(QStringLiteral("SAMPLE"));
    EXPECT_EQ(back.fieldIndex(QStringLiteral("REMARK")), 1);
    EXPECT_LT(back.fieldIndex(QStringLiteral("NOTE")), 0);
    ASSERT_NE(back.index(QStringLiteral("NOTE")), nullptr);
    EXPECT_EQ(back.index(QStringLiteral("NOTE"))->fields, QStringList({QStringLiteral("REMARK")}));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT REMARK FROM SAMPLE WHERE CODE = 'A'")).toString(), QStringLiteral("kept"));
}

TEST_F(SchemaTest, RefusedRebuildLeavesTableAsItWas)
{
    // The 14-character note cannot fit a size of 4, so the rebuild must fail on copying the row.
    db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE, NOTE) VALUES ('A', 'long note here')"));
    FieldDef f = *db->tableDef(QStringLiteral("SAMPLE")).field(QStringLiteral("NOTE"));
    f.size = 4; // the row's text no longer fits
    EXPECT_THROW(db->alterField(QStringLiteral("SAMPLE"), QStringLiteral("NOTE"), f), DbError);
    // The size is still 20, the text is whole, and a depth of 0 shows that the failed rebuild left
    // no transaction open.
    EXPECT_EQ(db->tableDef(QStringLiteral("SAMPLE")).field(QStringLiteral("NOTE"))->size, 20);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NOTE FROM SAMPLE")).toString(), QStringLiteral("long note here"));
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(SchemaTest, AddedAutoNumberNumbersExistingRowsInTheOrderTheyWereAdded)
{
    // Inserted Z, A, M: ordered by ID, Z comes first and M last, which is the order they were
    // added rather than alphabetical order (where A would lead).
    for (const char *c : {"Z", "A", "M"})
        db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE) VALUES (?)"), {c});
    db->addField(QStringLiteral("SAMPLE"), FieldDef::of("ID", FieldType::AutoNumber));
    const Rows rows = db->query(QStringLiteral("SELECT CODE, ID FROM SAMPLE ORDER BY ID"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].text("CODE"), "Z");
    EXPECT_EQ(rows[2].text("CODE"), "M");
    db->exec(QStringLiteral("INSERT INTO SAMPLE (CODE) VALUES ('N')"));
    // The next row gets the highest ID plus one, so numbering carries on from the rows that were
    // numbered.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ID FROM SAMPLE WHERE CODE = 'N'")).toLongLong(), rows[2].integer("ID") + 1);
    EXPECT_EQ(db->tableDef(QStringLiteral("SAMPLE")).fields.last().type, FieldType::AutoNumber);
}

TEST_F(SchemaTest, DroppedFieldTakesItsIndexesWithIt)
{
    // Dropping NOTE removes the index of the same name; PrimaryKey, over CODE, is left.
    db->dropField(QStringLiteral("SAMPLE"), QStringLiteral("NOTE"));
    const TableDef back = db->tableDef(QStringLiteral("SAMPLE"));
    EXPECT_LT(back.fieldIndex(QStringLiteral("NOTE")), 0);
    EXPECT_EQ(back.index(QStringLiteral("NOTE")), nullptr);
    EXPECT_NE(back.index(QStringLiteral("PrimaryKey")), nullptr);
}

TEST_F(SchemaTest, TablesAreFoundWithoutRegardToCase)
{
    // The name comes back as stored; a prefix such as "SAMP" finds nothing, and creating SAMPLE
    // again is refused.
    EXPECT_EQ(db->findTable(QStringLiteral("Sample")), QStringLiteral("SAMPLE"));
    EXPECT_TRUE(db->hasField(QStringLiteral("sample"), QStringLiteral("qty")));
    EXPECT_TRUE(db->findTable(QStringLiteral("SAMP")).isEmpty());
    EXPECT_THROW(db->createTable(everyType()), DbError);
}

// A name is found as the engine finds it, which folds the case of ASCII
// letters alone: "coût" and "COÛT" are two tables to it, "prîx" and "PRÎX"
// two fields, and each is found as itself, whatever the case of its ASCII
// letters.
TEST_F(SchemaTest, NamesAreFoundAsTheEngineFindsThem)
{
    // Both tables can exist only because û is not folded: the two names differ in that letter.
    db->exec(QStringLiteral("CREATE TABLE \"coût\" (\"prîx\" TEXT)"));
    db->exec(QStringLiteral("CREATE TABLE \"COÛT\" (\"TAUX\" TEXT, \"prîx\" TEXT, \"PRÎX\" TEXT)"));
    const struct {
        const char *asked;
        const char *found;
        int fields;
    } tables[] = {{"coût", "coût", 1}, {"COÛT", "COÛT", 3}, {"CoûT", "coût", 1}, {"cOÛt", "COÛT", 3}};
    for (const auto &t : tables) {
        SCOPED_TRACE(t.asked);
        EXPECT_EQ(db->findTable(QString::fromUtf8(t.asked)).toStdString(), t.found);
        EXPECT_EQ(db->tableDef(QString::fromUtf8(t.asked)).fields.size(), t.fields);
    }
    const TableDef both = db->tableDef(QStringLiteral("COÛT"));
    // "PRîX" matches "prîx" at 1 and "prÎx" matches "PRÎX" at 2, the same way.
    EXPECT_EQ(both.fieldIndex(QStringLiteral("PRîX")), 1);
    EXPECT_EQ(both.fieldIndex(QStringLiteral("prÎx")), 2);
    EXPECT_EQ(db->query(QStringLiteral("SELECT * FROM \"COÛT\"")).size(), 0);
    // Values go in by position: TAUX '1', prîx 'a', PRÎX 'b'.
    db->exec(QStringLiteral("INSERT INTO \"COÛT\" VALUES ('1', 'a', 'b')"));
    const Rows rows = db->query(QStringLiteral("SELECT * FROM \"COÛT\""));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().text(QStringLiteral("PRÎX")).toStdString(), "b");
    EXPECT_EQ(rows.first().text(QStringLiteral("Prîx")).toStdString(), "a");
}

} // namespace
