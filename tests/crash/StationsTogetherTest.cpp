// Two stations at work on one shop's file, each a process of its own: one
// shows a report (its view reads the shop's figures through a database of
// its own, which reads the shop's file too) while the other ends, starts
// again and books a line on the time card; then the first refreshes from
// the DOS files, and both end. The file stays whole and keeps the booking:
// no station lets go of its hold on the file while it has it open, so no
// other station takes the file for the last one and removes its log from
// under it (the station reporting would then write into a log no other
// reads, and fold it into the file over what the others wrote).
#include "CrashHarness.h"
#include "StoppedChild.h"

#include "platform/db/DbError.h"
#include "platform/db/FullCheck.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dk;
using namespace dk::test::crash;

namespace {

// The line "stay ... book" books: employee 05 on job 1004 from 13:00 to 13:45.
const char *const kBooking = "SELECT EMPLID, JOB, SLOGINTIME, SLOGOUTTIME FROM MODA WHERE EMPLID = '05' AND JOB = '00001004' "
                             "AND SLOGINTIME = '13:00' AND SLOGOUTTIME = '13:45'";

std::string told(const StoppedChild &child)
{
    return child.output().toStdString();
}

TEST(StationsTogether, OneReportsWhileTheOtherEndsStartsAgainAndBooks)
{
    QTemporaryDir dir;
    const QString folder = freshShop(dir.path(), QStringLiteral("shop"), Mode::Compatible);
    const QString file = folder + QStringLiteral("data/hvdata.mdb");
    const qsizetype before = rowsIn(file, QString::fromLatin1(kBooking)).size();

    // A station at work, and another that opens the WIP job cost report.
    StoppedChild first(QStringLiteral("stay"), folder, {QStringLiteral("first")}, 1);
    ASSERT_TRUE(first.stopped()) << told(first);
    StoppedChild reporting(QStringLiteral("stay"), folder, {QStringLiteral("second"), QStringLiteral("WIPDRAVICK")}, 1);
    ASSERT_TRUE(reporting.stopped()) << told(reporting);

    // The first ends.
    ASSERT_TRUE(first.goOn()) << told(first);
    const ChildEnd ended = first.resume();
    EXPECT_TRUE(ended.finished()) << ended.output.toStdString();

    // It starts again and books; the one reporting refreshes; both end, the
    // one reporting last.
    StoppedChild again(QStringLiteral("stay"), folder, {QStringLiteral("first"), QStringLiteral("-"), QStringLiteral("book")}, 1);
    ASSERT_TRUE(again.stopped()) << told(again);
    EXPECT_TRUE(reporting.goOn()) << told(reporting);
    EXPECT_TRUE(again.goOn()) << told(again);
    const ChildEnd booked = again.resume();
    EXPECT_TRUE(booked.finished()) << booked.output.toStdString();
    const ChildEnd refreshed = reporting.resume();
    EXPECT_TRUE(refreshed.finished()) << refreshed.output.toStdString();

    try {
        EXPECT_EQ(db::fullCheckOfFile(file).join('\n').toStdString(), "");
        EXPECT_EQ(rowsIn(file, QString::fromLatin1(kBooking)).size(), before + 1) << "the booking is lost";
    } catch (const db::DbError &e) {
        ADD_FAILURE() << "the file cannot be read: " << e.description().toStdString();
    }
}

} // namespace
