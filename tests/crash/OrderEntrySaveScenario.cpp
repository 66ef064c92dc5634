// orderentry FOLDER [N]: a station's Order Entry saves jobs as a user keys
// them: job 1003's quantity and proof date changed, then a new job whose
// number the save draws. N: only the first N saves.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "jobs/JobEntryView.h"

#include <QPlainTextEdit>
#include <memory>

namespace dk::crashchild {

namespace {
int saveJobs(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    auto v = std::make_unique<jobs::JobEntryView>();
    showView(v.get());
    jobs::JobEntryView *view = v.get();
    return saveInTurn(a, view,
                      {[view] {
                           pressKey(view, Qt::Key_PageDown);
                           pressKey(view, Qt::Key_PageDown); // 00001003
                           pressKey(view, Qt::Key_F2);
                           typeInto(view, QStringLiteral("txtQty"), QStringLiteral("1750"));
                           typeInto(view, QStringLiteral("txtProofDate"), QStringLiteral("03042026"));
                           pressKey(view, Qt::Key_F10);
                       },
                       [view] {
                           pressKey(view, Qt::Key_Insert);
                           typeInto(view, QStringLiteral("txtQty"), QStringLiteral("300"));
                           auto *text = view->findChild<QPlainTextEdit *>(QStringLiteral("txtDescription"));
                           text->setFocus(Qt::MouseFocusReason);
                           typeHere(QStringLiteral("Raffle tickets"));
                           pressKey(view, Qt::Key_F10);
                       }});
}
} // namespace

DK_CRASH_SCENARIO("orderentry", saveJobs);

} // namespace dk::crashchild
