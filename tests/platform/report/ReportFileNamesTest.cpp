// A report written to a file in a folder others write in too: whatever
// stands under the chosen name or under the names of the file written
// beside it (a link to a file elsewhere, a FIFO, a folder) is never written
// through, waited on or removed; the report lands whole under its name, or
// is refused in words with nothing of it left behind.
#include "ReportTestSupport.h"

#include "platform/report/PdfFile.h"
#include "platform/report/ReportControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace dk;
using namespace dk::report;

namespace {

class ReportFileNames : public test::ReportTest {
protected:
    QString folder() const { return path(QStringLiteral("shared/")); }
    QString out() const { return folder() + QStringLiteral("wip.pdf"); }
    QString victim() const { return path(QStringLiteral("elsewhere.txt")); }
    // The n-th name the report's file beside the chosen one may take.
    QString beside(int n) const { return folder() + QStringLiteral(".wip.pdf.%1-%2.part").arg(::getpid()).arg(n); }

    QString print()
    {
        m_report.reset();
        m_report.setReportFileName(dataDir() + QStringLiteral("WIPList.rpt"));
        m_report.setDestination(ReportControl::Destination::File);
        m_report.setPrintFileName(out());
        m_report.setDataFile(0, dbPath());
        return m_report.printReport();
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // What stands in the folder: each name with its kind.
    QStringList standing() const
    {
        QStringList all;
        for (const QFileInfo &i : QDir(folder()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                               QDir::Name)) {
            struct stat st {};
            ::lstat(QFile::encodeName(i.filePath()).constData(), &st);
            const char *kind = S_ISLNK(st.st_mode) ? "link" : S_ISFIFO(st.st_mode) ? "fifo" : S_ISDIR(st.st_mode) ? "folder" : "file";
            all << i.fileName() + QLatin1Char(':') + QLatin1String(kind);
        }
        all.sort();
        return all;
    }
    void plant(const QString &name, const char *kind)
    {
        const QByteArray n = QFile::encodeName(name);
        if (QLatin1String(kind) == QLatin1String("link"))
            ASSERT_EQ(::symlink(QFile::encodeName(victim()).constData(), n.constData()), 0);
        else if (QLatin1String(kind) == QLatin1String("fifo"))
            ASSERT_EQ(::mkfifo(n.constData(), 0666), 0);
        else
            ASSERT_TRUE(QDir().mkdir(name));
    }

    ReportControl m_report;
};

TEST_F(ReportFileNames, WhatStandsUnderItsNamesIsNeverWrittenThroughWaitedOnOrRemoved)
{
    const struct {
        const char *what;
        const char *atName;   // what stands under the chosen name ("" nothing)
        bool besideTaken;     // a link, a FIFO and a folder under the first names beside
        bool made;            // the report lands under its name
    } cases[] = {
        {"a link to a file elsewhere under the name", "link", false, true},
        {"a FIFO under the name", "fifo", false, true},
        {"a folder under the name", "folder", false, false},
        {"the names beside taken", "", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        {
            QFile v(victim());
            ASSERT_TRUE(v.open(QIODevice::WriteOnly));
            v.write("the victim's own bytes\n");
        }
        if (*c.atName)
            plant(out(), c.atName);
        if (c.besideTaken) {
            plant(beside(0), "link");
            plant(beside(1), "fifo");
            plant(beside(2), "folder");
        }
        QStringList before = standing();

        const QString result = print();
        EXPECT_EQ(bytes(victim()), QByteArray("the victim's own bytes\n"));
        if (c.made) {
            EXPECT_TRUE(result.isEmpty()) << result.toStdString();
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(out()).constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "the report is a file of its own under the name";
            EXPECT_TRUE(bytes(out()).startsWith("%PDF"));
            EXPECT_TRUE(bytes(out()).trimmed().endsWith("%%EOF"));
            // The planted names stand as they were; the name holds the report.
            before.removeIf([](const QString &s) { return s.startsWith(QLatin1String("wip.pdf:")); });
            before << QStringLiteral("wip.pdf:file");
            before.sort();
        } else {
            EXPECT_TRUE(result.contains(QLatin1String("cannot be written"))) << result.toStdString();
        }
        EXPECT_EQ(standing(), before) << "nothing is left beside, and nothing planted is taken away";
    }
}

// The file written beside the chosen name, taken from under its name while
// the report is written into it (removed, or another file put there): the
// write is refused in words that say so, nothing takes the chosen name, and
// what another program put beside stays as it put it.
TEST_F(ReportFileNames, AFileBesideTakenFromUnderItsNameIsNeverMovedInOrRemoved)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another file put under its name" : "its name removed");
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        PdfFile pdf(out());
        ASSERT_TRUE(pdf.open()) << pdf.why().toStdString();
        ASSERT_EQ(pdf.device()->write("%PDF-1.4 the report\n"), 20);
        const QString beside = this->beside(0);
        ASSERT_TRUE(QFileInfo::exists(beside));
        ASSERT_TRUE(QFile::remove(beside));
        if (replaced) {
            QFile theirs(beside);
            ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
            theirs.write("another program's own bytes\n");
        }
        EXPECT_FALSE(pdf.commit());
        EXPECT_TRUE(pdf.why().contains(QLatin1String("Another program took away or replaced"))) << pdf.why().toStdString();
        EXPECT_FALSE(QFileInfo::exists(out())) << "nothing takes the chosen name";
        if (replaced)
            EXPECT_EQ(bytes(beside), QByteArray("another program's own bytes\n"));
        else
            EXPECT_EQ(standing(), QStringList());
    }
}

} // namespace
