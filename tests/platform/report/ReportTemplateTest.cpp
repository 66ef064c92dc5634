// Report templates: the shipped ones, their installation into the data
// folder, and the errors of a template that cannot be read.
#include "ReportTestSupport.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/TemplateInstall.h"

#include <QDir>
#include <QFile>

using namespace dk;
using namespace dk::report;

namespace {

class Templates : public test::ServicesTest {};

TEST_F(Templates, ShippedTemplatesInstallAndReadBack)
{
    const QStringList names = reportTemplateNames();
    ASSERT_TRUE(names.contains(QStringLiteral("WIPList.rpt")));
    ASSERT_EQ(installReportTemplates(dir()), QString());
    for (const QString &n : names)
        EXPECT_NO_THROW(ReportTemplate::load(path(n))) << n.toStdString();

    const ReportTemplate t = ReportTemplate::load(path(QStringLiteral("WIPList.rpt")));
    EXPECT_EQ(t.title, QStringLiteral("Job Listing"));
    EXPECT_TRUE(t.hasFormula(QStringLiteral("Criteria")));
    ASSERT_EQ(t.tables.size(), 1);
    EXPECT_EQ(t.tableIndex(QStringLiteral("JOBLOG")), 0);   // the sort fields name it in capitals
    QStringList headings;
    for (const ColumnDef &c : t.columns)
        headings << c.heading;
    EXPECT_EQ(headings, QStringList({"Open", "Job #", "Date", "Proof", "Press Date", "Bind Date", "Due", "Client", "CSR",
                                     "Description", "Price"}));
}

TEST_F(Templates, InstallKeepsATemplateAlreadyThereUnlessAskedToReplace)
{
    QFile own(path(QStringLiteral("WIPList.rpt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("{ \"format\": \"mine\" }");
    own.close();
    ASSERT_EQ(installReportTemplates(dir()), QString());
    EXPECT_THROW(ReportTemplate::load(own.fileName()), ReportError);
    ASSERT_EQ(installReportTemplates(dir(), true), QString());
    EXPECT_NO_THROW(ReportTemplate::load(own.fileName()));
    EXPECT_TRUE(QFileInfo(own.fileName()).isWritable());

    EXPECT_TRUE(installReportTemplates(path(QStringLiteral("no-such-folder"))).contains(QStringLiteral("does not exist")));
}

TEST_F(Templates, MissingTemplateIsNamedInTheError)
{
    try {
        ReportTemplate::load(path(QStringLiteral("Dravick.rpt")));
        FAIL() << "loaded a missing template";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), err::TemplateNotFound);
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"Dravick.rpt\" was not found"))) << e.text().toStdString();
    }
}

TEST(TemplateErrors, AnUnreadableTemplateSaysWhy)
{
    const QString table = QStringLiteral(R"("format": "dravick-report/1", "tables": [{"alias": "J", "table": "JOBLOG"}])");
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("{\n\"format\": \"dravick-report/1\",\n \"tables\": [ }"), QStringLiteral("on line 3")},
        {QStringLiteral(R"({"format": "crystal", "tables": []})"), QStringLiteral("\"format\" is not")},
        {QStringLiteral(R"({"format": "dravick-report/1"})"), QStringLiteral("names no table")},
        {QStringLiteral("{%1, \"columns\": [{\"field\": \"X.JOB\"}]}").arg(table), QStringLiteral("no table \"X\"")},
        {QStringLiteral("{%1, \"columns\": [{\"field\": \"JOB\"}]}").arg(table), QStringLiteral("not a field written")},
        {QStringLiteral("{%1, \"pageHeader\": [\"{@Criteria}\"]}").arg(table), QStringLiteral("no formula field")},
        {QStringLiteral("{%1, \"pageHeader\": [{\"left\": \"x\", \"style\": \"huge\"}]}").arg(table),
         QStringLiteral("unknown style")},
        {QStringLiteral("{%1, \"pageHeader\": [\"Page {Page\"]}").arg(table), QStringLiteral("without its \"}\"")},
        {QStringLiteral("{%1, \"pageFooter\": [\"{Median(J.QTY)}\"]}").arg(table), QStringLiteral("unknown total")},
        {QStringLiteral("{%1, \"columns\": [{\"field\": \"J.QTY\", \"format\": \"roman\"}]}").arg(table),
         QStringLiteral("unknown format")},
        {QStringLiteral(R"({"format": "dravick-report/1", "tables": [{"table": "A"}, {"table": "B"}]})"),
         QStringLiteral("needs \"on\" fields")},
        {QStringLiteral(R"({"format": "dravick-report/1", "tables": [{"table": "A; DROP TABLE B"}]})"),
         QStringLiteral("plain names")},
        {QStringLiteral("{%1, \"page\": {\"size\": \"B5\"}}").arg(table), QStringLiteral("page size")},
        {QStringLiteral("{%1, \"page\": {\"margins\": [300, 36, 300, 36]}}").arg(table), QStringLiteral("leave no room")},
        {QStringLiteral("{%1, \"page\": {\"orientation\": \"landscape\", \"margins\": [36, 280, 36, 280]}}").arg(table),
         QStringLiteral("leave no room")},
        {QStringLiteral("{%1, \"page\": {\"margins\": [-10, 36, 36, 36]}}").arg(table), QStringLiteral("may not be negative")},
        {QStringLiteral("{%1, \"font\": {\"size\": 0}}").arg(table), QStringLiteral("must be above 0")},
        {QStringLiteral("{%1, \"font\": {\"size\": 1}}").arg(table), QStringLiteral("style \"small\" is 0")},
        {QStringLiteral("{%1, \"styles\": {\"title\": {\"size\": -4}}}").arg(table), QStringLiteral("style \"title\"")},
    };
    for (const auto &c : cases) {
        try {
            ReportTemplate::fromJson(c.first.toUtf8(), QStringLiteral("/data/Bad.rpt"));
            ADD_FAILURE() << "accepted: " << c.first.toStdString();
        } catch (const ReportError &e) {
            EXPECT_EQ(e.number(), err::TemplateUnreadable);
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Error 20505: The report template \"Bad.rpt\" cannot be read: ")))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.second)) << e.text().toStdString();
        }
    }
}

} // namespace
