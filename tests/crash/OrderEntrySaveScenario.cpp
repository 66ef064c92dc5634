// orderentry FOLDER [N]: a station's Order Entry saves jobs as a user keys
// them: job 1003's quantity and proof date changed, then a new job whose
// number the save draws, then job 1003 deleted (its register record and
// detail file go, and its lines with their transactions, their lines of the
// day files and their employees' minutes). N: only the first N saves.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "jobs/JobEntryView.h"
#include "platform/Services.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QPlainTextEdit>

namespace dk::crashchild {

namespace {
int saveJobs(const ChildArgs &a)
{
    return saveInTurn(a, [] { return std::make_unique<jobs::JobEntryView>(); },
                      {[](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_PageDown);
                           pressKey(v, Qt::Key_PageDown); // 00001003
                           pressKey(v, Qt::Key_F2);
                           typeInto(v, QStringLiteral("txtQty"), QStringLiteral("1750"));
                           typeInto(v, QStringLiteral("txtProofDate"), QStringLiteral("03042026"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_Insert);
                           typeInto(v, QStringLiteral("txtQty"), QStringLiteral("300"));
                           v->findChild<QPlainTextEdit *>(QStringLiteral("txtDescription"))->setFocus(Qt::MouseFocusReason);
                           typeHere(QStringLiteral("Raffle tickets"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           // The question before the delete answered Yes, as the user does.
                           static test::ScriptedPrompter answers;
                           answers.answer(Prompter::Answer::Yes);
                           installPrompter(&answers);
                           pressKey(v, Qt::Key_Home);
                           pressKey(v, Qt::Key_PageDown);
                           pressKey(v, Qt::Key_PageDown); // 00001003
                           pressKey(v, Qt::Key_D, Qt::AltModifier);
                       }});
}
} // namespace

DK_CRASH_SCENARIO("orderentry", saveJobs);

} // namespace dk::crashchild
