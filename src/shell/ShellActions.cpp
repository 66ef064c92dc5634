#include "ShellActions.h"
#include "viewkit/WidgetUtils.h"

#include "platform/prompter/HelpPlaces.h"
#include "platform/report/ReportRun.h"
#include "platform/report/SelectionFormula.h"

#include "AccessCodeRevision.h"
#include "AccessGuard.h"
#include "EmailSettingsDialog.h"
#include "EmailView.h"
#include "viewkit/FailureBox.h"
#include "viewkit/Shell.h"
#include "viewkit/ViewRegistry.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "database/Repair.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/Prompter.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <optional>

namespace dk::shell {

namespace {

QWidget *mainWindow()
{
    return viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
}

void setStatus(const QString &text)
{
    if (viewkit::shell())
        viewkit::shell()->setStatus(text);
}

void setRefreshTimer(bool on)
{
    if (actionHooks().setRefreshTimerEnabled)
        actionHooks().setRefreshTimerEnabled(on);
    else if (viewkit::shell())
        viewkit::shell()->setRefreshTimerEnabled(on);
}

EmailView *emailView()
{
    return viewkit::shell() ? qobject_cast<EmailView *>(viewkit::shell()->openView(QStringLiteral("TECH"))) : nullptr;
}

} // namespace

ActionHooks &actionHooks()
{
    static ActionHooks hooks;
    return hooks;
}

viewkit::LookupRequest pickSlipLookup()
{
    viewkit::LookupRequest r;
    r.vsRecordSource = QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB");
    r.vsOption1 = QStringLiteral("By Job No");
    r.vsOption2 = QStringLiteral("By Job Desc");
    r.vsCol1 = QStringLiteral("JOB");
    r.vsCol2 = QStringLiteral("DESC");
    r.vsHdr1 = QStringLiteral("Job No");
    r.vsHdr2 = QStringLiteral("Description");
    r.vsTitle = QStringLiteral("Print Pick Slip");
    // A job number typed short is filled out to eight digits.
    r.vsFormat1 = QStringLiteral("00000000");
    return r;
}

report::ReportRun pickSlipRun(const QString &dbPath, const QString &job)
{
    report::ReportRun run;
    run.dataDir = QFileInfo(dbPath).absolutePath() + '/';
    run.reportName = QStringLiteral("PickSlip.rpt");
    run.windowTitle = QStringLiteral("Short Form Work Order / Pick Slip");
    run.preview = true;
    run.selectionFormula = QStringLiteral("{JobLog.JOB} = %1").arg(report::formulaQuote(job));
    run.dataFiles.insert(0, dbPath);
    run.mainWindow = mainWindow();
    return run;
}

Outcome printPickSlipReport(const QString &dbPath, const QString &job)
{
    // The preview window lives on after the call, with its control, until
    // the application object goes.
    static report::ReportControl *control = nullptr;
    if (!control) {
        control = new report::ReportControl;
        qAddPostRoutine([] {
            delete control;
            control = nullptr;
        });
    }
    const Outcome outcome = report::runReport(*control, pickSlipRun(dbPath, job));
    viewkit::showFailure(outcome, viewkit::FailureKind::Error, help::pickSlip());
    return outcome;
}

void printPickSlip()
{
    viewkit::LookupRequest r = pickSlipLookup();
    QString job;
    try {
        job = viewkit::LookupDialog::lookUpWithSharedDialog(r, help::pickSlip());
    } catch (const db::DbError &e) {
        prompter().message(e.text(), programTitle(), help::pickSlip(), Prompter::Icon::Warning);
        return;
    }
    if (job.isEmpty())
        return;
    if (actionHooks().printPickSlip) {
        actionHooks().printPickSlip(state().dbPath, job);
        return;
    }
    prompter().message(QStringLiteral("The pick slip report is not available."), programTitle(), help::pickSlip(),
                       Prompter::Icon::Information);
}

namespace {
// Asks whether to repair and, on Yes, closes the views for it: an unsaved
// edit takes its save step first, and a user who stays in it holds the
// repair off. True when the repair may run.
bool repairAgreed()
{
    QApplication::beep();
    const QString question = QStringLiteral(
        "The system will attempt to repair the specified data file.\n\n"
        "Please make sure that all users are not logged in or using the system.\n"
        "Any forms you have open will also be closed.\n"
        "Any users using the system will prevent the repair of this file.\n\n"
        "Proceed with repair?");
    if (prompter().message(question, suiteTitle(), help::repair(), Prompter::Icon::Information, Prompter::Buttons::YesNo)
            != Prompter::Answer::Yes
        || (viewkit::shell() && !viewkit::shell()->leaveViews()))
        return false;
    // The views are closed before anything hides them: a view being closed
    // settles nothing (a number typed in a job box is not taken as Enter).
    if (viewkit::shell())
        viewkit::shell()->unloadAllForms();
    if (actionHooks().showHomeState)
        actionHooks().showHomeState();
    else if (viewkit::shell())
        viewkit::shell()->showHomeState();
    if (viewkit::shell()) {
        viewkit::shell()->hideViews();
        if (QWidget *w = viewkit::shell()->mainWindow())
            w->repaint();
    }
    return true;
}

// Repairs the program's database under the hourglass, the status line
// saying so; what came of it is told (when tell is set) once the pointer and
// the status line are back to normal.
void repairProgramDatabase(bool tell)
{
    setStatus(QStringLiteral("Repairing data files..."));
    std::optional<cHourGlass> busy(std::in_place);
    repairDataFile(state().dbPath, tell, [&] {
        busy.reset();
        setStatus(QString());
    });
}
} // namespace

void startRepair(bool ask)
{
    if (ask && !askAccess(AccessLevel::Secondary))
        return;
    setRefreshTimer(false);
    // The status line speaks of the repair once it runs, not while it is still asked.
    if (!ask || repairAgreed())
        repairProgramDatabase(ask);
    setRefreshTimer(true);
}

void showPasswords()
{
    AccessCodeRevision::showDialog(mainWindow());
}

void openWebSite()
{
    const QString url = settings().get(QStringLiteral("Dravick/WebSite"), QStringLiteral("https://www.halvorsten.com/"));
    if (!launcher().open(url))
        prompter().message(QStringLiteral("Unable to launch Web Browser"), programTitle(), help::mainWindow(), Prompter::Icon::Warning);
}

void emailCommand(const QString &tool)
{
    const QString name = tool.toUpper();
    if (name == QLatin1String("SEND")) {
        if (EmailView *view = emailView())
            view->sendMail();
    } else if (name == QLatin1String("ATTACH")) {
        EmailView *view = emailView();
        if (!view)
            return;
        const QString path = prompter().openFileName(QStringLiteral("Attach a File"), QString(),
                                                     QStringLiteral("All Files (*);;Text Files (*.txt);;Zipped files (*.zip)"),
                                                     help::mainWindow(), view);
        if (!path.isEmpty())
            view->attachFile(path, QFileInfo(path).fileName());
    } else if (name == QLatin1String("DETACH")) {
        if (EmailView *view = emailView())
            view->detachSelected();
    } else if (name == QLatin1String("SETTINGS")) {
        EmailSettingsDialog::showDialog(mainWindow());
    }
}

void registerShellActions()
{
    namespace lb = viewkit::listbar;
    auto &r = viewkit::ViewRegistry::instance();
    r.addAction(QStringLiteral("PICKSLIP"), [] { printPickSlip(); },
                {lb::OrderEntry, 2, QStringLiteral("Print Pick Slip"), QStringLiteral("PICKSLIP")});
    r.addAction(QStringLiteral("REPAIR"), [] { startRepair(true); },
                {lb::DataFiles, 9, QStringLiteral("Repair Data File"), QStringLiteral("REPAIR")});
    r.addAction(QStringLiteral("PWD"), [] { showPasswords(); }, {lb::DataFiles, 5, QStringLiteral("Passwords"), QStringLiteral("PASSWORDS")});
    r.addAction(QStringLiteral("WEB"), [] { openWebSite(); }, {lb::Main, 2, QStringLiteral("Halvorsten Web Site"), QStringLiteral("WEB")});
}

} // namespace dk::shell
