/*
 * Gives the cost-view fixture's choose the row clicking of chooseOnPanel, passing the panel, row
 * and option unchanged.
 */
#include "CostViewFixture.h"
#include "WipPanelClicks.h"

#include "reports/cost/WipSelectionPanel.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace dk::test {

void CostViewTest::choose(cost::WipSelectionPanel *p, int row, QRadioButton *option)
{
    chooseOnPanel(p, row, option);
}

} // namespace dk::test
