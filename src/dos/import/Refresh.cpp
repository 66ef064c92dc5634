#include "Refresh.h"
#include "MainWindowProgress.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "dos/load/BackgroundLoads.h"
#include "dos/load/LoadMemo.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/DosLoader.h"
#include "platform/MemoryRunOut.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/HostedView.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/Shell.h"
#include "viewkit/WidgetUtils.h"
#include "viewkit/FailureBox.h"

#include <QCoreApplication>
#include <QPointer>

namespace dk::dosimport {

const QString kCutShortHelp = help::saveCutShort().anchor();

namespace {
// The labour-line editor is open with a line in entry: its job's lines are
// not reloaded under it.
bool labourEditorInEntry()
{
    viewkit::Shell *s = viewkit::shell();
    viewkit::HostedView *v = s ? s->openView(QStringLiteral("JOB")) : nullptr;
    return v && v->isEditing();
}

// What the refreshes of this station last read of the DOS files. While a
// refresh runs on its own thread, only that thread touches it.
LoadMemo &loadMemo()
{
    static LoadMemo memo;
    return memo;
}

// The runner of the periodic refresh's own thread, owned by the application.
BackgroundLoads *background(bool make)
{
    static QPointer<BackgroundLoads> runner;
    if (!runner && make && QCoreApplication::instance())
        runner = new BackgroundLoads(QCoreApplication::instance());
    return runner;
}

bool backgroundRunning()
{
    const BackgroundLoads *b = background(false);
    return b && b->running();
}

RefreshLoads periodicLoads()
{
    return {state().dbPath, state().dosDir, clock().today(), false, !labourEditorInEntry()};
}

// What a refresh does, for the words of a failure.
QString refreshingWords()
{
    return QStringLiteral("loading the data of the DOS files in %1").arg(state().dosDir);
}

void warnOfFailure(const Error &e)
{
    viewkit::showFailure(QStringLiteral("The following errors occurred while trying to refresh: \n\n(%1) - %2").arg(e.number()).arg(e.description()),
                         viewkit::FailureKind::Error, help::refresh());
}

// The problems of the journals of DOS writes that a refresh met and that
// stay: errors, told with the loaders' errors.
QString heldProblems(const dos::HeldBack &held)
{
    return held.problems.join(QStringLiteral("\n\n"));
}

// What the take-backs of a run could not judge (the journals' notices),
// told as that in a box of its own: no error, so no support request and no
// question; F1 opens the help's part on what a start puts right. A notice
// is told once (its journal goes once the take-back has put it in held;
// the error log keeps it), so it comes before any box of errors, whose
// question at a start may end the program.
void tellNotices(const QStringList &notices, const QString &road)
{
    if (notices.isEmpty())
        return;
    const QString heading =
        QStringLiteral("%1 could not judge all that a save cut short may have left in the DOS files:").arg(road);
    prompter().message(heading + QStringLiteral("\n\n") + notices.join(QStringLiteral("\n\n")), QStringLiteral("Save Cut Short"),
                       help::saveCutShort(), Prompter::Icon::Information, Prompter::Buttons::Ok);
}

// The end of a periodic refresh, on the window's thread: the break codes
// read again after a commit, the loaders' errors shown. True when the open
// views should be re-queried.
bool landPeriodicRun(const RefreshRun &run)
{
    if (run.committed)
        reloadBreakCodes();
    // What a take-back could not judge first, in its own words; then a
    // journal of DOS writes that stays, which holds back at most the files
    // it names: what came in from the others is shown all the same.
    tellNotices(run.held.notices, QStringLiteral("This refresh"));
    const QString held = heldProblems(run.held);
    if (!run.errors.isEmpty()) {
        viewkit::showFailure(QStringLiteral("The following errors occurred while trying to refresh:\n\n") + run.errors +
                                 (held.isEmpty() ? QString() : QStringLiteral("\n\n") + held),
                             viewkit::FailureKind::Error, help::refresh());
        return false;
    }
    if (!held.isEmpty())
        viewkit::showFailure(QStringLiteral("The following errors occurred while trying to refresh:\n\n") + held, viewkit::FailureKind::Error,
                             help::refresh());
    return true;
}

// Compatible mode turned on while the program ran stand-alone knows no DOS
// folder until the next start: there is nothing to refresh from.
bool noDosFolder()
{
    return state().dosDir.isEmpty();
}
} // namespace

bool refreshMustWait()
{
    return viewkit::RefreshHold::active() || backgroundRunning();
}

bool periodicRefresh()
{
    if (refreshMustWait() || noDosFolder())
        return false;
    try {
        viewkit::RefreshHold hold;
        DosLoader c;
        setUpComponent(c, state().dosDir);
        const RefreshRun run = runRefreshLoads(c, periodicLoads(), &loadMemo());
        return landPeriodicRun(run);
    } catch (const Error &e) {
        warnOfFailure(e);
        return false;
    } catch (const std::bad_alloc &) {
        warnOfFailure(MemoryRunOut(refreshingWords()));
        return false;
    }
}

void startPeriodicRefresh(const std::function<void(bool)> &landed)
{
    BackgroundLoads *runner = refreshMustWait() || noDosFolder() ? nullptr : background(true);
    const bool started = runner && runner->start(periodicLoads(), &loadMemo(), [landed](const BackgroundRun &r) {
        bool refreshViews = false;
        if (r.failed)
            warnOfFailure(Error(r.errorNumber, r.errorDescription));
        else
            refreshViews = landPeriodicRun(r.run);
        if (landed)
            landed(refreshViews);
    });
    if (!started && landed)
        landed(false);
}

void waitForPeriodicLoads()
{
    if (BackgroundLoads *b = background(false))
        b->waitUntilLoaded();
}

void forgetLoadedFiles()
{
    waitForPeriodicLoads();
    loadMemo().clear();
}

StartupRefreshResult loadData(SplashFeedback &splash)
{
    StartupRefreshResult result;
    splash.setStatus(QStringLiteral("Loading..."));
    waitForPeriodicLoads();
    DosLoader c;
    setUpComponent(c, state().dosDir);
    bool barHidden = false;
    c.onStepStart = [&](int min, int max, const QString &message) {
        if (!barHidden)
            splash.setRange(min, max);
        splash.setStatus(message);
    };
    c.onStepProgress = [&](int value) {
        if (!barHidden)
            splash.setValue(value);
    };
    c.onStepEnd = [&] {
        splash.hideProgress();
        barHidden = true;
        splash.setStatus(QStringLiteral("Finished loading data..."));
    };
    RefreshRun run;
    try {
        viewkit::RefreshHold hold;
        cHourGlass busy;
        run = runRefreshLoads(c, {state().dbPath, state().dosDir, clock().today(), true, true}, &loadMemo());
    } catch (const Error &e) {
        result.failure = Outcome::failed(e);
        return result;
    } catch (const std::bad_alloc &) {
        result.failure = Outcome::failed(MemoryRunOut(refreshingWords()));
        return result;
    }
    if (run.committed)
        reloadBreakCodes();
    const QString held = heldProblems(run.held);
    const bool errorsToo = !run.errors.isEmpty() || !held.isEmpty();
    if (!run.held.notices.isEmpty()) {
        // The splash stays on top of every window: it goes before a box.
        splash.remove();
        tellNotices(run.held.notices, QStringLiteral("This start"));
        if (!errorsToo)
            splash.bringBack();
    }
    if (!errorsToo) {
        splash.hideProgress();
        // Another station holding the refresh lock loads the same files
        // into the same database: nothing was loaded here, so say so.
        splash.setStatus(run.lockedElsewhere ? QStringLiteral("Another station is refreshing the data.")
                                             : QStringLiteral("Data Refreshed."));
        waitSeconds(0.25);
        return result;
    }
    splash.remove();
    // Files a journal of DOS writes holds back are not loaded until it is
    // dealt with: no critical error is called not critical.
    const QString errors = run.errors.isEmpty() ? held : held.isEmpty() ? run.errors : run.errors + QStringLiteral("\n\n") + held;
    const QString question = QStringLiteral("The following errors occurred during initialization:\n\n") + errors +
                             (run.held.files.isEmpty() ? QStringLiteral("\n\nThese are not critical errors. ") : QStringLiteral("\n\n")) +
                             supportSentence() + QStringLiteral("\n\nProceed with Dravick?");
    const auto answer = prompter().message(question, programTitle(), help::refresh(), Prompter::Icon::Warning, Prompter::Buttons::OkCancel);
    if (answer != Prompter::Answer::Ok) {
        result.endProgram = true;
        return result;
    }
    splash.bringBack();
    return result;
}

} // namespace dk::dosimport
