// The editable grid model: cells stored through the record editor's checks
// and outcomes, a blank row for new records, and a large table read on as
// the grid asks for more.
#include "TestServices.h"

#include "platform/db/Database.h"
#include "viewkit/RecordTableModel.h"

using namespace dk;
using viewkit::RecordTableModel;
using viewkit::TableColumn;
using shop::Values;

namespace {

// Each test gets an empty MARKUP table. model() builds a configured grid on it, and stored() reads
// the table back in key order.
class RecordTableModelTest : public test::ServicesTest {
protected:
    std::unique_ptr<db::Database> db;
    QList<Outcome> shown;

    void SetUp() override
    {
        ServicesTest::SetUp();
        db = db::Database::create(path(QStringLiteral("t.mdb")));
        db::TableDef t;
        t.name = QStringLiteral("MARKUP");
        t.fields << db::FieldDef::text("STOCKID", 10) << db::FieldDef::of("PCT", db::FieldType::Single);
        t.indexes << db::IndexDef{QStringLiteral("STOCKID"), {QStringLiteral("STOCKID")}};
        db->createTable(t);
    }
    // Both columns are editable. STOCKID is required, duplicates get a custom text, and the
    // validator refuses a negative PCT. Every emitted outcome is appended to shown, and the first
    // reload must succeed.
    std::unique_ptr<RecordTableModel> model(int pageSize = 200)
    {
        auto m = std::make_unique<RecordTableModel>(QStringLiteral("MARKUP"), QStringLiteral("STOCKID"));
        m->setConnection([this](const std::function<void(db::Database &)> &f) { f(*db); });
        m->setColumns({{QStringLiteral("STOCKID"), QStringLiteral("Stock ID"), true},
                       {QStringLiteral("PCT"), QStringLiteral("% Markup"), true, Qt::AlignRight | Qt::AlignVCenter}});
        m->setTable({QStringLiteral("STOCKID")});
        m->setPageSize(pageSize);
        m->editor().writeBackContext = nullptr;
        m->editor().requiredFields = [] { return QStringList{QStringLiteral("STOCKID")}; };
        m->editor().duplicateText = [](const Values &r) { return QStringLiteral("Stock %1 has a markup already.").arg(r.value("STOCKID")); };
        // The validator checks PCT only when the record carries it, so an edit of the key alone
        // passes.
        m->editor().validate = [](const Values &r) {
            return r.contains("PCT") && r.value("PCT").toDouble() < 0 ? Outcome::refused(QStringLiteral("A markup cannot be negative."))
                                                                      : Outcome::done();
        };
        // shown collects emitted outcomes. The cases use its size to tell a refused edit (one
        // signal) from a stored one (none).
        QObject::connect(m.get(), &RecordTableModel::outcome, [this](const Outcome &o) { shown << o; });
        EXPECT_TRUE(m->reload().ok());
        return m;
    }
    // Each row comes out as "STOCKID=PCT". A Null PCT leaves the right side empty, as in "150=".
    QStringList stored()
    {
        QStringList out;
        for (const auto &r : db->query("SELECT STOCKID, PCT FROM MARKUP ORDER BY STOCKID"))
            out << r.text("STOCKID") + '=' + r.text("PCT");
        return out;
    }
};

TEST_F(RecordTableModelTest, EditsGoThroughTheEditorsChecksAndNewRecordsThroughTheBlankRow)
{
    db->exec("INSERT INTO MARKUP (STOCKID, PCT) VALUES ('100', 45), ('200', 30)");
    auto m = model();
    m->setNewRow(true);
    // Reloading after turning on the blank row gives the two records plus that row, whose vertical
    // header reads "*".
    m->reload();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("45"));
    EXPECT_EQ(m->headerData(2, Qt::Vertical).toString(), QStringLiteral("*"));

    struct Case { int row, col; const char *text; Outcome::Kind kind; const char *message; };
    // Order matters: the first case changes row 0, and the rest act on row 1 (stock 200). The
    // refusals come from the validator (-3), number parsing ("lots"), the duplicate check ("100")
    // and the field length (11 characters against 10).
    const Case cases[] = {
        {0, 1, "12.5", Outcome::Kind::Done, ""},
        {1, 1, "-3", Outcome::Kind::Refused, "A markup cannot be negative."},
        {1, 1, "lots", Outcome::Kind::Refused, "% Markup must be a number (\"lots\" is not)."},
        {1, 0, "100", Outcome::Kind::Refused, "Stock 100 has a markup already."},
        {1, 0, "12345678901", Outcome::Kind::Refused, "Stock ID \"12345678901\" is too long: it can have at most 10 characters."},
    };
    for (const Case &c : cases) {
        shown.clear();
        const bool ok = m->setData(m->index(c.row, c.col), QString::fromUtf8(c.text));
        // setData returns true only for Done. lastOutcome keeps the kind and message, and only a
        // non-Done outcome is emitted to shown.
        EXPECT_EQ(ok, c.kind == Outcome::Kind::Done) << c.text;
        EXPECT_EQ(m->lastOutcome().kind(), c.kind) << c.text;
        EXPECT_EQ(m->lastOutcome().message(), QString::fromUtf8(c.message));
        EXPECT_EQ(shown.size(), c.kind == Outcome::Kind::Done ? 0 : 1);
    }
    EXPECT_EQ(stored(), (QStringList{"100=12.5", "200=30"}));
    EXPECT_EQ(m->data(m->index(0, 1)).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), QStringLiteral("30")) << "a refused cell keeps its value";

    // The blank row adds a record; the rows are read again.
    EXPECT_TRUE(m->setData(m->index(2, 0), QStringLiteral("150")));
    EXPECT_EQ(stored(), (QStringList{"100=12.5", "150=", "200=30"}));
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), QStringLiteral("150"));

    // Removal through the editor, several rows at once.
    EXPECT_TRUE(m->removeRecords({0, 2}).ok());
    EXPECT_EQ(stored(), QStringList{"150="});
    EXPECT_EQ(m->rowCount(), 2);
}

TEST_F(RecordTableModelTest, ALargeTableIsReadAPageAtATimeInKeyOrder)
{
    // One transaction wraps 5000 inserts. Keys go in from "05000" down to "00001", so the
    // ascending order checked later comes from the key, not from insertion.
    db->begin();
    for (int i = 5000; i > 0; --i)
        db->exec("INSERT INTO MARKUP (STOCKID, PCT) VALUES (?, ?)", {QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), i % 50});
    db->commit();
    // With a page size of 100, the first reload shows 100 rows.
    auto m = model(100);
    EXPECT_EQ(m->rowCount(), 100);
    EXPECT_TRUE(m->canFetchMore({}));
    int fetches = 0;
    while (m->canFetchMore({})) {
        m->fetchMore({});
        ++fetches;
    }
    // 5000 / 100 gives 50 pages. The reload read the first, which leaves 49 fetches.
    EXPECT_EQ(fetches, 49);
    ASSERT_EQ(m->rowCount(), 5000);
    // This samples rows 0, 997, 1994, 2991, 3988 and 4985. Row r holds key r+1 padded to five
    // digits, so row 997 shows "00998".
    for (int r = 0; r < 5000; r += 997)
        EXPECT_EQ(m->data(m->index(r, 0)).toString(), QStringLiteral("%1").arg(r + 1, 5, 10, QLatin1Char('0')));
}

} // namespace
