// A report a station's user prints to a file (a report printed to a PDF
// file, Order Entry's job ticket saved as a PDF) under the name of a file
// the shop's stations use, while another station holds the shop: the
// stations' lock, the posted-jobs file, the other station's report
// database, a report layout, and in compatible mode a file of the DOS folder. Each is
// refused in words that say what the file is, and the file stands as it
// was; a repair from a third station is then still refused while the
// other station runs, its lock whole. Each station is a child program
// (crash_child) of its own.
#include "CrashHarness.h"
#include "PlantedFiles.h"
#include "StoppedChild.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dk;
using namespace dk::test::crash;
using dk::test::bytesOf;

namespace {

// What stands under a name: the file's bytes, or that nothing does.
QByteArray standing(const QString &file)
{
    return QFileInfo::exists(file) ? bytesOf(file) : QByteArray("<nothing>");
}

// The names in a file's folder, but for the report templates the pdf
// scenario puts beside the database first, as the new-database tool does.
QStringList namesBeside(const QString &file)
{
    QStringList names = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".rpt")); });
    return names;
}

struct Refused {
    const char *what;
    QString file;
    const char *kind; // the pdf scenario's: "report" or "ticket"
    const char *words;
};

// Each file printed to by a station of its own: refused in those words,
// the file as it was, nothing of the report beside it.
void expectRefused(const QString &folder, const QList<Refused> &cases)
{
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = standing(c.file);
        const QStringList names = namesBeside(c.file);
        const ChildEnd end = runWithin(QStringLiteral("pdf"), folder, {QString::fromLatin1(c.kind), c.file}, 120000);
        EXPECT_TRUE(end.finished()) << end.told().toStdString();
        EXPECT_TRUE(end.told().contains(QStringLiteral("told: Error 20527: The report file \"%1\" cannot be written. '%1' is %2: a report "
                                                      "cannot be written in its place.")
                                           .arg(c.file, QLatin1String(c.words))))
            << end.told().toStdString();
        EXPECT_TRUE(standing(c.file) == before) << "the file is not as it was";
        EXPECT_EQ(namesBeside(c.file).join(QLatin1Char(' ')).toStdString(), names.join(QLatin1Char(' ')).toStdString())
            << "something of the report was left beside it";
    }
}

} // namespace

TEST(ReportOverShopFiles, AReportNeverTakesThePlaceOfAFileTheStationsUse)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::StandAlone);
    const QString data = folder + QStringLiteral("data/");
    // Another station holds the shop, a report view open: its report
    // database made in the data folder.
    StoppedChild other(QStringLiteral("stay"), folder, {QStringLiteral("other"), QStringLiteral("WIPDRAVICK")}, 1);
    ASSERT_TRUE(other.stopped()) << other.output().toStdString();
    const QStringList reportDatabases = QDir(data).entryList({QStringLiteral("~~*.mdb")}, QDir::Files);
    ASSERT_EQ(reportDatabases.size(), 1) << "the other station's report view made no database of its own";

    expectRefused(folder, {
        {"the stations' lock", data + QStringLiteral("hvdata.ldb"), "report",
         "the file by which the stations that share the shop's data know each other"},
        {"the stations' lock, from the job ticket", data + QStringLiteral("hvdata.ldb"), "ticket",
         "the file by which the stations that share the shop's data know each other"},
        {"the posted-jobs file", data + QStringLiteral("PostedJobs.mdb"), "ticket", "the posted-jobs file, which the stations share"},
        {"the other station's report database", data + reportDatabases.first(), "report",
         "a station's report database, or a file the database engine keeps beside one: the stations' report databases take "
         "the names that begin \"~~\""},
        {"a report layout", data + QStringLiteral("Dravick.rpt"), "report",
         "the layout by which the stations print one of the shop's reports"},
    });

    // The other station still holds the shop: a repair is refused.
    const ChildEnd repair = runChild(QStringLiteral("repair"), folder);
    EXPECT_TRUE(repair.told().contains(QStringLiteral("file already in use"))) << repair.told().toStdString();
    ASSERT_TRUE(other.goOn()) << other.output().toStdString();
    const ChildEnd end = other.resume();
    EXPECT_TRUE(end.finished()) << end.told().toStdString();
}

// In compatible mode the DOS version's files are the stations' too: a
// report under the name of one, as the folder spells it or not, is refused.
TEST(ReportOverShopFiles, InCompatibleModeAReportNeverTakesThePlaceOfADosFile)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const QString dos = folder + QStringLiteral("dos/");
    QString jobLog;
    for (const QString &name : QDir(dos).entryList(QDir::Files))
        if (name.compare(QLatin1String("job.log"), Qt::CaseInsensitive) == 0)
            jobLog = name;
    ASSERT_FALSE(jobLog.isEmpty()) << "the shop has no job.log";
    const char *words = "a file of the DOS version's data, which the stations keep in step with the database";
    expectRefused(folder, {
        {"the job register", dos + jobLog, "report", words},
        {"the job register, its name in other letters", dos + (jobLog == jobLog.toUpper() ? jobLog.toLower() : jobLog.toUpper()),
         "ticket", words},
    });
}
