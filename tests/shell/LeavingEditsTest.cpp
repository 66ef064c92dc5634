// Leaving an edited record by any road of the main window (another list-bar
// view, Home, Exit, closing the window) takes the record's save step; when
// that save is refused the user chooses to discard or to stay. A refresh is
// no road out: it leaves the edit as typed and reaches the view once the
// user has saved or cancelled it.
#include "ShellFixture.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"
#include "viewkit/MaintenanceView.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace dk;
using dk::test::FakeView;
using dk::test::ShellTest;

namespace {

// A record view over the departments, as small as the pattern allows.
class DeptRecords : public viewkit::MaintenanceView {
public:
    // offers: the view asks to discard a refused edit on leaving a
    // row, as the labour-line editor does.
    explicit DeptRecords(bool offers = false)
        : MaintenanceView(QStringLiteral("DEPTS"), QStringLiteral("DEPTID"), 0), offersDiscard(offers)
    {
        addField(QStringLiteral("DEPTID"), QStringLiteral("DeptID"), QStringLiteral("Dept &ID:"), 2, 0, 0);
        addField(QStringLiteral("DEPT"), QStringLiteral("Name"), QStringLiteral("&Name:"), 24, 1, 0);
        setRecordSource(QStringLiteral("SELECT rowid AS RID, * FROM DEPTS ORDER BY DEPTID"));
        finishSetup();
    }
    QStringList requiredFields() const override { return {QStringLiteral("DEPTID"), QStringLiteral("DEPT")}; }
    QString duplicateText(const shop::Values &) const override { return QStringLiteral("Taken."); }
    void refreshOpenView() override { ++refreshes; }
    bool offerDiscardOnLeave() const override { return offersDiscard; }
    bool offersDiscard;
    int refreshes = 0;
};

class LeavingEditsTest : public ShellTest {
protected:
    shell::MainWindow *w = nullptr;
    bool m_offersDiscard = false; // for the departments view when it is made

    void SetUp() override
    {
        ShellTest::SetUp();
        auto &r = viewkit::ViewRegistry::instance();
        r.addView({QStringLiteral("DEPTS"), QStringLiteral("Departments"), 0, [this] { return new DeptRecords(m_offersDiscard); },
                   testPlace(QStringLiteral("DEPTS"))});
        r.addView({QStringLiteral("EMPL"), QStringLiteral("Employees"), -1, [] { return new FakeView(QStringLiteral("EMPL")); },
                   testPlace(QStringLiteral("EMPL"))});
        w = startMainWindow();
        ASSERT_TRUE(w);
        w->show();
    }
    DeptRecords *depts() const { return static_cast<DeptRecords *>(w->openView(QStringLiteral("DEPTS"))); }
    QString storedName(const QString &id)
    {
        return state().db->scalar(QStringLiteral("SELECT DEPT FROM DEPTS WHERE DEPTID = ?"), {id}).toString();
    }
    void clickItem(const QString &key) { clickListItem(w, key); }
    // Opens the departments, F2 on the first one, and types a name.
    void editName(const QString &name)
    {
        if (!depts() || !depts()->isVisible())
            clickItem(QStringLiteral("DEPTS"));
        ASSERT_TRUE(depts());
        QTest::keyClick(depts(), Qt::Key_F2);
        ASSERT_TRUE(depts()->isEditing());
        auto *box = depts()->findChild<QLineEdit *>(QStringLiteral("txtName"));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, name);
    }
};

TEST_F(LeavingEditsTest, AnotherListBarViewSavesTheEditOrAsksWhenTheSaveIsRefused)
{
    const QString first = state().db->scalar(QStringLiteral("SELECT DEPTID FROM DEPTS ORDER BY DEPTID")).toString();

    // A sound edit is saved on the way out, without a question.
    editName(QStringLiteral("Prepress"));
    clickItem(QStringLiteral("EMPL"));
    EXPECT_EQ(w->title(), QStringLiteral("Employees"));
    EXPECT_EQ(storedName(first), QStringLiteral("Prepress"));
    EXPECT_FALSE(depts()->isEditing());
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();

    // A blank name is refused: the refusal, then the question; No stays in the edit.
    editName(QString());
    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::No);
    clickItem(QStringLiteral("EMPL"));
    ASSERT_EQ(m_prompter.asked().size(), 2);
    EXPECT_EQ(m_prompter.asked()[0].text, QStringLiteral("Name must not be blank."));
    EXPECT_EQ(m_prompter.asked()[1].title, QStringLiteral("Unsaved Changes"));
    EXPECT_EQ(w->title(), QStringLiteral("Departments"));
    EXPECT_TRUE(depts()->isVisible());
    EXPECT_TRUE(depts()->isEditing());
    EXPECT_EQ(storedName(first), QStringLiteral("Prepress"));

    // Yes discards the edit and goes on.
    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::Yes);
    clickItem(QStringLiteral("EMPL"));
    EXPECT_EQ(w->title(), QStringLiteral("Employees"));
    EXPECT_FALSE(depts()->isEditing());
    EXPECT_EQ(storedName(first), QStringLiteral("Prepress"));
}

TEST_F(LeavingEditsTest, AViewThatOffersTheDiscardOnLeavingARowAsksItOnce)
{
    m_offersDiscard = true;
    editName(QString());
    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::No);
    clickItem(QStringLiteral("EMPL"));
    // The refusal and one question, not a second one from the view's way out.
    ASSERT_EQ(m_prompter.asked().size(), 2);
    EXPECT_EQ(m_prompter.asked()[1].title, QStringLiteral("Unsaved Changes"));
    EXPECT_EQ(w->title(), QStringLiteral("Departments"));
    EXPECT_TRUE(depts()->isEditing());

    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::Yes);
    clickItem(QStringLiteral("EMPL"));
    EXPECT_EQ(m_prompter.asked().size(), 4);
    EXPECT_EQ(w->title(), QStringLiteral("Employees"));
    EXPECT_FALSE(depts()->isEditing());
}

TEST_F(LeavingEditsTest, HomeAndExitTakeTheSameStepAndTheRefreshWaitsForTheUser)
{
    const QString first = state().db->scalar(QStringLiteral("SELECT DEPTID FROM DEPTS ORDER BY DEPTID")).toString();

    // Home saves a sound edit.
    editName(QStringLiteral("Art"));
    QTest::mouseClick(w->mainButton(), Qt::LeftButton);
    EXPECT_FALSE(depts()->isVisible());
    EXPECT_EQ(storedName(first), QStringLiteral("Art"));

    // The refresh of open views saves nothing and asks nothing; the view is
    // re-read once the user has saved the edit, or cancelled one that could
    // not be saved.
    const int before = depts()->refreshes;
    editName(QStringLiteral("Art room"));
    w->refreshOpenViews();
    EXPECT_EQ(storedName(first), QStringLiteral("Art"));
    EXPECT_TRUE(depts()->isEditing());
    EXPECT_EQ(depts()->refreshes, before);
    QTest::keyClick(depts(), Qt::Key_F10);
    EXPECT_EQ(storedName(first), QStringLiteral("Art room"));
    EXPECT_EQ(depts()->refreshes, before + 1);

    editName(QString());
    w->refreshOpenViews();
    w->refreshOpenViews();
    EXPECT_TRUE(depts()->isEditing());
    EXPECT_EQ(depts()->refreshes, before + 1);
    QTest::keyClick(depts(), Qt::Key_Escape);
    EXPECT_FALSE(depts()->isEditing());
    EXPECT_EQ(storedName(first), QStringLiteral("Art room"));
    EXPECT_EQ(depts()->refreshes, before + 2);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    editName(QString());

    // Exit with the refused edit: staying keeps the program running ...
    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::No);
    QTest::mouseClick(w->exitButton(), Qt::LeftButton);
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(w->isOpen(QStringLiteral("DEPTS")));
    EXPECT_TRUE(depts()->isEditing());

    // ... a sound edit is saved and the program ends.
    auto *box = depts()->findChild<QLineEdit *>(QStringLiteral("txtName"));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("Studio"));
    QTest::mouseClick(w->exitButton(), Qt::LeftButton);
    EXPECT_EQ(m_ends, 1);
    EXPECT_EQ(db::Database::open(path(QStringLiteral("data/hvdata.mdb")))
                  ->scalar(QStringLiteral("SELECT DEPT FROM DEPTS WHERE DEPTID = ?"), {first})
                  .toString(),
              QStringLiteral("Studio"));
}

TEST_F(LeavingEditsTest, ClosingTheWindowWithARefusedEditCanDiscardIt)
{
    const QString first = state().db->scalar(QStringLiteral("SELECT DEPTID FROM DEPTS ORDER BY DEPTID")).toString();
    const QString name = storedName(first);
    editName(QString());
    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::Yes);
    w->close();
    EXPECT_EQ(m_ends, 1);
    EXPECT_EQ(db::Database::open(path(QStringLiteral("data/hvdata.mdb")))
                  ->scalar(QStringLiteral("SELECT DEPT FROM DEPTS WHERE DEPTID = ?"), {first})
                  .toString(),
              name);
}

} // namespace
