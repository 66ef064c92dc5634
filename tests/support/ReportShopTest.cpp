/*
 * Sets up a report test's shop in data/ under the test folder, with templates, an open shared
 * database and a recording shell installed. It also offers helpers that read JOBLOG and print a
 * report view to PDF through its keys.
 */
#include "ReportShopTest.h"

#include "PdfText.h"
#include "ShopState.h"

#include "database/ProgramState.h"
#include "platform/report/TemplateInstall.h"
#include "viewkit/PrintScope.h"
#include "viewkit/ReportView.h"
#include "viewkit/ReportGrid.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTest>

namespace dk::test {

void ReportShopTest::setUpShop(bool sample)
{
    // The base setup runs first, because dataDir() is built on the test's folder. An ASSERT that
    // fails returns from this function at once.
    ServicesTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    useNewShop(dataDir(), sample);
    auto &s = state();
    s.appDir = QStringLiteral(DK_APP_DIR);
    ASSERT_EQ(report::installReportTemplates(dataDir()).message(), QString());
    s.db = db::Database::open(dbPath());
    m_shell.window.setGeometry(100, 50, 900, 600);
    viewkit::installShell(&m_shell);
}

void ReportShopTest::TearDown()
{
    // Installed hooks are cleared before forgetShop closes the database, and the base teardown
    // runs last.
    viewkit::installShell(nullptr);
    viewkit::installPrintScopeAsker(nullptr);
    forgetShop();
    ServicesTest::TearDown();
}

db::Database &ReportShopTest::db()
{
    return *state().db;
}

QStringList ReportShopTest::jobs(const QString &whereAndOrder, const QVariantList &params)
{
    QStringList out;
    // whereAndOrder is appended as it is, so it must begin with WHERE or ORDER BY; an empty string
    // lists every row.
    for (const db::Row &r : db().query(QStringLiteral("SELECT JOB FROM JOBLOG ") + whereAndOrder, params))
        out << r.text(QStringLiteral("JOB"));
    return out;
}

QStringList ReportShopTest::printFromGrid(viewkit::ReportView &view, const QString &pdf)
{
    // Removing the file first keeps a leftover from an earlier print from being read as this one's
    // pages.
    QFile::remove(pdf);
    view.reportControl().printer()->setOutputFileName(pdf);
    view.grid()->setFocus();
    QTest::keyClick(view.grid(), Qt::Key_F4);
    QTest::keyClick(view.grid(), Qt::Key_F5);
    return pdfPages(pdf);
}

} // namespace dk::test
