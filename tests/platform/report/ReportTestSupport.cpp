#include "ReportTestSupport.h"
#include "JobLogTable.h"

#include "platform/report/TemplateInstall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace dk::test {

QStringList pdfPages(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdfPath.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString lineWith(const QString &text, const QString &needle)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            return line.simplified();
    return {};
}

void ReportTest::SetUp()
{
    ServicesTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(dataDir()));
    ASSERT_EQ(report::installReportTemplates(dataDir()), QString());
    for (const QString &name : QDir(QStringLiteral(DK_REPORT_TEST_DATA)).entryList({QStringLiteral("*.rpt")}))
        ASSERT_TRUE(QFile::copy(QStringLiteral(DK_REPORT_TEST_DATA "/") + name, dataDir() + name));
    m_db = db::Database::create(dbPath());
    m_db->createTable(jobLogTableDef());
}

void ReportTest::TearDown()
{
    m_db.reset();
    ServicesTest::TearDown();
}

} // namespace dk::test
