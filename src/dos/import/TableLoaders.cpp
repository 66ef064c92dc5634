/*
 * Wraps four table loads so that each one runs with a RefreshHold alive, reads from
 * state().dosDir, and turns a failing Outcome into a single warning. The stock load also gets a
 * progress object that drives the main window's progress range, status and value.
 * installJobLoaders puts these four functions into the job loaders' entries.
 */
#include "TableLoaders.h"
#include "DosImport.h"
#include "MainWindowProgress.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "dos/load/TableLoads.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "shop/jobs/JobLoaders.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/Shell.h"

namespace dk::dosimport {

namespace {

// A loader's failure, shown without the support request.
void showLoadFailure(const Outcome &result)
{
    // A successful outcome shows nothing, and only a failure raises the warning.
    if (!result)
        prompter().message(result.message(), programTitle(), help::refresh(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

// The stock file's load shows its progress on the main window.
TableLoadProgress mainWindowProgress()
{
    TableLoadProgress p;
    // When there is no shell, start, step and the range are all skipped, so the load runs without
    // any visible progress.
    p.start = [](int records, const QString &status) {
        if (viewkit::Shell *s = viewkit::shell()) {
            s->setProgressMin(0);
            s->setProgressMax(records);
            s->setStatus(status);
        }
    };
    // added is passed straight through as the progress value.
    p.step = [](int added) {
        if (viewkit::Shell *s = viewkit::shell())
            s->setProgress(added);
    };
    p.end = clearMainWindowProgress;
    return p;
}

} // namespace

void loadJobLog(db::Database &db)
{
    // The hold lives until the function returns, so it covers both the load and any warning it
    // shows.
    viewkit::RefreshHold hold;
    showLoadFailure(loadJobLogTable(db, state().dosDir));
}

void loadSalesmen(db::Database &db)
{
    viewkit::RefreshHold hold;
    showLoadFailure(loadSalesmenTable(db, state().dosDir));
}

void setProd(db::Database &db)
{
    viewkit::RefreshHold hold;
    showLoadFailure(loadProdTable(db, state().dosDir));
}

void loadStock(db::Database &db)
{
    viewkit::RefreshHold hold;
    showLoadFailure(loadStockTable(db, state().dosDir, mainWindowProgress()));
}

// Each call assigns the same four functions again, so running it twice leaves the entries as they
// were.
void installJobLoaders()
{
    auto &l = jobs::jobLoaders();
    l.loadJobLog = loadJobLog;
    l.loadSalesmen = loadSalesmen;
    l.loadStock = loadStock;
    l.setProd = setProd;
}

} // namespace dk::dosimport
