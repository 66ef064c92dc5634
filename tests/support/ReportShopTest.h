#pragma once

#include "RecordingShell.h"
#include "TestServices.h"

#include "platform/db/Database.h"

#include <QStringList>

namespace dk::viewkit { class ReportView; }

namespace dk::test {

// A data folder ("data/") with a new database (the sample shop, or an empty
// shop with the standard break codes) and the shipped report templates; the
// program state points at it with the shared database open, the program
// folder is the build's (with the toolbar layouts), and a recording shell
// with a 900 x 600 main window is installed.
class ReportShopTest : public ServicesTest {
protected:
    void SetUp() override { setUpShop(true); }
    void TearDown() override;
    void setUpShop(bool sample);

    QString dataDir() const { return path(QStringLiteral("data/")); }
    QString dbPath() const { return dataDir() + QStringLiteral("hvdata.mdb"); }
    db::Database &db();
    // Job numbers of JOBLOG for a statement's WHERE and ORDER BY.
    QStringList jobs(const QString &whereAndOrder, const QVariantList &params = {});

    // Prints the view's report as a user does on its grid (F4 chooses the
    // printer, F5 prints) into the PDF file; the PDF's pages.
    static QStringList printFromGrid(viewkit::ReportView &view, const QString &pdf);

    RecordingWindowShell m_shell;
};

} // namespace dk::test
