#pragma once

#include <QAbstractButton>
#include <QTest>

#include <utility>

namespace dk::test {

// A user's clicks on a work-in-process selection panel (the panel's type is
// a parameter so that this header asks for no library). Opens a row, clicks
// an option and closes the row again.
template <class Panel>
void chooseOnPanel(Panel *p, int row, QAbstractButton *option)
{
    QTest::mouseClick(p->btnSel[row], Qt::LeftButton);
    QTest::mouseClick(option, Qt::LeftButton);
    QTest::mouseClick(p->btnSel[row], Qt::LeftButton);
}

// Every date and every job, open or closed, applied.
template <class Panel>
void applyEveryJob(Panel *p)
{
    for (const auto &[row, option] : {std::pair<int, QAbstractButton *>{0, p->optDates[0]}, std::pair<int, QAbstractButton *>{2, p->optStatus[2]}})
        chooseOnPanel(p, row, option);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
}

} // namespace dk::test
