/*
 * Builds the report fixture's data folder. SetUp creates the folder, installs the shipped
 * templates, copies the test templates beside them and creates the main database with its job-log
 * table. setUpJobListing points a run at that folder and database, and TearDown releases the
 * database before the base fixture's teardown.
 */
#include "ReportTestSupport.h"
#include "JobLogTable.h"

#include "platform/report/TemplateInstall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace dk::test {


void ReportTest::SetUp()
{
    ServicesTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    ASSERT_EQ(report::installReportTemplates(dataDir()).message(), QString());
    for (const QString &name : QDir(QStringLiteral(DK_REPORT_TEST_DATA)).entryList({QStringLiteral("*.rpt")}))
        ASSERT_TRUE(QFile::copy(QStringLiteral(DK_REPORT_TEST_DATA "/") + name, dataDir() + name));
    m_db = db::Database::create(dbPath());
    m_db->createTable(jobLogTableDef());
}

void ReportTest::setUpJobListing(report::ReportRun &run, bool preview) const
{
    run.dataDir = dataDir();
    run.reportName = QStringLiteral("WIPList.rpt");
    run.windowTitle = QStringLiteral("Job Listing");
    run.preview = preview;
    run.dataFiles = {{0, dbPath()}};
}

void ReportTest::TearDown()
{
    m_db.reset();
    ServicesTest::TearDown();
}

} // namespace dk::test
