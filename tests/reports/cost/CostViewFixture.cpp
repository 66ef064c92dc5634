#include "CostViewFixture.h"

#include "reports/cost/WipSelectionPanel.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace dk::test {

void CostViewTest::choose(cost::WipSelectionPanel *p, int row, QRadioButton *option)
{
    QTest::mouseClick(p->btnSel[row], Qt::LeftButton);
    QTest::mouseClick(option, Qt::LeftButton);
    QTest::mouseClick(p->btnSel[row], Qt::LeftButton);
}

} // namespace dk::test
