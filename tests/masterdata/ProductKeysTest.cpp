// A product is one record in PROD and one in Product.dat, whichever way its
// id was typed: added, edited and deleted in compatible mode with the DOS
// library's writers, keyed where the focus is; and a shop where an older
// save split a product (PROD "7", Product.dat "07", a second record beside
// it) holds it once in each again after its next save.
#include "MasterDataFixture.h"

#include "dos/files/DosFiles.h"
#include "masterdata/ProductsView.h"
#include "shop/DosWriteContext.h"

#include <QFile>

namespace dk::test {

using Mode = viewkit::MaintenanceView::Mode;

class ProductKeys : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        masterdata::setDosHooks(masterdata::defaultDosHooks());
        compatibleMode();
        // Product.dat holds the sample shop's products, as the program wrote them.
        for (const QString &row : rows("SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID")) {
            bool adding = true;
            ASSERT_TRUE(dos::writeDOSProd(shop::dosContext(), {row.section('|', 0, 0), row.section('|', 1), QString()}, adding).ok());
        }
    }
    masterdata::ProductsView *openView()
    {
        auto *v = new masterdata::ProductsView;
        show(v);
        return v;
    }
    QByteArray productFile()
    {
        QFile f(dosDir() + "Product.dat");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void writeProductFile(const QByteArray &bytes)
    {
        QFile f(dosDir() + "Product.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray record(const char *id, const char *desc) { return (QByteArray(id) + ' ' + desc).leftJustified(43, ' '); }
    QStringList prodRows() { return rows("SELECT PRODUCTID || '|' || \"DESC\" FROM PROD ORDER BY PRODUCTID"); }
    // Product.dat's records as PROD's rows read ("07|Walk tags"), in code
    // order, and what its header counts against what it holds.
    QStringList productRecords()
    {
        const QByteArray file = productFile();
        QStringList records;
        for (qsizetype at = 43; at + 43 <= file.size(); at += 43)
            records << QString::fromLatin1(file.mid(at, 2)) + '|' + QString::fromLatin1(file.mid(at + 3, 40)).trimmed();
        records.sort();
        EXPECT_EQ(file.left(2).toInt(), records.size() + 1) << "the header counts the records";
        return records;
    }
    // The two stores hold the same products, each once.
    void expectStoresAlike(const char *step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(prodRows(), productRecords());
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    }
};

TEST_F(ProductKeys, AProductIsOneRecordInBothStoresAddedEditedAndDeleted)
{
    const struct { const char *typed, *stored; } cases[] = {{"7", "07"}, {"42", "42"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto *v = openView();
        // Ins: the keys go to Product ID.
        press(Qt::Key_Insert);
        typeHere(c.typed);
        press(Qt::Key_Tab);
        typeHere("Walk tags");
        press(Qt::Key_F10);
        ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(label(v, "lblProductID"), c.stored);
        EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = ?", {c.stored}), QStringList{"Walk tags"});
        expectStoresAlike("added");

        // F2: the keys go to Product ID; Tab to Desc, typed over it.
        press(Qt::Key_F2);
        press(Qt::Key_Tab);
        typeHere("Walk tags two");
        press(Qt::Key_F10);
        ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = ?", {c.stored}), QStringList{"Walk tags two"});
        expectStoresAlike("edited");

        m_prompter.answer(Prompter::Answer::Yes);
        press(Qt::Key_D, Qt::AltModifier);
        m_prompter.clear();
        EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = ?", {c.stored}).toInt(), 0);
        expectStoresAlike("deleted");
        closeWindows();
    }
}

// A product an older save split: PROD holds 7, Product.dat 07 and a second
// record of it that an edit appended. Its next save leaves one record in
// each store under 07; a delete takes every record of it from the file; a
// new product 07 is the one already on file.
TEST_F(ProductKeys, AProductAnOlderSaveSplitIsOneRecordInEachStoreAfterItsNextSave)
{
    const QByteArray sample = productFile();
    const QByteArray split = QByteArray("09") + sample.mid(2) + record("07", "Walk tags") + record("07", "Walk tags two");
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "deleted" : "edited");
        exec("DELETE FROM PROD WHERE PRODUCTID IN ('7', '07')");
        exec("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES ('7', 'Walk tags two')");
        writeProductFile(split);
        auto *v = openView();
        press(Qt::Key_End);
        ASSERT_EQ(label(v, "lblProductID"), "7");
        if (deleting) {
            m_prompter.answer(Prompter::Answer::Yes);
            press(Qt::Key_D, Qt::AltModifier);
            m_prompter.clear();
            EXPECT_EQ(productFile(), sample + "\r\n");
        } else {
            press(Qt::Key_F2);
            press(Qt::Key_Tab);
            typeHere("Walk labels");
            press(Qt::Key_F10);
            ASSERT_EQ(v->mode(), Mode::Browse) << m_prompter.lastMessage().toStdString();
            EXPECT_EQ(label(v, "lblProductID"), "07");
            EXPECT_EQ(rows("SELECT PRODUCTID, \"DESC\" FROM PROD WHERE PRODUCTID IN ('7', '07')"), QStringList{"07|Walk labels"});
            EXPECT_EQ(productFile(), QByteArray("08") + sample.mid(2) + record("07", "Walk labels") + "\r\n");
        }
        expectStoresAlike("after the save");
        closeWindows();
    }

    // PROD's 7 is product 07: a new 07 (or 7) is refused as one in use, and
    // Find takes either form to it.
    exec("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES ('7', 'Walk tags')");
    const QStringList before = prodRows();
    auto *v = openView();
    for (const char *typed : {"07", "7"}) {
        SCOPED_TRACE(typed);
        m_prompter.clear();
        press(Qt::Key_Insert);
        typeHere(typed);
        press(Qt::Key_Tab);
        typeHere("Walk cards");
        press(Qt::Key_F10);
        EXPECT_EQ(m_prompter.lastMessage(), "Product ID 07 is already in use.");
        EXPECT_EQ(v->mode(), Mode::Adding);
        press(Qt::Key_Escape);
        EXPECT_EQ(prodRows(), before);
        press(Qt::Key_Home);
        m_prompter.answerText(typed);
        press(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(label(v, "lblProductID"), "7");
    }
}

} // namespace dk::test
