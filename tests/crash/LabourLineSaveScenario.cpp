// labourline FOLDER [N]: a station's labour-line editor saves lines as a
// user keys them: a new line on job 1009, then the first line of job 1004
// changed (its operation and end), then the first line of job 1003
// deleted; then a line added to job 1009 while compatible mode is off, so
// that the DOS files do not hold it, and that line corrected with the mode
// on again; then that line moved to yesterday and to employee 05, whose
// minutes file holds today; then the first material row of job 1001 (stock
// 0310) given the day before its own, which carries its booking's quantity
// row with it. N: only the first N saves.
// labourline-refresh FOLDER: the first of those saves (the new line on job
// 1009) while another connection to the data file stays open, as another
// station keeps it, then the main window's periodic refresh from the DOS
// files, as a due tick runs it.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "database/ProgramState.h"
#include "labour/JobLinesView.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shell/DosRefresh.h"

#include <QComboBox>
#include <QLabel>

#include <cstdio>

namespace dk::crashchild {

namespace {
labour::JobLinesView *chooseJob(viewkit::MaintenanceView *view, const QString &job)
{
    auto *v = static_cast<labour::JobLinesView *>(view);
    v->jobPicker()->setFocus(Qt::MouseFocusReason);
    pressKey(v, Qt::Key_A, Qt::ControlModifier);
    typeHere(job);
    pressKey(v, Qt::Key_Return);
    return v;
}

QString shown(viewkit::MaintenanceView *view, const QString &label)
{
    const auto *l = view->findChild<QLabel *>(label);
    return l ? l->text() : QString();
}

QList<ViewSave> labourSaves()
{
    return {[](viewkit::MaintenanceView *v) {
                           chooseJob(v, QStringLiteral("1009"));
                           pressKey(v, Qt::Key_Insert);
                           typeHere(QStringLiteral("05"));
                           typeInto(v, QStringLiteral("txtOpCode"), QStringLiteral("01001"));
                           typeInto(v, QStringLiteral("txtStartTime"), QStringLiteral("0800"));
                           typeInto(v, QStringLiteral("txtEndTime"), QStringLiteral("0945"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           chooseJob(v, QStringLiteral("1004"));
                           pressKey(v, Qt::Key_F2);
                           typeInto(v, QStringLiteral("txtOpCode"), QStringLiteral("01002"));
                           typeInto(v, QStringLiteral("txtEndTime"), QStringLiteral("0930"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           // The question before the delete answered Yes, as the user does.
                           static test::ScriptedPrompter answers;
                           answers.answer(Prompter::Answer::Yes);
                           installPrompter(&answers);
                           chooseJob(v, QStringLiteral("1003"));
                           pressKey(v, Qt::Key_D, Qt::AltModifier);
                       },
                       [](viewkit::MaintenanceView *v) {
                           state().mode = 0;
                           chooseJob(v, QStringLiteral("1009"));
                           pressKey(v, Qt::Key_Insert);
                           typeHere(QStringLiteral("06"));
                           typeInto(v, QStringLiteral("txtOpCode"), QStringLiteral("01001"));
                           typeInto(v, QStringLiteral("txtStartTime"), QStringLiteral("1300"));
                           typeInto(v, QStringLiteral("txtEndTime"), QStringLiteral("1400"));
                           pressKey(v, Qt::Key_F10);
                           state().mode = 1;
                       },
                       [](viewkit::MaintenanceView *v) {
                           chooseJob(v, QStringLiteral("1009"));
                           pressKey(v, Qt::Key_End);
                           pressKey(v, Qt::Key_F2);
                           typeInto(v, QStringLiteral("txtEndTime"), QStringLiteral("1330"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           chooseJob(v, QStringLiteral("1009"));
                           pressKey(v, Qt::Key_End);
                           pressKey(v, Qt::Key_F2);
                           typeInto(v, QStringLiteral("txtEmplID"), QStringLiteral("05"));
                           typeInto(v, QStringLiteral("txtDate"), clock().today().addDays(-1).toString(QStringLiteral("MM/dd/yyyy")));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           chooseJob(v, QStringLiteral("1001"));
                           pressKey(v, Qt::Key_Home);
                           for (int n = 0; n < 40 && shown(v, QStringLiteral("lblOpCode")) != QLatin1String("0310"); ++n)
                               pressKey(v, Qt::Key_PageDown);
                           const QString format = QStringLiteral("MM/dd/yyyy");
                           const QDate day = QDate::fromString(shown(v, QStringLiteral("lblDate")), format);
                           pressKey(v, Qt::Key_F2);
                           typeInto(v, QStringLiteral("txtDate"), day.addDays(-1).toString(format));
                           pressKey(v, Qt::Key_F10);
                       }};
}

std::unique_ptr<viewkit::MaintenanceView> openJobLines()
{
    return std::make_unique<labour::JobLinesView>();
}

int saveLabourLines(const ChildArgs &a)
{
    return saveInTurn(a, openJobLines, labourSaves());
}

int saveThenRefresh(const ChildArgs &a)
{
    ChildArgs first = a;
    first.args = QStringList{QStringLiteral("1")};
    std::unique_ptr<db::Database> another;
    return saveInTurn(
        first, openJobLines, labourSaves(),
        [&] { another = db::Database::open(a.folder + QStringLiteral("data/hvdata.mdb")); },
        [] {
            shell::DosRefresh *refresh = shell::dosRefresh();
            if (!refresh || !refresh->periodicRefresh()) {
                std::fputs("crash_child: the refresh from the DOS files failed\n", stderr);
                return false;
            }
            return true;
        });
}
} // namespace

DK_CRASH_SCENARIO("labourline", saveLabourLines);
DK_CRASH_SCENARIO("labourline-refresh", saveThenRefresh);

} // namespace dk::crashchild
