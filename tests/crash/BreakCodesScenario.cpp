// breakcodes FOLDER [N]: a station's break-code dialog keeps its further
// codes as a user keys them: code 70001 typed into the grid's new row, then
// 70002, then both chosen (a click and a shift-click) and deleted together
// with Delete. Each change writes CONCUR and rewrites concur.brk whole; the
// delete takes both codes in one transaction. N: only the first N changes.
#include "Scenarios.h"

#include "database/ProgramState.h"
#include "masterdata/BreakCodesDialog.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <functional>

namespace dk::crashchild {

namespace {
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QPoint centre(QTableView *grid, int row)
{
    return grid->visualRect(grid->model()->index(row, 0)).center();
}

// A code typed into the grid's new row: a double click opens its cell, Enter ends it.
void typeNewCode(QTableView *grid, const QString &code)
{
    const int row = grid->model()->rowCount() - 1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, row));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, row));
    settle();
    if (auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
        editor->selectAll();
        QTest::keyClicks(editor, code);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    settle();
}

void deleteFirstTwo(QTableView *grid)
{
    static test::ScriptedPrompter answers;
    answers.answer(Prompter::Answer::Yes);
    installPrompter(&answers);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(grid, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(grid, 1));
    settle();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    settle();
}

int furtherCodes()
{
    return state().db->scalar(QStringLiteral("SELECT count(*) FROM CONCUR WHERE RECNUM > 5")).toInt();
}

int keepBreakCodes(const ChildArgs &a)
{
    const struct {
        std::function<void(QTableView *)> change;
        int codesAfter;
    } changes[] = {
        {[](QTableView *g) { typeNewCode(g, QStringLiteral("70001")); }, 1},
        {[](QTableView *g) { typeNewCode(g, QStringLiteral("70002")); }, 2},
        {deleteFirstTwo, 0},
    };
    bool counted = false;
    const int n = a.args.isEmpty() ? int(std::size(changes)) : a.args.first().toInt(&counted);
    if (!a.args.isEmpty() && (!counted || n < 0 || n > int(std::size(changes)))) {
        std::fprintf(stderr, "crash_child: no such count of changes: %s\n", qPrintable(a.args.first()));
        return 1;
    }
    Station station(a);
    if (!station.running())
        return 1;
    masterdata::BreakCodesDialog *dialog = masterdata::BreakCodesDialog::start();
    dialog->resize(626, 480);
    QApplication::setActiveWindow(dialog);
    (void)QTest::qWaitForWindowExposed(dialog);
    settle();
    armCrashPoints();
    for (int i = 0; i < n; ++i) {
        changes[i].change(dialog->grdOther());
        if (furtherCodes() != changes[i].codesAfter) {
            std::fprintf(stderr, "crash_child: break-code change %d was not made\n", i + 1);
            return 1;
        }
    }
    return 0;
}
} // namespace

DK_CRASH_SCENARIO("breakcodes", keepBreakCodes);

} // namespace dk::crashchild
