// department FOLDER [N]: a station's Departments view saves departments as
// a user keys them: department 02's name and hours a day changed, then a
// new department 07. Each save writes Dept.dat and DeptHrs.dat. N: only
// the first N saves.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "masterdata/DepartmentsView.h"

#include <memory>

namespace dk::crashchild {

namespace {
int saveDepartments(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    auto v = std::make_unique<masterdata::DepartmentsView>();
    showView(v.get());
    masterdata::DepartmentsView *view = v.get();
    return saveInTurn(a, view,
                      {[view] {
                           pressKey(view, Qt::Key_PageDown); // 02
                           pressKey(view, Qt::Key_F2);
                           typeInto(view, QStringLiteral("txtName"), QStringLiteral("Offset press"));
                           typeInto(view, QStringLiteral("txtHrsDay"), QStringLiteral("7.5"));
                           pressKey(view, Qt::Key_F10);
                       },
                       [view] {
                           pressKey(view, Qt::Key_Insert);
                           typeInto(view, QStringLiteral("txtDeptID"), QStringLiteral("7"));
                           typeInto(view, QStringLiteral("txtName"), QStringLiteral("Mailing"));
                           typeInto(view, QStringLiteral("txtCostHr"), QStringLiteral("30"));
                           typeInto(view, QStringLiteral("txtHrsDay"), QStringLiteral("8"));
                           pressKey(view, Qt::Key_F10);
                       }});
}
} // namespace

DK_CRASH_SCENARIO("department", saveDepartments);

} // namespace dk::crashchild
