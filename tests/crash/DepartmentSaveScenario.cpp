// department FOLDER [N]: a station's Departments view saves departments as
// a user keys them: department 02's name and hours a day changed, then a
// new department 07. Each save writes Dept.dat and DeptHrs.dat. N: only
// the first N saves.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "masterdata/DepartmentsView.h"

namespace dk::crashchild {

namespace {
int saveDepartments(const ChildArgs &a)
{
    return saveInTurn(a, [] { return std::make_unique<masterdata::DepartmentsView>(); },
                      {[](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_PageDown); // 02
                           pressKey(v, Qt::Key_F2);
                           typeInto(v, QStringLiteral("txtName"), QStringLiteral("Offset press"));
                           typeInto(v, QStringLiteral("txtHrsDay"), QStringLiteral("7.5"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_Insert);
                           typeInto(v, QStringLiteral("txtDeptID"), QStringLiteral("7"));
                           typeInto(v, QStringLiteral("txtName"), QStringLiteral("Mailing"));
                           typeInto(v, QStringLiteral("txtCostHr"), QStringLiteral("30"));
                           typeInto(v, QStringLiteral("txtHrsDay"), QStringLiteral("8"));
                           pressKey(v, Qt::Key_F10);
                       }});
}
} // namespace

DK_CRASH_SCENARIO("department", saveDepartments);

} // namespace dk::crashchild
