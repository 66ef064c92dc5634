// A report that cannot be made says why, in the control's "Error N: text"
// form, and never prints an empty report instead.
#include "JobLogTable.h"
#include "ReportTestSupport.h"
#include "SmallDisk.h"
#include "Unwritable.h"

#include "platform/report/ReportControl.h"
#include "platform/report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <functional>
#include <memory>

using namespace dk;
using namespace dk::report;

namespace {

struct Case {
    const char *what;
    std::function<void(ReportControl &, const QString &dataDir)> set;
    int number;
    const char *text;
};

class ReportErrors : public test::ReportTest {
protected:
    // Runs the report with the case's fault: its error, and no output file.
    void expectFault(const Case &c)
    {
        prepare();
        c.set(m_report, dataDir());
        const QString result = m_report.printReport();
        EXPECT_TRUE(result.startsWith(QStringLiteral("Error %1: ").arg(c.number))) << c.what << ": " << result.toStdString();
        EXPECT_TRUE(result.contains(QString::fromUtf8(c.text))) << c.what << ": " << result.toStdString();
        EXPECT_EQ(m_report.lastErrorNumber(), c.number) << c.what;
        EXPECT_EQ(m_report.lastErrorString(), result);
        EXPECT_FALSE(QFile::exists(out())) << c.what << " left an output file";
    }

    void prepare()
    {
        m_report.reset();
        m_report.setReportFileName(dataDir() + QStringLiteral("WIPList.rpt"));
        m_report.setDestination(ReportControl::Destination::File);
        m_report.setPrintFileName(out());
        m_report.setDataFile(0, dbPath());
    }
    QString out() const { return path(QStringLiteral("out.pdf")); }

    ReportControl m_report;
};

// A report to a file named as a database the program has open is refused:
// the writer neither opens the file (which would drop the engine's locks on
// it) nor writes over it. The name is the user's choice, made again: told
// so, with no error number, and with the help's place that says where a
// report can be saved.
TEST_F(ReportErrors, AReportIsNeverWrittenOverADatabaseTheProgramHasOpen)
{
    const QString held = dataDir() + QStringLiteral("held.mdb");
    auto station = db::Database::create(held);
    station->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    prepare();
    m_report.setPrintFileName(held);
    const QString result = m_report.printReport();
    EXPECT_EQ(result.toStdString(), QStringLiteral("'%1' is a file the database engine of this program has open: a report cannot be "
                                                   "written in its place. Choose another name.")
                                        .arg(held)
                                        .toStdString());
    EXPECT_TRUE(m_report.lastOutcome().isRefused());
    EXPECT_EQ(m_report.lastErrorNumber(), 0);
    EXPECT_EQ(m_report.lastOutcome().helpAnchor(), QStringLiteral("report-files"));
    EXPECT_EQ(station->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
    station.reset();
    EXPECT_EQ(db::Database::open(held, db::Database::Mode::Private)->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
}

// A folder given as a report's file (its name typed in a save dialog, a
// print to a file) is the user's choice to make again, told as what it is:
// a folder, with no error number and no request to call support, and F1 on
// where a report can be saved. The folder is left as it was.
TEST_F(ReportErrors, AFolderAsTheReportsFileIsAChoiceToMakeAgain)
{
    const QString folder = path(QStringLiteral("reports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    prepare();
    m_report.setPrintFileName(folder);
    const QString result = m_report.printReport();
    EXPECT_EQ(result.toStdString(),
              QStringLiteral("'%1' is a folder: a report cannot be written in its place. Choose another name.").arg(folder).toStdString());
    EXPECT_TRUE(m_report.lastOutcome().isRefused());
    EXPECT_EQ(m_report.lastErrorNumber(), 0);
    EXPECT_EQ(m_report.lastOutcome().helpAnchor(), QStringLiteral("report-files"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST_F(ReportErrors, EachFaultGivesItsErrorAndNoOutput)
{
    QFile broken(dataDir() + QStringLiteral("Broken.rpt"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("JobListing: not a report");
    broken.close();
    QFile notDb(dataDir() + QStringLiteral("notes.mdb"));
    ASSERT_TRUE(notDb.open(QIODevice::WriteOnly));
    notDb.write("just some text, not a database");
    notDb.close();
    db::Database::create(dataDir() + QStringLiteral("empty.mdb"));

    const QList<Case> cases = {
        {"no template named", [](ReportControl &r, const QString &) { r.setReportFileName(QString()); }, err::NoReportFile,
         "No report template was named."},
        {"unknown template", [](ReportControl &r, const QString &d) { r.setReportFileName(d + "Nope.rpt"); },
         err::TemplateNotFound, "The report template \"Nope.rpt\" was not found"},
        {"unreadable template", [](ReportControl &r, const QString &d) { r.setReportFileName(d + "Broken.rpt"); },
         err::TemplateUnreadable, "The report template \"Broken.rpt\" cannot be read"},
        {"bad selection formula", [](ReportControl &r, const QString &) { r.setSelectionFormula("{JobLog.STATUS} = 'x"); },
         err::BadFormula, "The selection formula cannot be read"},
        {"unknown field in selection", [](ReportControl &r, const QString &) { r.setSelectionFormula("{JobLog.COLOUR} = 'red'"); },
         err::UnknownField, "The report has no field {JobLog.COLOUR} (selection formula): table \"JOBLOG\" has no field"},
        {"unknown table in selection", [](ReportControl &r, const QString &) { r.setSelectionFormula("{Jobs.JOB} = '1'"); },
         err::UnknownField, "The report has no table \"Jobs\""},
        {"unknown formula name", [](ReportControl &r, const QString &) { r.setFormula(0, "Critera= 'x'"); }, err::BadFormulaName,
         "has no formula field named \"Critera\""},
        {"formula not a text", [](ReportControl &r, const QString &) { r.setFormula(0, "Criteria= {JobLog.JOB}"); },
         err::BadFormula, "The formula cannot be read"},
        {"bad sort field", [](ReportControl &r, const QString &) { r.setSortField(0, "JOBLOG.JOB"); }, err::BadSortField,
         "The sort field cannot be read"},
        {"unknown sort field", [](ReportControl &r, const QString &) { r.setSortField(0, "+{JOBLOG.NOPE}"); },
         err::UnknownField, "The report has no field {JOBLOG.NOPE} (sort field)"},
        {"missing data file", [](ReportControl &r, const QString &d) { r.setDataFile(0, d + "gone.mdb"); }, err::DataFile,
         "gone.mdb\" was not found"},
        {"data file that is no database", [](ReportControl &r, const QString &d) { r.setDataFile(0, d + "notes.mdb"); },
         err::DataFile, "notes.mdb\" cannot be opened: Error"},
        {"data file without the table", [](ReportControl &r, const QString &d) { r.setDataFile(0, d + "empty.mdb"); },
         err::DataFile, "The report's table \"JOBLOG\" is not in the data file"},
        {"data file the template has no table for", [](ReportControl &r, const QString &d) { r.setDataFile(3, d + "hvdata.mdb"); },
         err::DataFile, "has 1 table(s); data file 3 cannot be set"},
        {"output file in a folder that is not there",
         [](ReportControl &r, const QString &d) { r.setPrintFileName(d + "no/such/folder/out.pdf"); }, err::OutputFailed,
         "out.pdf\" cannot be written."},
        {"file destination without a file", [](ReportControl &r, const QString &) { r.setPrintFileName(QString()); },
         err::OutputFailed, "No file was named for the report."},
    };
    for (const Case &c : cases)
        expectFault(c);
    // The control is usable again after a failed run.
    prepare();
    EXPECT_EQ(m_report.printReport(), QString());
    EXPECT_EQ(m_report.lastErrorNumber(), 0);
    EXPECT_TRUE(QFile::exists(out()));
}

// A report file the system does not take whole is told with its cause, and
// leaves nothing under its name nor beside it: a folder that may not be
// written in, a full disk (where the test may make a small one).
TEST_F(ReportErrors, AFileTheSystemDoesNotTakeWholeIsToldWithItsCauseAndLeavesNothing)
{
    const QString locked = path(QStringLiteral("locked"));
    const QString small = path(QStringLiteral("small"));
    for (const QString &folder : {locked, small})
        ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *what;
        QString folder;
        std::function<std::shared_ptr<void>()> hold; // null, with why, when it cannot be made here
        const char *words;                           // %1: the folder
    } cases[] = {
        {"a folder that may not be written in", locked,
         [&]() -> std::shared_ptr<void> {
             auto held = std::make_shared<test::Unwritable>(locked);
             return held->held() ? held : nullptr;
         },
         "Dravick may not write in the folder %1"},
        {"a full disk", small,
         [&]() -> std::shared_ptr<void> {
             auto disk = std::make_shared<test::SmallDisk>(small, 256 * 1024);
             return disk->mounted() && disk->fill() ? disk : nullptr;
         },
         "There is no room left on the disk of the folder %1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<void> held = c.hold();
        if (!held) {
            std::printf("[  NOTE    ] %s cannot be made here: not tried\n", c.what);
            continue;
        }
        const QStringList before = QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        prepare();
        const QString file = c.folder + QStringLiteral("/out.pdf");
        m_report.setPrintFileName(file);
        const QString result = m_report.printReport();
        EXPECT_TRUE(result.startsWith(QStringLiteral("Error %1: The report file \"%2\" cannot be written. ").arg(err::OutputFailed).arg(file) +
                                      QString::fromLatin1(c.words).arg(c.folder)))
            << result.toStdString();
        EXPECT_EQ(QDir(c.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }
}

// What is too large is said in the report's own words, never in the
// database engine's (its errors come as "Error 20599").
TEST_F(ReportErrors, WhatIsTooLargeIsSaidInTheReportsOwnWords)
{
    auto formula = [](int terms, bool oneField) {
        QStringList t;
        for (int i = 0; i < terms; ++i)
            t << (oneField || i % 2 ? QStringLiteral("{JobLog.JOB} = '%1'").arg(i) : QStringLiteral("{JobLog.STATUS} = %1").arg(i));
        return t.join(QStringLiteral(" or "));
    };
    // A copy of WIPList.rpt with its groups, sort entries or data file changed.
    auto variant = [this](const QString &name, const std::function<void(QJsonObject &)> &change) {
        QFile f(dataDir() + QStringLiteral("WIPList.rpt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        change(o);
        QFile out(dataDir() + name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(o).toJson());
        return out.fileName();
    };
    auto repeated = [](int n, const QJsonValue &v) {
        QJsonArray a;
        for (int i = 0; i < n; ++i)
            a << v;
        return a;
    };
    const QString groups = variant("Groups.rpt", [&](QJsonObject &o) { o["groups"] = repeated(3000, QJsonObject{{"field", "JobLog.JOB"}}); });
    const QString sorts = variant("Sorts.rpt", [&](QJsonObject &o) { o["sort"] = repeated(5000, QStringLiteral("+{JobLog.JOB}")); });
    // A data file outside the data folder, which the report must not read.
    QDir().mkpath(path("elsewhere"));
    {
        auto secret = db::Database::create(path("elsewhere/secret.mdb"));
        secret->createTable(test::jobLogTableDef());
        test::fillJobLog(*secret, 3);
    }
    const QString outside = variant("Outside.rpt", [](QJsonObject &o) {
        o["tables"] = QJsonArray{QJsonObject{{"alias", "JobLog"}, {"table", "JOBLOG"}, {"file", "../elsewhere/secret.mdb"}}};
    });

    const QList<Case> cases = {
        {"50,001 conditions on two fields", [&](ReportControl &r, const QString &) { r.setSelectionFormula(formula(50001, false)); },
         err::BadFormula, "The selection formula has 50001 conditions; a report can select by at most 15000."},
        {"50,001 values of one field", [&](ReportControl &r, const QString &) { r.setSelectionFormula(formula(50001, true)); },
         err::BadFormula, "The selection formula has 50001 conditions"},
        {"3,000 groups", [&](ReportControl &r, const QString &) { r.setReportFileName(groups); }, err::TemplateUnreadable,
         "the report has 3000 groups; at most 16 can be nested."},
        {"5,000 sort entries", [&](ReportControl &r, const QString &) { r.setReportFileName(sorts); }, err::TemplateUnreadable,
         "the report has 5000 sort entries; it can be sorted by at most 16 fields."},
        {"sort fields set past the bound",
         [](ReportControl &r, const QString &) {
             for (int i = 0; i < 17; ++i)
                 r.setSortField(i, "+{JobLog.JOB}");
         },
         err::BadSortField, "is sorted by 17 fields; it can be sorted by at most 16."},
        {"a data file outside the data folder",
         [&](ReportControl &r, const QString &) {
             r.reset();   // the template's own data file, not one the program sets
             r.setReportFileName(outside);
             r.setDestination(ReportControl::Destination::File);
             r.setPrintFileName(out());
         },
         err::TemplateUnreadable, "(\"../elsewhere/secret.mdb\" is not)"},
    };
    for (const Case &c : cases)
        expectFault(c);

    // Long selections within the bound run: 10,000 conditions on two fields
    // once gave "Expression tree is too large".
    prepare();
    m_report.setSelectionFormula(formula(10000, false));
    EXPECT_EQ(m_report.printReport(), QString());
    EXPECT_TRUE(QFile::exists(out()));
}

TEST_F(ReportErrors, PrinterDestinationWithoutAPrinterSaysSo)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "a real printer is installed; this test would print on it";
    prepare();
    m_report.setDestination(ReportControl::Destination::Printer);
    EXPECT_EQ(m_report.printReport(), QStringLiteral("Error 20526: No printer is available."));
}

} // namespace
