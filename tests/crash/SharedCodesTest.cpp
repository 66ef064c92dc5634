// Two stations of one shop, each a process of its own, share its access
// codes: the master code changed at one is the code at the other at once,
// though that one was running before the change and read the codes as it
// started.
#include "CrashHarness.h"
#include "StoppedChild.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dk::test::crash;

namespace {

TEST(SharedCodes, ACodeChangedAtOneStationIsTheOnlyCodeTheOtherTakes)
{
    QTemporaryDir dir;
    const QString folder = freshShop(dir.path(), QStringLiteral("shop"), Mode::StandAlone);

    // PC-OFFICE1, already running when the code changes.
    StoppedChild office1(QStringLiteral("ask"), folder,
                         {QStringLiteral("office1"), QStringLiteral("47302"), QStringLiteral("gate7")}, 1);
    ASSERT_TRUE(office1.stopped()) << office1.output().toStdString();

    // PC-OFFICE2 changes the master code in Data Files > Passwords.
    const ChildEnd changed = runWithin(QStringLiteral("passwords"), folder,
                                       {QStringLiteral("office2"), QStringLiteral("47302"), QStringLiteral("GATE7")}, 300000);
    ASSERT_TRUE(changed.finished()) << changed.told().toStdString();
    EXPECT_TRUE(changed.told().contains(QStringLiteral("Passwords Successfully Saved"))) << changed.told().toStdString();

    // PC-OFFICE1 is asked for the master code: the old one is refused, the new one taken.
    const ChildEnd asked = office1.resume();
    ASSERT_TRUE(asked.finished()) << asked.told().toStdString();
    EXPECT_TRUE(asked.told().contains(QStringLiteral("47302: refused"))) << asked.told().toStdString();
    EXPECT_TRUE(asked.told().contains(QStringLiteral("gate7: taken"))) << asked.told().toStdString();
}

} // namespace
