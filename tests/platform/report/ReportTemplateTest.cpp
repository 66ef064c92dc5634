// Report templates: the shipped ones, their installation into the data
// folder, and the errors of a template that cannot be read.
#include "PlantedFiles.h"
#include "ReportTestSupport.h"

#include "platform/files/PlainFile.h"

#include "platform/report/ReportError.h"
#include "platform/report/ReportTemplate.h"
#include "platform/report/TemplateInstall.h"

#include <QDir>
#include <QFile>

using namespace dk;
using namespace dk::report;

namespace {

// The template tests need only the base services' temporary folder, not the job-log database.
class Templates : public test::ServicesTest {};

TEST_F(Templates, ShippedTemplatesInstallAndReadBack)
{
    const QStringList names = reportTemplateNames();
    ASSERT_TRUE(names.contains(QStringLiteral("WIPList.rpt")));
    // Every shipped name must load without throwing once it has been installed into the test
    // folder.
    ASSERT_EQ(installReportTemplates(dir()).message(), QString());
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
    // Headings are compared in template order, so a reordered column also fails.
    EXPECT_EQ(headings, QStringList({"Open", "Job #", "Date", "Proof", "Press Date", "Bind Date", "Due", "Client", "CSR",
                                     "Description", "Price"}));
}

TEST_F(Templates, InstallKeepsATemplateAlreadyThereUnlessAskedToReplace)
{
    // A file of the user's own under a shipped name is left alone by a plain install, so loading
    // it still fails on its format. Only the replace flag overwrites it with the shipped template,
    // which is then left writable.
    QFile own(path(QStringLiteral("WIPList.rpt")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("{ \"format\": \"mine\" }");
    own.close();
    ASSERT_EQ(installReportTemplates(dir()).message(), QString());
    EXPECT_THROW(ReportTemplate::load(own.fileName()), ReportError);
    ASSERT_EQ(installReportTemplates(dir(), true).message(), QString());
    EXPECT_NO_THROW(ReportTemplate::load(own.fileName()));
    EXPECT_TRUE(QFileInfo(own.fileName()).isWritable());

    // A missing target folder is reported in the returned outcome's message, not thrown.
    EXPECT_TRUE(installReportTemplates(path(QStringLiteral("no-such-folder"))).message().contains(QStringLiteral("does not exist")));
}

// The data folder is shared: whatever another user put under a template's
// name, a link even to where a file of the victim's would be, is never
// written through; the install makes each template new under its name.
TEST_F(Templates, InstallWritesThroughNoLinkUnderATemplatesName)
{
    QDir().mkpath(path(QStringLiteral("shared")));
    const QString shared = path(QStringLiteral("shared"));
    const QString target = path(QStringLiteral("made-through.rpt"));
    // plantLink makes shared/WIPList.rpt a link to a file that does not exist yet. After the
    // install, the link must still be a link and its target must still be absent.
    ASSERT_TRUE(test::plantLink(shared + QStringLiteral("/WIPList.rpt"), target));
    ASSERT_EQ(installReportTemplates(shared).message(), QString());
    EXPECT_FALSE(QFile::exists(target)) << "made through the link";
    EXPECT_EQ(files::kindOf(shared + QStringLiteral("/WIPList.rpt")), files::NameKind::Link);
    // The others are made, as the shop's users share them.
    EXPECT_EQ(files::kindOf(shared + QStringLiteral("/JobStatus.rpt")), files::NameKind::Regular);
    // 0664 gives the owner and the group read and write and everyone else read.
    EXPECT_EQ(test::modeOf(shared + QStringLiteral("/JobStatus.rpt")), 0664);
}

TEST_F(Templates, MissingTemplateIsNamedInTheError)
{
    try {
        // Dravick.rpt is never created, so load must throw TemplateNotFound with the quoted file
        // name in the text.
        ReportTemplate::load(path(QStringLiteral("Dravick.rpt")));
        FAIL() << "loaded a missing template";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), err::TemplateNotFound);
        EXPECT_TRUE(e.text().contains(QStringLiteral("\"Dravick.rpt\" was not found"))) << e.text().toStdString();
    }
}

// The template is refused as unreadable, and the reason says `why`.
void expectUnreadable(const QString &json, const QString &why)
{
    try {
        // The message names the file name of this path, "Bad.rpt", which the prefix check below
        // relies on.
        ReportTemplate::fromJson(json.toUtf8(), QStringLiteral("/data/Bad.rpt"));
        // Reaching here means the JSON was accepted. ADD_FAILURE rather than FAIL lets a caller's
        // loop go on to its other cases, and the JSON is cut to 200 characters to keep the output
        // short.
        ADD_FAILURE() << "accepted: " << json.left(200).toStdString();
    } catch (const ReportError &e) {
        EXPECT_EQ(e.number(), err::TemplateUnreadable);
        // Every refusal begins with error 20505 and the template's name, and the case's own reason
        // follows the colon.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Error 20505: The report template \"Bad.rpt\" cannot be read: ")))
            << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(why)) << e.text().left(300).toStdString();
    }
}

TEST(TemplateErrors, AnUnreadableTemplateSaysWhy)
{
    // A valid opening, the format tag and table JOBLOG under alias J, so each case below differs
    // from a valid template in one entry.
    const QString table = QStringLiteral(R"("format": "dravick-report/1", "tables": [{"alias": "J", "table": "JOBLOG"}])");
    // Each pair is a template and a part of the reason it must give. For example: the broken array
    // is reported with its line, 3; "X.JOB" names an undeclared alias; a bare "JOB" has no alias;
    // a width of 12 with cell padding 6 is refused. The template font must be 4 to 66 points, a
    // style 4 to 72. Every "file" entry holding a parent step, an absolute path or a backslash
    // path is refused.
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
        {QStringLiteral("{%1, \"font\": {\"size\": 0}}").arg(table), QStringLiteral("the font size is 0; it must be from 4 to 66 points")},
        // The template's own value is named, not that of a style made from it.
        {QStringLiteral("{%1, \"font\": {\"size\": 1}}").arg(table), QStringLiteral("the font size is 1;")},
        {QStringLiteral("{%1, \"font\": {\"size\": 500}}").arg(table), QStringLiteral("the font size is 500;")},
        {QStringLiteral("{%1, \"styles\": {\"title\": {\"size\": -4}}}").arg(table), QStringLiteral("style \"title\" is -4")},
        {QStringLiteral("{%1, \"styles\": {\"big\": {\"size\": 2000}}}").arg(table),
         QStringLiteral("style \"big\" is 2000; it must be from 4 to 72 points")},
        {QStringLiteral("{%1, \"page\": {\"margins\": [\"wide\", 36, 36, 36]}}").arg(table), QStringLiteral("holds four numbers")},
        {QStringLiteral("{%1, \"page\": {\"margins\": [36, null, 36, true]}}").arg(table), QStringLiteral("holds four numbers")},
        {QStringLiteral("{%1, \"columns\": [{\"field\": \"J.QTY\", \"width\": 0}]}").arg(table),
         QStringLiteral("width 0 is not a printable width (from 6 to 540 points)")},
        {QStringLiteral("{%1, \"columns\": [{\"field\": \"J.QTY\", \"width\": 100000}]}").arg(table),
         QStringLiteral("width 100000 is not a printable width")},
        {QStringLiteral("{%1, \"cellPadding\": 1000}").arg(table), QStringLiteral("\"cellPadding\" is 1000; it must be from 0 to 12")},
        {QStringLiteral("{%1, \"cellPadding\": -1}").arg(table), QStringLiteral("\"cellPadding\" is -1")},
        {QStringLiteral("{%1, \"cellPadding\": 6, \"columns\": [{\"field\": \"J.QTY\", \"width\": 12}]}").arg(table),
         QStringLiteral("width 12 leaves no room inside a cell padding of 6")},
        {QStringLiteral(R"({"format": "dravick-report/1", "tables": [{"table": "A", "file": "../../etc/hvdata.mdb"}]})"),
         QStringLiteral("\"file\" is the name of a file in the report's own folder (\"../../etc/hvdata.mdb\" is not)")},
        {QStringLiteral(R"({"format": "dravick-report/1", "tables": [{"table": "A", "file": "/var/hvdata.mdb"}]})"),
         QStringLiteral("\"file\" is the name of a file")},
        {QStringLiteral(R"({"format": "dravick-report/1", "tables": [{"table": "A", "file": "..\\hvdata.mdb"}]})"),
         QStringLiteral("\"file\" is the name of a file")},
        {QStringLiteral(R"({"format": "dravick-report/1", "tables": [{"table": "A", "file": ".."}]})"),
         QStringLiteral("\"file\" is the name of a file")},
    };
    for (const auto &c : cases)
        expectUnreadable(c.first, c.second);
}

// A template that asks for more than a page can hold, or than the program
// can read at once: the refusal names what is too large.
TEST(TemplateErrors, OversizedTemplatesAreRefusedWithWhatIsTooLarge)
{
    // many(n, entry) repeats entry n times joined by commas, so many(3, "x") gives x,x,x. It
    // builds arrays far past each limit.
    auto many = [](int n, const QString &entry) {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << entry;
        return out.join(',');
    };
    const QString head = QStringLiteral(R"("format": "dravick-report/1", "tables": [{"alias": "J", "table": "JOBLOG"}])");
    // Each count is far past its limit, and the message names both numbers: 20000 columns of width
    // 10 against at most 90, or the first table T0 plus 39 cross joins, making 40 against 32. The
    // last case's formula of 5 * 1024 * 1024 'x' characters pushes the template past 4 MB.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("{%1, \"columns\": [%2]}").arg(head, many(20000, R"({"field": "J.QTY", "width": 10})")),
         QStringLiteral("the report has 20000 columns; a page of its size holds at most 90")},
        {QStringLiteral("{%1, \"groups\": [%2]}").arg(head, many(3000, R"({"field": "J.QTY"})")),
         QStringLiteral("the report has 3000 groups; at most 16 can be nested")},
        {QStringLiteral("{%1, \"sort\": [%2]}").arg(head, many(5000, R"("+{J.QTY}")")),
         QStringLiteral("the report has 5000 sort entries; it can be sorted by at most 16 fields")},
        {QStringLiteral("{%1, \"pageHeader\": [%2]}").arg(head, many(500, R"("x")")),
         QStringLiteral("\"pageHeader\" has 500 lines; a page holds at most 100")},
        {QStringLiteral(R"({"format": "dravick-report/1", "tables": [%1]})")
             .arg(QStringList({R"({"alias": "T0", "table": "T"})", many(39, R"({"table": "T", "alias": "A", "join": "cross"})")}).join(',')),
         QStringLiteral("the report reads 40 tables; at most 32 can be joined")},
        {QStringLiteral("{%1, \"formulas\": {\"Criteria\": \"%2\"}}").arg(head, QString(5 * 1024 * 1024, 'x')),
         QStringLiteral("it is larger than 4 MB, the most a template may be")},
    };
    for (const auto &c : cases)
        expectUnreadable(c.first, c.second);
}

TEST_F(Templates, ATemplateFileLargerThanATemplateMayBeIsNotRead)
{
    // 50 MB on disk (a sparse file): refused for its size, not read.
    QFile big(path(QStringLiteral("Big.rpt")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(R"({"format": "dravick-report/1", "formulas": {"Criteria": ")");
    // The JSON breaks off inside an open string, so any refusal other than the size would not
    // match the exact text expected below.
    ASSERT_TRUE(big.resize(50LL * 1024 * 1024));
    big.close();
    try {
        ReportTemplate::load(big.fileName());
        FAIL() << "loaded a 50 MB template";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Error 20505: The report template \"Big.rpt\" cannot be read: it is larger than 4 MB, "
                                           "the most a template may be."));
    }
}

} // namespace
