// The views in compatible mode with the DOS library's writers: what lands in
// the DOS files, and what a failure or a refusal of theirs leaves behind.
#include "MasterDataFixture.h"

#include "masterdata/BreakCodesDialog.h"
#include "masterdata/DepartmentsView.h"
#include "masterdata/OperationsView.h"
#include "masterdata/ProductsView.h"
#include "shop/DosWriteContext.h"
#include "shop/RecordEditor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace dk::test {

using Mode = viewkit::MaintenanceView::Mode;

class DosWriteBackTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        masterdata::setDosHooks(masterdata::defaultDosHooks());
        compatibleMode();
    }
    QByteArray dosFile(const QString &name)
    {
        QFile f(state().dosDir + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Operations opened on department 4, a new operation 7 "Shrink wrap"
    // typed (80 % cost, 2500 an hour), not saved yet.
    masterdata::OperationsView *typeShrinkWrapForDepartment4()
    {
        auto *ops = openView<masterdata::OperationsView>();
        type(ops, "txtDeptID", "4");
        QTest::keyClick(box(ops, "txtDeptID"), Qt::Key_Return);
        key(ops, Qt::Key_Insert);
        type(ops, "txtOpCode", "7");
        type(ops, "txtDesc", "Shrink wrap");
        type(ops, "txtPctCost", "80");
        type(ops, "txtStd", "2500");
        return ops;
    }
    template <class V>
    V *openView()
    {
        auto *v = new V;
        show(v);
        return v;
    }
};

TEST_F(DosWriteBackTest, DepartmentsReachDeptDatAndLeaveIt)
{
    auto *v = openView<masterdata::DepartmentsView>();
    key(v, Qt::Key_Insert);
    type(v, "txtDeptID", "7");
    type(v, "txtName", "Mailing");
    type(v, "txtCostHr", "30");
    type(v, "txtPctMkup", "10");
    type(v, "txtHrsDay", "8");
    key(v, Qt::Key_F10);
    ASSERT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(dosFile("Dept.dat"), QByteArray("07Mailing                 30    10 "));
    EXPECT_EQ(dosFile("DeptHrs.dat"), QByteArray("8     "));
    EXPECT_EQ(scalar("SELECT DEPT FROM DEPTS WHERE DEPTID = '07'").toString(), "Mailing");

    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(dosFile("Dept.dat"), QByteArray("\r\n"));
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTS WHERE DEPTID = '07'").toInt(), 0);
}

TEST_F(DosWriteBackTest, AValueTheDosRecordCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    auto *v = openView<masterdata::DepartmentsView>();
    key(v, Qt::Key_Insert);
    type(v, "txtDeptID", "7");
    type(v, "txtName", "Mailing");
    type(v, "txtCostHr", "1234.567");
    key(v, Qt::Key_F10);
    EXPECT_FALSE(m_prompter.lastMessage().isEmpty());
    EXPECT_FALSE(m_prompter.lastMessage().startsWith("Error ")) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(v->mode(), Mode::Adding);
    EXPECT_EQ(box(v, "txtCostHr")->text(), "1234.567");
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTS WHERE DEPTID = '07'").toInt(), 0);
    EXPECT_FALSE(QFile::exists(state().dosDir + "Dept.dat") && !dosFile("Dept.dat").isEmpty());
}

TEST_F(DosWriteBackTest, AFolderThatCannotBeWrittenLeavesTheDatabaseAlone)
{
    state().dosDir = dir() + QStringLiteral("/no such folder/");
    auto *v = openView<masterdata::ProductsView>();
    key(v, Qt::Key_Insert);
    type(v, "txtProductID", "07");
    type(v, "txtDesc", "Postcards");
    key(v, Qt::Key_F10);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith("Error ")) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(v->mode(), Mode::Adding) << "the entry stays on screen";
    EXPECT_EQ(box(v, "txtDesc")->text(), "Postcards");
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '07'").toInt(), 0);
}

TEST_F(DosWriteBackTest, ProductsAndOperationsFiles)
{
    auto *prod = openView<masterdata::ProductsView>();
    key(prod, Qt::Key_Insert);
    type(prod, "txtProductID", "7");
    type(prod, "txtDesc", "Letterhead");
    key(prod, Qt::Key_F10);
    const QByteArray product = dosFile("Product.dat");
    EXPECT_EQ(product.size(), 86);
    EXPECT_TRUE(product.startsWith("02 Code=Last Record with File Initialized"));
    EXPECT_EQ(product.mid(43), QByteArray("07 Letterhead").leftJustified(43, ' '));
    EXPECT_EQ(scalar("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '07'").toString(), "Letterhead");

    auto *ops = typeShrinkWrapForDepartment4();
    key(ops, Qt::Key_F10);
    ASSERT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    const QList<QByteArray> lines = dosFile("Shi04.dat").split('\n');
    ASSERT_GE(lines.size(), 42);
    EXPECT_EQ(lines[6].trimmed(), "04007");
    EXPECT_EQ(lines[20].trimmed(), "Shrink wrap");
    EXPECT_EQ(lines[34].trimmed(), "80");
    EXPECT_EQ(scalar("SELECT OpCode FROM OPN WHERE DEPTID = '04' AND OPN = '007'").toString(), "04007");
}

// Station A shows department 01 (and starts an edit of its name); station B
// meanwhile renumbers it or changes its cost, its record in Dept.dat with
// it. The write-back finds a record by the values A read, so A's save, or
// A's delete, is refused in words that say so and writes nothing: DEPTS and
// Dept.dat stay as B left them. Seeing the record as it stands drops A's entry.
TEST_F(DosWriteBackTest, AChangeOfARecordAnotherStationChangedMeanwhileIsRefusedAndWritesNothing)
{
    const struct {
        const char *what;
        const char *id;   // B's department number
        const char *cost; // B's cost per hour
        bool deleting;
    } cases[] = {
        {"a save after B renumbered it", "09", "48", false},
        {"a save after B changed its cost", "01", "52", false},
        {"a delete after B changed its cost", "01", "52", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM DEPTS WHERE DEPTID IN ('01', '09')");
        exec("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES ('01', 'Prepress', 48, 25, 8)");
        QFile::remove(state().dosDir + "Dept.dat");
        QFile::remove(state().dosDir + "DeptHrs.dat");
        auto *v = openView<masterdata::DepartmentsView>();
        ASSERT_EQ(label(v, "lblDeptID"), "01");
        if (!c.deleting) {
            key(v, Qt::Key_F2);
            ASSERT_EQ(v->mode(), Mode::Editing);
            press(Qt::Key_Tab);
            typeHere("Prepress and Design");
        }

        // Station B saves its change on its own connection, by the record editor's road.
        {
            auto db = open();
            shop::RecordEditor b(QStringLiteral("DEPTS"), QStringLiteral("DEPTID"));
            ASSERT_TRUE(b.loadLayout(*db).ok());
            b.writeBackContext = [] { return shop::dosContext(); };
            b.writeDos = masterdata::writeDeptToDos;
            const shop::Values was{{"DEPTID", "01"}, {"DEPT", "Prepress"}, {"CostPerHour", "48"}, {"PercentMarkup", "25"}, {"HrsDay", "8"}};
            shop::Values now = was;
            now["DEPTID"] = QString::fromLatin1(c.id);
            now["CostPerHour"] = QString::fromLatin1(c.cost);
            qint64 rid = db->scalar(QStringLiteral("SELECT rowid FROM DEPTS WHERE DEPTID = '01'")).toLongLong();
            const Outcome o = b.save(*db, now, now, was, rid, std::nullopt);
            ASSERT_TRUE(o.ok()) << o.message().toStdString();
        }
        const QStringList depts = rows("SELECT * FROM DEPTS ORDER BY DEPTID");
        const QByteArray file = dosFile("Dept.dat"), hours = dosFile("DeptHrs.dat");
        ASSERT_TRUE(file.startsWith(c.id)) << file.constData();

        m_prompter.answer(Prompter::Answer::Yes);
        if (c.deleting)
            m_prompter.answer(Prompter::Answer::Yes);
        key(v, c.deleting ? Qt::Key_D : Qt::Key_F10, c.deleting ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_TRUE(m_prompter.lastMessage().startsWith("This record was changed by another station, or by the DOS version through the refresh"))
            << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(rows("SELECT * FROM DEPTS ORDER BY DEPTID"), depts);
        EXPECT_EQ(dosFile("Dept.dat"), file);
        EXPECT_EQ(dosFile("DeptHrs.dat"), hours);
        EXPECT_EQ(v->mode(), Mode::Browse);
        EXPECT_EQ(label(v, "lblCostHr"), QString::fromLatin1(c.cost)) << "the record is shown as B left it";
        m_prompter.clear();
        closeWindows();
    }
}

// An operation's DOS files are named by its department's name as the
// database holds it when the operation is saved: a department another
// station removed while the operation was typed refuses the save in words
// that say so, and nothing is written.
TEST_F(DosWriteBackTest, AnOperationOfADepartmentRemovedMeanwhileIsRefused)
{
    // Stand-alone too: the operation rests on its department in the database.
    for (const bool compatible : {true, false}) {
        SCOPED_TRACE(compatible ? "compatible" : "stand-alone");
        state().mode = compatible ? 1 : 0;
        exec("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) SELECT '04', 'Shipping', 30, 20, 8 "
             "WHERE NOT EXISTS (SELECT 1 FROM DEPTS WHERE DEPTID = '04')");
        auto *ops = typeShrinkWrapForDepartment4();
        exec("DELETE FROM DEPTS WHERE DEPTID = '04'");
        m_prompter.answer(Prompter::Answer::No);
        key(ops, Qt::Key_F10);
        EXPECT_TRUE(m_prompter.lastMessage().startsWith("Another station removed department 04")) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(ops->mode(), Mode::Adding) << "the entry stays";
        EXPECT_EQ(scalar("SELECT count(*) FROM OPN WHERE DEPTID = '04' AND OPN = '007'").toInt(), 0);
        EXPECT_EQ(scalar("SELECT count(*) FROM DEPTSTD WHERE DEPTID = '04' AND OPN = '007'").toInt(), 0);
        EXPECT_EQ(dosFile("Shi04.dat"), "<missing>");
        m_prompter.clear();
        closeWindows();
    }
}

// Department 04 keeps its operations files while it has operations; once
// they are deleted in Operations, its delete takes both files (their slots
// empty, the standards file as the saves left it) with its row and its
// standards, and a new department 04 "Shipping" finds nothing of them.
TEST_F(DosWriteBackTest, ADeletedDepartmentsOperationsFilesGoWithIt)
{
    auto *ops = typeShrinkWrapForDepartment4();
    key(ops, Qt::Key_F10);
    key(ops, Qt::Key_F2);
    key(ops, Qt::Key_F10); // saved again: the standards file filled
    ASSERT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    ASSERT_EQ(dosFile("Shi04.std").size(), 14 * 256);
    const auto folder = [this] {
        QStringList files;
        for (const QString &n : QDir(state().dosDir).entryList(QDir::Files, QDir::Name))
            files << n + QLatin1Char(' ') + QString::fromLatin1(dosFile(n).toBase64());
        return files;
    };
    const QStringList before = folder();

    auto *depts = openView<masterdata::DepartmentsView>();
    key(depts, Qt::Key_End);
    ASSERT_EQ(label(depts, "lblDeptID"), "04");
    m_prompter.answer(Prompter::Answer::Yes);
    key(depts, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(m_prompter.lastMessage(), "Department 04 (Shipping) has 2 operations (001 Packing and delivery, 007 Shrink wrap), so it "
                                        "was not deleted. Delete its operations in Operations first.");
    EXPECT_EQ(folder(), before);

    // Both operations deleted in Operations, then the department.
    activate(ops);
    for (int i = 0; i < 2; ++i) {
        m_prompter.answer(Prompter::Answer::Yes);
        key(ops, Qt::Key_D, Qt::AltModifier);
    }
    ASSERT_EQ(scalar("SELECT count(*) FROM OPN WHERE DEPTID = '04'").toInt(), 0);
    m_prompter.clear();
    activate(depts);
    m_prompter.answer(Prompter::Answer::Yes);
    key(depts, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(m_prompter.asked().size(), 1) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTS WHERE DEPTID = '04'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTSTD WHERE DEPTID = '04'").toInt(), 0);
    EXPECT_EQ(dosFile("Shi04.dat"), "<missing>");
    EXPECT_EQ(dosFile("Shi04.std"), "<missing>");

    // A new department 04 of the same name starts with no operation.
    key(depts, Qt::Key_Insert);
    type(depts, "txtDeptID", "4");
    type(depts, "txtName", "Shipping");
    key(depts, Qt::Key_F10);
    ASSERT_EQ(scalar("SELECT count(*) FROM DEPTS WHERE DEPTID = '04'").toInt(), 1);
    closeWindows();
    auto *fresh = openView<masterdata::OperationsView>();
    type(fresh, "txtDeptID", "4");
    QTest::keyClick(box(fresh, "txtDeptID"), Qt::Key_Return);
    EXPECT_EQ(label(fresh, "lblName"), "Shipping");
    EXPECT_EQ(label(fresh, "lblOpCode"), "");
    EXPECT_EQ(dosFile("Shi04.dat"), "<missing>");
}

TEST_F(DosWriteBackTest, BreakCodesFile)
{
    state().db = db::Database::open(dbPath());
    auto *d = masterdata::BreakCodesDialog::start();
    show(d, {});
    editCell(d->grdStd(), 0, 0, "77777");
    EXPECT_EQ(dosFile("concur.brk"), QByteArray("77777\r\n88888\r\n88889\r\n88890\r\n99999\r\n"));
    editCell(d->grdOther(), 0, 0, "70001");
    EXPECT_EQ(dosFile("concur.brk"), QByteArray("77777\r\n88888\r\n88889\r\n88890\r\n99999\r\n70001\r\n"));
}

TEST_F(DosWriteBackTest, BreakCodesDeletedTogetherGoFromTheFileTogetherOrNotAtAll)
{
    state().db = db::Database::open(dbPath());
    exec("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('70001', 6), ('70002', 7)");
    auto *d = masterdata::BreakCodesDialog::start();
    show(d, {});
    editCell(d->grdOther(), 2, 0, "70003");
    const QByteArray before = dosFile("concur.brk");
    ASSERT_TRUE(before.endsWith("70001\r\n70002\r\n70003\r\n")) << before.constData();

    // The file is written again for each code deleted; the second write fails.
    masterdata::DosHooks hooks = masterdata::defaultDosHooks();
    int writes = 0;
    hooks.writeConcur = [&writes](const dos::Context &c) {
        return ++writes == 2 ? Outcome::failed(57, QStringLiteral("Device I/O error")) : dos::writeDOSConcur(c);
    };
    masterdata::setDosHooks(hooks);
    // The first two codes chosen with a click and a shift-click, deleted with Delete.
    QTableView *grid = d->grdOther();
    const auto deleteFirstTwo = [&] {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, grid->visualRect(grid->model()->index(1, 0)).center());
        settle();
        m_prompter.answer(Prompter::Answer::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        settle();
    };
    deleteFirstTwo();
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(m_prompter.lastMessage().contains("Device I/O error")) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM"),
              (QStringList{"70001|6", "70002|7", "70003|8"}));
    EXPECT_EQ(QString::fromLatin1(dosFile("concur.brk")), QString::fromLatin1(before))
        << "the first code's write went back with the second's failure";

    // Written whole, both go from the table and the file.
    masterdata::setDosHooks(masterdata::defaultDosHooks());
    deleteFirstTwo();
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM"), QStringList{"70003|6"});
    EXPECT_TRUE(dosFile("concur.brk").endsWith("99999\r\n70003\r\n")) << dosFile("concur.brk").constData();
}

} // namespace dk::test
