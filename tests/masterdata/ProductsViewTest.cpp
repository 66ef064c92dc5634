// The products view, and the DOS write-back flow every member view shares.
#include "MasterDataFixture.h"

#include "database/Messages.h"
#include "database/SchemaCheck.h"
#include "masterdata/ProductsView.h"

namespace dk::test {

using masterdata::ProductsView;
using Mode = viewkit::MaintenanceView::Mode;

class ProductsViewTest : public MasterDataTest {
protected:
    ProductsView *openView()
    {
        auto *v = new ProductsView;
        show(v);
        return v;
    }
    void addProduct(ProductsView *v, const QString &id, const QString &desc)
    {
        key(v, Qt::Key_Insert);
        type(v, "txtProductID", id);
        type(v, "txtDesc", desc);
        key(v, Qt::Key_F10);
    }
};

TEST_F(ProductsViewTest, ANumberIdIsFilledOutToTwoDigitsAndOneOfLettersStoredAsTyped)
{
    auto *v = openView();
    addProduct(v, "9", "Stickers");
    EXPECT_EQ(label(v, "lblProductID"), "09");
    addProduct(v, "AB", "Banners");
    EXPECT_EQ(rows("SELECT PRODUCTID, \"DESC\" FROM PROD WHERE PRODUCTID IN ('9', '09', 'AB') ORDER BY PRODUCTID"),
              (QStringList{"09|Stickers", "AB|Banners"}));
    EXPECT_EQ(label(v, "lblProductID"), "AB");
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(ProductsViewTest, AnOlderDatabaseWithoutTheTableTakesProductsAfterStartUp)
{
    exec("DROP TABLE PROD");
    ASSERT_TRUE(checkDatabase(state().dbPath, false)); // the start-up's schema check
    auto *v = openView();
    EXPECT_TRUE(v->mayHost());
    addProduct(v, "01", "Cards");
    EXPECT_EQ(rows("SELECT PRODUCTID, \"DESC\" FROM PROD"), QStringList{"01|Cards"});
}

TEST_F(ProductsViewTest, StandAloneModeWritesNoDosFiles)
{
    auto *v = openView();
    addProduct(v, "07", "Postcards");
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(m_dos.calls.isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '07'").toInt(), 0);
}

TEST_F(ProductsViewTest, CompatibleModeWritesBackBeforeTheRow)
{
    compatibleMode();
    auto *v = openView();
    // The hook runs before the row is stored: the row is not there yet.
    int rowsDuringHook = -1;
    m_dos.during = [&] { rowsDuringHook = scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '07'").toInt(); };
    addProduct(v, "07", "Postcards");
    EXPECT_EQ(m_dos.calls, QStringList{"writeProd 07 (adding)"});
    EXPECT_EQ(rowsDuringHook, 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '07'").toInt(), 1);

    // An edit hands over the stored id, so that a changed id rewrites the old record.
    m_dos.calls.clear();
    key(v, Qt::Key_F2);
    type(v, "txtProductID", "08");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_dos.calls, QStringList{"writeProd 08"});
    EXPECT_EQ(m_dos.lastProd.storedProductId, "07");
    EXPECT_EQ(m_dos.lastProd.desc, "Postcards");

    // A delete hands over the stored id and description.
    m_dos.calls.clear();
    m_dos.during = nullptr;
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(m_dos.calls, QStringList{"deleteProd 08/Postcards"});
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '08'").toInt(), 0);
}

TEST_F(ProductsViewTest, AnIdTheDosFileHeldAlreadyStillSavesTheNewRow)
{
    compatibleMode();
    m_dos.clearAdding = true;
    auto *v = openView();
    addProduct(v, "07", "Postcards");
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '07'").toInt(), 1);
    EXPECT_EQ(label(v, "lblProductID"), "07") << "the view stays on the saved row";
}

TEST_F(ProductsViewTest, AFailedWriteBackLeavesTheDatabaseAsItWas)
{
    compatibleMode();
    auto *v = openView();
    const QStringList before = rows("SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID");

    // A failure: the warning with the support request; the entry stays on
    // screen, and Esc drops it.
    m_dos.answer = dk::Outcome::failed(70, "Permission denied");
    key(v, Qt::Key_F2);
    type(v, "txtDesc", "Cards");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.lastMessage(), withSupport("Error 70: Permission denied"));
    EXPECT_EQ(m_prompter.asked().last().title, "Halvorsten Tamberlund - Dravick");
    EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning);
    EXPECT_EQ(v->mode(), Mode::Editing);
    EXPECT_EQ(box(v, "txtDesc")->text(), "Cards");
    key(v, Qt::Key_Escape);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(label(v, "lblDesc"), "Business cards");

    // A value the DOS file cannot take: said, and the typing stays to be corrected.
    m_dos.answer = dk::Outcome::refused("The product id AB cannot be written to the DOS product file.");
    key(v, Qt::Key_Insert);
    type(v, "txtProductID", "AB");
    type(v, "txtDesc", "Banners");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.lastMessage(), "The product id AB cannot be written to the DOS product file.");
    EXPECT_EQ(v->mode(), Mode::Adding);
    EXPECT_EQ(box(v, "txtProductID")->text(), "AB");
    key(v, Qt::Key_Escape);

    // A failed delete: the row stays and stays current.
    m_dos.answer = dk::Outcome::failed(75, "Path/File access error");
    key(v, Qt::Key_End);
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(m_prompter.lastMessage(), withSupport("Error 75: Path/File access error"));
    EXPECT_EQ(label(v, "lblProductID"), "06");
    EXPECT_EQ(rows("SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID"), before);
}

TEST_F(ProductsViewTest, ARowTheDatabaseRefusesNeverReachesTheDosFiles)
{
    compatibleMode();
    auto *v = openView();
    // The row is written first, inside the save's transaction: a table that
    // refuses it stops the save before the write-back.
    exec("CREATE TRIGGER no_new_products BEFORE INSERT ON PROD BEGIN SELECT RAISE(ABORT, 'refused'); END");
    addProduct(v, "07", "Postcards");
    EXPECT_TRUE(m_dos.calls.isEmpty()) << m_dos.calls.join(", ").toStdString();
    EXPECT_TRUE(m_prompter.lastMessage().contains("refused")) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(v->mode(), Mode::Adding) << "the typing stays";
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '07'").toInt(), 0);
}

TEST_F(ProductsViewTest, TheWriteBackRunsAfterTheRowAndARefusalRollsTheRowBack)
{
    compatibleMode();
    auto *v = openView();
    // While the DOS files are written the new description is not yet
    // visible to other stations: the row waits for the commit.
    QStringList seenByOthers;
    m_dos.during = [&] { seenByOthers << scalar("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '01'").toString(); };
    m_dos.answer = dk::Outcome::refused("The description cannot be written to the DOS product file.");
    key(v, Qt::Key_F2);
    type(v, "txtDesc", "Folded cards");
    key(v, Qt::Key_F10);
    EXPECT_EQ(seenByOthers, QStringList{"Business cards"});
    EXPECT_EQ(m_prompter.lastMessage(), "The description cannot be written to the DOS product file.");
    EXPECT_EQ(v->mode(), Mode::Editing);
    EXPECT_EQ(scalar("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '01'").toString(), "Business cards");

    // Accepted, the same edit lands.
    m_dos.answer = dk::Outcome::done();
    key(v, Qt::Key_F10);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(scalar("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '01'").toString(), "Folded cards");
}

} // namespace dk::test
