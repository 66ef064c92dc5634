/*
 * Holds one replaceable job-by-client lookup, falls back to the client lookup dialog when none is
 * installed, and binds Ctrl+F in a view to an action.
 */
#include "JobByClient.h"

#include "viewkit/ClientLookupDialog.h"

#include <QShortcut>

namespace dk::cost {

namespace {
JobByClientLookup &jobByClient()
{
    static JobByClientLookup lookup;
    return lookup;
}
} // namespace

void installJobByClientLookup(JobByClientLookup lookup)
{
    jobByClient() = std::move(lookup);
}

void addClientLookupKey(QWidget *view, const std::function<void()> &lookUp)
{
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), view);
    // The key works while the view or any child of it has focus.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(find, &QShortcut::activated, view, lookUp);
}

QString lookUpJobByClient(QWidget *parent)
{
    if (jobByClient())
        return jobByClient()(parent);
    return viewkit::ClientLookupDialog::start(parent);
}

} // namespace dk::cost
