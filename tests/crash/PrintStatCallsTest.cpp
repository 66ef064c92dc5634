// What a station's first run and a print cost in looks at files (the stat
// family of system calls, counted under strace), in a shop whose DOS folder
// holds 20,000 files besides the DOS version's own (the user's PDFs and
// letters) and in the same shop without them: a station's first run that
// prints a job ticket over a file in another folder, and that print alone,
// cost no more than half as much again with them, and none of them is
// looked at. A check of a report's name looks at the shop's own files,
// never at what else the DOS folder holds.
#include "CrashHarness.h"
#include "PlantedFiles.h"
#include "TraceLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>

using namespace dk::test::crash;

namespace {

constexpr int kUsersFiles = 20000;

// The user's files in the DOS folder: none of the DOS version's names.
QString usersFile(int i)
{
    return i % 2 ? QStringLiteral("scan%1.pdf").arg(i, 5, 10, QLatin1Char('0'))
                 : QStringLiteral("letter to client %1.txt").arg(i, 5, 10, QLatin1Char('0'));
}

struct Cost {
    qsizetype run = 0;    // the whole run: the station's start, the print, its end
    qsizetype print = 0;  // the print, from the click on the tool to the message
    qsizetype usersFiles = 0; // looks at a file of the user's in the DOS folder
};

// The pdf scenario's job ticket printed over the user's file in a folder of
// its own, on a fresh shop whose DOS folder holds that many files of the
// user's: its stat-family calls counted.
Cost costOf(const QString &parent, const QString &name, int usersFiles)
{
    const QString folder = freshShop(parent, name, Mode::Compatible);
    const QString dos = folder + QStringLiteral("dos/");
    for (int i = 0; i < usersFiles; ++i) {
        QFile f(dos + usersFile(i));
        if (!f.open(QIODevice::WriteOnly) || f.write("the user's own\n") <= 0)
            throw std::runtime_error("the user's file was not made");
    }
    const QString mine = folder + QStringLiteral("mine/");
    QDir().mkpath(mine);
    QFile earlier(mine + QStringLiteral("ticket.pdf"));
    if (!earlier.open(QIODevice::WriteOnly) || earlier.write("an earlier ticket\n") <= 0)
        throw std::runtime_error("the earlier ticket was not made");
    earlier.close();

    const QList<TracedCall> calls = traceScenario(QStringLiteral("pdf"), folder, {QStringLiteral("ticket"), earlier.fileName()},
                                                  QStringLiteral("%%stat,write"), 64);
    static const QRegularExpression usersName(QStringLiteral(R"(/dos/(scan\d{5}\.pdf|letter to client \d{5}\.txt)$)"));
    Cost cost;
    enum { Before, Printing, After } phase = Before;
    for (const TracedCall &c : calls) {
        if (c.name == QLatin1String("write")) {
            const QByteArray text = c.args.value(1).string;
            if (text.startsWith("armed"))
                phase = Printing;
            else if (phase == Printing && text.startsWith("told: "))
                phase = After;
            continue;
        }
        ++cost.run;
        if (phase == Printing)
            ++cost.print;
        for (const TracedArg &a : c.args)
            if (usersName.match(QString::fromUtf8(a.string)).hasMatch() || usersName.match(a.path).hasMatch())
                ++cost.usersFiles;
    }
    if (phase != After)
        throw std::runtime_error("the print was not marked in the run's calls");
    if (!dk::test::bytesOf(earlier.fileName()).startsWith("%PDF"))
        throw std::runtime_error("the ticket was not written over the earlier file");
    return cost;
}

} // namespace

TEST(PrintStatCalls, AStartAndAPrintCostWhatTheShopsFilesDoNotWhatElseTheDosFolderHolds)
{
    QTemporaryDir parent;
    const Cost without = costOf(parent.path(), QStringLiteral("without"), 0);
    const Cost with = costOf(parent.path(), QStringLiteral("with"), kUsersFiles);
    const std::string counts = "stat-family calls without the user's files: " + std::to_string(without.run) + " in the run, " +
                               std::to_string(without.print) + " in the print; with them: " + std::to_string(with.run) +
                               " in the run, " + std::to_string(with.print) + " in the print, " +
                               std::to_string(with.usersFiles) + " of them on the user's files";
    SCOPED_TRACE(counts);
    ASSERT_GT(without.print, 0) << "the print was not traced";
    EXPECT_LE(with.run * 2, without.run * 3) << "the station's first run with the print";
    EXPECT_LE(with.print * 2, without.print * 3) << "the print over the file in another folder";
    EXPECT_EQ(with.usersFiles, 0) << "the user's files in the DOS folder were looked at";
    std::cout << counts << std::endl;
}
