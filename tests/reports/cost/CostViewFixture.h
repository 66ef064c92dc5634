#pragma once

#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportShopTest.h"

#include <QStringList>

class QRadioButton;

namespace dk::cost { class WipSelectionPanel; }

namespace dk::test {

// The report-view shop (the sample shop: 12 jobs, 6 clients) for the cost
// views.
class CostViewTest : public ReportShopTest {
protected:
    // Opens a row of the work-in-process panel, clicks an option and closes the row again.
    static void choose(cost::WipSelectionPanel *p, int row, QRadioButton *option);
};

} // namespace dk::test
