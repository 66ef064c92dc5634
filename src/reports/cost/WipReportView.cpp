/*
 * The shared base of the work-in-process views. It sets up the toolbar, help context and
 * destinations, and puts the selection panel in the header with its Apply wired to the view's
 * apply. A build is split in two. buildResult snapshots the panel's choices and lets the subclass
 * fill its tables. bindResult then promotes that snapshot to the applied choices and points the
 * main grid at the result. appliedCriteria therefore changes only once a build has reached
 * binding.
 */
#include "WipReportView.h"
#include "WipSelectionPanel.h"
#include "WipViewSetup.h"

#include "platform/db/Database.h"
#include "viewkit/QueryGridModel.h"

#include <QFrame>
#include <QVBoxLayout>

namespace dk::cost {

WipReportView::WipReportView(const QString &name, const QString &title, QWidget *parent) : ReportView(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setHelpContextId(27);
    loadToolbar(QStringLiteral("WIPList.tb"));
    setDestinationPositions(0, 1);
    useFaceTools(this, headerPanel());

    auto *header = new QVBoxLayout(headerPanel());
    header->setContentsMargins(2, 2, 2, 2);
    m_panel = new WipSelectionPanel(headerPanel());
    header->addWidget(m_panel);
    connect(m_panel, &WipSelectionPanel::applyClicked, this, [this] { apply(); });
}

void WipReportView::firstApply()
{
    Loading loading(this);
    // The database is tested before the first build, inside the loading state.
    testDatabaseOpen();
    apply();
}

Outcome WipReportView::buildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    // Returns the not-open outcome without touching the panel or the tables.
    if (!main)
        return databaseNotOpen();
    // The snapshot is taken before building, so the build and the later bind use the same choices.
    m_building = m_panel->criteria();
    // step is shared by reference with progressStep, which advances it once per status the
    // subclass reports.
    buildTables(*main, result, m_building, [&](const QString &status) { progressStep(step, status); });
    return Outcome::done();
}

void WipReportView::bindResult(db::Database &)
{
    // Subclasses call this first, so their queries see the new applied choices.
    m_applied = m_building;
    gridModel()->setSource([this] { return resultConnection(); });
}

} // namespace dk::cost
