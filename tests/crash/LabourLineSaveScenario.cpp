// labourline FOLDER [N]: a station's labour-line editor saves lines as a
// user keys them: a new line on job 1009, then the first line of job 1004
// changed (its operation and end). N: only the first N saves.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "labour/JobLinesView.h"

#include <QComboBox>
#include <memory>

namespace dk::crashchild {

namespace {
void chooseJob(labour::JobLinesView *v, const QString &job)
{
    QComboBox *picker = v->jobPicker();
    picker->setFocus(Qt::MouseFocusReason);
    pressKey(v, Qt::Key_A, Qt::ControlModifier);
    typeHere(job);
    pressKey(v, Qt::Key_Return);
}

int saveLabourLines(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    auto v = std::make_unique<labour::JobLinesView>();
    showView(v.get());
    v->afterHosted();
    labour::JobLinesView *view = v.get();
    return saveInTurn(a, view,
                      {[view] {
                           chooseJob(view, QStringLiteral("1009"));
                           pressKey(view, Qt::Key_Insert);
                           typeHere(QStringLiteral("05"));
                           typeInto(view, QStringLiteral("txtOpCode"), QStringLiteral("01001"));
                           typeInto(view, QStringLiteral("txtStartTime"), QStringLiteral("0800"));
                           typeInto(view, QStringLiteral("txtEndTime"), QStringLiteral("0945"));
                           pressKey(view, Qt::Key_F10);
                       },
                       [view] {
                           chooseJob(view, QStringLiteral("1004"));
                           pressKey(view, Qt::Key_F2);
                           typeInto(view, QStringLiteral("txtOpCode"), QStringLiteral("01002"));
                           typeInto(view, QStringLiteral("txtEndTime"), QStringLiteral("0930"));
                           pressKey(view, Qt::Key_F10);
                       }});
}
} // namespace

DK_CRASH_SCENARIO("labourline", saveLabourLines);

} // namespace dk::crashchild
