#include "Refresh.h"
#include "LoadSupport.h"
#include "MainWindowProgress.h"
#include "RefreshLock.h"
#include "Tessup.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/HostedView.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/Shell.h"
#include "viewkit/WidgetUtils.h"

namespace dk::dosimport {

namespace {
// The labour-line editor is open with a line in entry: its job's lines are
// not reloaded under it.
bool labourEditorInEntry()
{
    viewkit::Shell *s = viewkit::shell();
    viewkit::HostedView *v = s ? s->openView(QStringLiteral("JOB")) : nullptr;
    return v && v->isEditing();
}

QStringList jobsOfDay(db::Database &db, const QDate &day)
{
    QStringList jobs;
    db.forEach(QStringLiteral("SELECT DISTINCT JOB FROM MODA WHERE \"DATE\" = ?"), {day}, [&](const db::Row &r) {
        if (!r.isNull(QStringLiteral("JOB")))
            jobs << r.text(QStringLiteral("JOB"));
        return true;
    });
    return jobs;
}

// The loads of one refresh into db, joined; withEmployees for the start-up.
QString runLoads(Tessup &c, db::Database &db, const QString &dosDir, const QDate &today, bool withEmployees, bool withDetails)
{
    JoinedTexts j;
    j.add(c.ImportBreakCodes(dosDir + QStringLiteral("concur.brk"), db, true, true));
    if (withEmployees)
        j.add(c.ImportEmployees(dosDir + QStringLiteral("Employee.dat"), db, true, true));
    j.add(c.ImportJobLog(dosDir + QStringLiteral("job.log"), db, true, true));
    j.add(c.ImportOther(db, true, true));
    j.add(c.ImportDay(db, true, today));
    if (withDetails) {
        const QStringList jobs = jobsOfDay(db, today);
        if (!jobs.isEmpty())
            j.add(c.ImportJobDetail(db, true, Tessup::jobList(jobs), false));
    }
    return j.text();
}

RefreshRun runUnderLock(const QString &dbPath, const QString &dosDir, const QDate &today, bool withEmployees, bool withDetails,
                        Tessup &c)
{
    RefreshRun run;
    viewkit::RefreshHold hold;
    auto db = db::Database::open(dbPath, db::Database::Mode::Shared);
    RefreshLock lock(*db);
    if (!lock.take()) {
        run.lockedElsewhere = true;
        return run;
    }
    {
        db::Transaction t(*db);
        run.errors = runLoads(c, *db, dosDir, today, withEmployees, withDetails);
        if (run.errors.isEmpty()) {
            t.commit();
            run.committed = true;
        } else {
            t.rollback();
        }
    }
    lock.release();
    return run;
}
} // namespace

RefreshRun runPeriodicLoads(const QString &dbPath, const QString &dosDir, const QDate &today, bool withDetails)
{
    Tessup c;
    setUpComponent(c, dbPath, dosDir);
    return runUnderLock(dbPath, dosDir, today, false, withDetails, c);
}

bool refreshMustWait()
{
    return viewkit::RefreshHold::active();
}

bool PeriodicRefresh()
{
    if (refreshMustWait())
        return false;
    try {
        const RefreshRun run = runPeriodicLoads(state().gDBPath, state().gDOSDir, clock().today(), !labourEditorInEntry());
        if (run.committed)
            reloadBreakCodes();
        if (!run.errors.isEmpty()) {
            prompter().message(QStringLiteral("The following errors occurred while trying to refresh:\n\n") + run.errors +
                                   QStringLiteral("\n\n") + supportSentence(),
                               programTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
            return false;
        }
        return true;
    } catch (const Error &e) {
        prompter().message(QStringLiteral("The following errors occurred while trying to refresh: \n\n(%1) - %2\n\n")
                                   .arg(e.number())
                                   .arg(e.description()) +
                               supportSentence(),
                           programTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
        return false;
    }
}

StartupRefreshResult LoadData(SplashFeedback &splash)
{
    StartupRefreshResult result;
    splash.setStatus(QStringLiteral("Loading..."));
    Tessup c;
    setUpComponent(c, state().gDBPath, state().gDOSDir);
    bool barHidden = false;
    c.TessupInit = [&](int min, int max, const QString &message) {
        if (!barHidden)
            splash.setRange(min, max);
        splash.setStatus(message);
    };
    c.TessupProgress = [&](int value) {
        if (!barHidden)
            splash.setValue(value);
    };
    c.TessupReset = [&] {
        splash.hideProgress();
        barHidden = true;
        splash.setStatus(QStringLiteral("Finished loading data..."));
    };
    RefreshRun run;
    try {
        cHourGlass busy;
        run = runUnderLock(state().gDBPath, state().gDOSDir, clock().today(), true, true, c);
    } catch (const Error &e) {
        result.error = QStringLiteral("Error While loading data: %1-%2").arg(e.number()).arg(e.description());
        return result;
    }
    if (run.committed)
        reloadBreakCodes();
    if (run.errors.isEmpty()) {
        splash.hideProgress();
        splash.setStatus(QStringLiteral("Data Refreshed."));
        WaitSeconds(0.25);
        return result;
    }
    splash.remove();
    const QString question = QStringLiteral("The following errors occurred during initialization:\n\n") + run.errors +
                             QStringLiteral("\n\nThese are not critical errors. ") + supportSentence() +
                             QStringLiteral("\n\nProceed with Dravick?");
    const auto answer = prompter().message(question, programTitle(), Prompter::Icon::Warning, Prompter::Buttons::OkCancel);
    if (answer != Prompter::Answer::Ok) {
        result.endProgram = true;
        return result;
    }
    splash.bringBack();
    return result;
}

} // namespace dk::dosimport
