/*
 * Builds the fixture that the master-data view tests share. RecordingDos turns each DOS write-back
 * hook into a closure that logs a call line, keeps the last entry written, runs an optional
 * callback and returns the set answer. SetUp installs those hooks after the base shop setup and
 * the material markup. TearDown closes the windows, puts back the default hooks and the shell,
 * then runs the base tear-down. type and editCell drive widgets as a user would, settling after
 * each step so the view has reacted before the test checks it.
 */
#include "MasterDataFixture.h"

#include "shell/SettingsValues.h"

#include <QApplication>
#include <QTableView>

namespace dk::test {

using namespace masterdata;

DosHooks RecordingDos::hooks()
{
    DosHooks h;
    // Every hook goes through done: the call is logged before during runs, so a callback already
    // sees it in calls. The answer is read at call time, so a test may change it between saves.
    auto done = [this](const QString &call) {
        calls << call;
        if (during)
            during();
        return answer;
    };
    // The flag is taken by reference. A true flag adds " (adding)" to the log, as in "writeDept 07
    // (adding)", and clearAdding then turns it false for the caller.
    auto adding = [this](bool &a) {
        // The mark is taken before the flag may be cleared, so the log shows the flag as it was
        // passed in.
        const QString mark = a ? QStringLiteral(" (adding)") : QString();
        if (a && clearAdding)
            a = false;
        return mark;
    };
    h.writeDept = [=, this](const masterdata::Context &, const DeptEntry &e, bool &a) {
        lastDept = e;
        return done(QStringLiteral("writeDept %1").arg(e.deptId) + adding(a));
    };
    h.deleteDept = [=](const masterdata::Context &, const QString &id, const QString &name) { return done(QStringLiteral("deleteDept %1/%2").arg(id, name)); };
    h.writeOpn = [=, this](const masterdata::Context &, const OpnEntry &e) {
        lastOpn = e;
        return done(QStringLiteral("writeOpn %1 %2").arg(e.deptId, e.opCode));
    };
    // The delete logs storedOpCode, the code as kept, not the one typed.
    h.deleteOpn = [=](const masterdata::Context &, const OpnEntry &e) { return done(QStringLiteral("deleteOpn %1 %2").arg(e.deptId, e.storedOpCode)); };
    h.writeEmpl = [=, this](const masterdata::Context &, const EmplEntry &e, bool &a) {
        lastEmpl = e;
        return done(QStringLiteral("writeEmpl %1").arg(e.emplId) + adding(a));
    };
    h.deleteEmpl = [=](const masterdata::Context &, const QString &id) { return done(QStringLiteral("deleteEmpl %1").arg(id)); };
    h.writeProd = [=, this](const masterdata::Context &, const ProdEntry &e, bool &a) {
        lastProd = e;
        return done(QStringLiteral("writeProd %1").arg(e.productId) + adding(a));
    };
    h.deleteProd = [=](const masterdata::Context &, const QString &id, const QString &desc) { return done(QStringLiteral("deleteProd %1/%2").arg(id, desc)); };
    h.writeConcur = [=](const masterdata::Context &) { return done(QStringLiteral("writeConcur")); };
    return h;
}

void MasterDataTest::SetUp()
{
    ShopTest::SetUp();
    shell::loadMatlMarkup();
    setDosHooks(m_dos.hooks());
}

void MasterDataTest::TearDown()
{
    // Windows close first, while the recording hooks are still installed and m_shell still exists.
    closeWindows();
    setDosHooks(defaultDosHooks());
    // The shell is uninstalled before the object it pointed to is destroyed.
    viewkit::installShell(nullptr);
    m_shell.reset();
    ShopTest::TearDown();
}

void MasterDataTest::type(QWidget *w, const QString &name, const QString &text)
{
    QLineEdit *b = shownBox(w, name);
    // With no such box shown, nothing is typed and the caller's later checks show it.
    if (!b)
        return;
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
    b->selectAll();
    // keyClicks with an empty text types nothing and would leave the old text, so Delete clears
    // the selection instead.
    if (text.isEmpty())
        QTest::keyClick(b, Qt::Key_Delete);
    else
        QTest::keyClicks(b, text);
    settle();
}

void MasterDataTest::editCell(QTableView *grid, int row, int col, const QString &text)
{
    const QModelIndex index = grid->model()->index(row, col);
    // The cell is made current first, so the double-click edits this cell.
    grid->setCurrentIndex(index);
    const QRect r = grid->visualRect(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    settle();
    // The editor is found as the focus widget. A failed ASSERT_NE returns only from this helper,
    // not from the calling test.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no cell editor opened";
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}

} // namespace dk::test
