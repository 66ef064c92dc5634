// The print-scope dialog, driven by keys and clicks.
#include "DialogFixture.h"

#include "viewkit/PrintScopeDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace dk;
using namespace dk::viewkit;

namespace {

using dk::test::whenShown;

// Each row gives the constructor's arguments, then the expected title, label and option texts. An
// empty caption gives "Select", an empty noun "Item"/"Items", and empty instructions "Print for:".
// The selected value appears in parentheses only when it is given. The first option always starts
// checked, with scope 0.
TEST(PrintScopeDialog, TextsFromTheArguments)
{
    const struct {
        QString caption, variable, variables, selected, instructions;
        QString title, label, first, second;
    } cases[] = {
        {"", "", "", "", "", "Select", "Print for:", "Selected Item", "All Items"},
        {"Select Employee", "Employee", "Employees", "02", "", "Select Employee", "Print for:", "Selected Employee (02)", "All Employees"},
        {"Select Job", "Job", "Jobs", "", "", "Select Job", "Print for:", "Selected Job", "All Jobs"},
        {"", "", "", "00001234", "Report on:", "Select", "Report on:", "Selected Item (00001234)", "All Items"},
    };
    for (const auto &c : cases) {
        viewkit::PrintScopeDialog d(c.caption, c.variable, c.variables, c.selected, c.instructions);
        EXPECT_EQ(d.windowTitle(), c.title);
        EXPECT_EQ(d.lblInstructions->text(), c.label);
        EXPECT_EQ(d.optSel[0]->text(), c.first);
        EXPECT_EQ(d.optSel[1]->text(), c.second);
        EXPECT_TRUE(d.optSel[0]->isChecked());
        EXPECT_FALSE(d.optSel[1]->isChecked());
        EXPECT_EQ(d.scope(), 0);
    }
}

// start returns 0 or 1 for the checked option and -1 for Esc or Cancel. Closing by the close box
// is not a cancel: it returns whichever option is checked.
TEST(PrintScopeDialog, AnswersByKeyButtonAndCloseBox)
{
    const struct {
        const char *name;
        std::function<void(viewkit::PrintScopeDialog *)> drive;
        int answer;
    } cases[] = {
        {"Enter", [](viewkit::PrintScopeDialog *d) { QTest::keyClick(d, Qt::Key_Return); }, 0},
        {"second option, Enter", [](viewkit::PrintScopeDialog *d) { QTest::mouseClick(d->optSel[1], Qt::LeftButton); QTest::keyClick(d, Qt::Key_Return); }, 1},
        {"second option, OK", [](viewkit::PrintScopeDialog *d) { d->optSel[1]->setFocus(); QTest::keyClick(d->optSel[1], Qt::Key_Space); QTest::mouseClick(d->btnAction[0], Qt::LeftButton); }, 1},
        {"Esc", [](viewkit::PrintScopeDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }, -1},
        {"second option, Cancel", [](viewkit::PrintScopeDialog *d) { QTest::mouseClick(d->optSel[1], Qt::LeftButton); QTest::mouseClick(d->btnAction[1], Qt::LeftButton); }, -1},
        {"close box", [](viewkit::PrintScopeDialog *d) { d->close(); }, 0},
        {"second option, close box", [](viewkit::PrintScopeDialog *d) { QTest::mouseClick(d->optSel[1], Qt::LeftButton); d->close(); }, 1},
    };
    for (const auto &c : cases) {
        // The driver must be registered before start, because start does not return until the
        // dialog closes.
        whenShown<viewkit::PrintScopeDialog>(c.drive);
        EXPECT_EQ(viewkit::PrintScopeDialog::start("Select Employee", "Employee", "Employees", "02", ""), c.answer) << c.name;
    }
}

} // namespace
