// The harness itself: a kill at a place leaves what was written before it.
#include "CrashHarness.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dk::test::crash;

namespace {

TEST(CrashHarnessTest, AKillAtACommitLeavesTheCommitsBeforeItAndNoneAfter)
{
    QTemporaryDir dir;
    const QString probe = freshShop(dir.path(), QStringLiteral("probe"), Mode::StandAlone);
    // The "count" scenario with argument 4 commits four times, so an unkilled run on the probe
    // shop reaches four places, each a database commit.
    const QStringList points = pointsOf(QStringLiteral("count"), probe, {QStringLiteral("4")});
    ASSERT_EQ(points, QStringList(4, QStringLiteral("database commit")));

    // A kill at the first and at the third commit, each on a fresh shop so no round sees another's
    // rows.
    for (int at : {1, 3}) {
        const QString shop = freshShop(dir.path(), QStringLiteral("round%1").arg(at), Mode::StandAlone);
        const ChildEnd end = runChild(QStringLiteral("count"), shop, {QStringLiteral("4")}, Kill::at(at));
        ASSERT_TRUE(end.killed) << end.output.toStdString();
        // Kill::at(3) expects rows 1, 2 and 3: the commit the kill lands at is kept.
        QStringList expected;
        for (int i = 1; i <= at; ++i)
            expected << QString::number(i);
        EXPECT_EQ(rowsIn(shop + QStringLiteral("data/hvdata.mdb"), QStringLiteral("SELECT N FROM CRASHCOUNT ORDER BY N")),
                  expected);
    }
}

} // namespace
