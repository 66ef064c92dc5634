/*
 * Provides the shared per-test machinery: a QObject scope that a gtest listener deletes at the end
 * of every test, FakeShell's log filter, ShellTest's set-up and tear-down, and two input helpers.
 * Timers made by the modal-dialog helpers are tied to testScope(), so deleting it when a test ends
 * keeps them from firing in the next test. SetUp builds the shop and opens its database before
 * installing the fake shell, and TearDown undoes these steps in reverse order.
 */
#include "DialogFixture.h"
#include "ShopState.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "platform/db/Database.h"
#include "database/ProgramState.h"
#include "shell/AccessCodes.h"
#include "shell/AccessGuard.h"

#include <QDialog>
#include <QTest>

namespace dk::test {

namespace {

// Made on demand by testScope() and deleted by EndOfTest; null between tests.
QObject *g_scope = nullptr;

class EndOfTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        delete g_scope;
        g_scope = nullptr;
    }
};

// Runs once at static initialisation, before any test starts; gtest takes ownership of the
// appended listener.
const bool g_listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndOfTest);
    return true;
}();

} // namespace

QObject *testScope()
{
    // Made lazily, so after each test-end deletion the next test gets a new scope.
    if (!g_scope)
        g_scope = new QObject;
    return g_scope;
}

QStringList FakeShell::entries(const QString &prefix) const
{
    QStringList out;
    // Keeps log order; a prefix such as "status:" returns every status line in the order it was
    // set.
    for (const QString &l : log)
        if (l.startsWith(prefix))
            out << l;
    return out;
}

void ShellTest::SetUp()
{
    // The base set-up comes first so dir() exists before the sample shop is written into it.
    ServicesTest::SetUp();
    useNewShop(dir(), true);
    // The connection start-up opens, which the views hand down.
    state().db = db::Database::open(state().dbPath);
    shell::accessCodes() = shell::AccessCodeState{};
    shell::installAccessAsker({});
    viewkit::installShell(&m_shell);
}

void ShellTest::TearDown()
{
    // Uninstalls the fake shell first so nothing reaches m_shell while the shop is being
    // forgotten.
    viewkit::installShell(nullptr);
    shell::installAccessAsker({});
    shell::accessCodes() = shell::AccessCodeState{};
    forgetShop();
    ServicesTest::TearDown();
}

void failIfShown()
{
    failWhenModal(testScope());
}

void doubleClick(QAbstractItemView *view, const QModelIndex &index)
{
    // Clicks at the centre of the cell's visual rect; the single click before the double-click
    // gives the event order a real mouse produces.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace dk::test
