#include "CostViewFixture.h"

#include "reports/cost/WipSelectionPanel.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace dk::test {

QStringList CostViewTest::jobs(const QString &whereAndOrder, const QVariantList &params)
{
    QStringList out;
    for (const db::Row &r : db().query(QStringLiteral("SELECT JOB FROM JOBLOG ") + whereAndOrder, params))
        out << r.text(QStringLiteral("JOB"));
    return out;
}

void CostViewTest::choose(cost::WipSelectionPanel *p, int row, QRadioButton *option)
{
    QTest::mouseClick(p->btnSel[row], Qt::LeftButton);
    QTest::mouseClick(option, Qt::LeftButton);
    QTest::mouseClick(p->btnSel[row], Qt::LeftButton);
}

} // namespace dk::test
