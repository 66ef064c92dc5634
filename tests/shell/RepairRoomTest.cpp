// The machine's temporary folder may be small (a tmpfs of a few megabytes)
// or full: a repair needs no room beyond the data file's own folder. What is
// made in the machine's temporary folder is watched while a user repairs a
// shop whose labour page was written over: nothing, however briefly.
#include "StartupRepairFixture.h"

#include "platform/testing/FolderWatch.h"
#include "platform/testing/MachineTempFolder.h"

#include <QTemporaryDir>

using namespace dk;
using dk::test::StartupRepairTest;

namespace {

using RepairRoomTest = StartupRepairTest;

TEST_F(RepairRoomTest, ARepairMakesNothingInTheMachinesTemporaryFolder)
{
    QTemporaryDir machine;
    ASSERT_TRUE(machine.isValid());
    const test::MachineTempFolder temp(machine.path());
    test::FolderWatch watch(machine.path());
    ASSERT_TRUE(watch.watching());
    const qint64 leaf = leavesOf(QStringLiteral("JOB")).at(3);
    const int onLeaf = cellsOn(leaf);
    overwrite((leaf - 1) * kPage, kPage);

    repairFromTheListBar();
    expectTheFileAsFoundKept(someLostLead());
    EXPECT_TRUE(QString::fromStdString(told()).contains(QStringLiteral("\n\nRecords not recovered: %1 in JOB.\n\n").arg(onLeaf))) << told();
    const QString changed = QString::fromStdString(changes(rowsBefore(), rowsNow()));
    EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), QStringLiteral("JOB -%1").arg(onLeaf).toStdString())
        << changed.toStdString();
    EXPECT_EQ(fullCheck(), "");
    EXPECT_EQ(watch.made().join(QStringLiteral(", ")).toStdString(), "") << "made in the machine's temporary folder";
}

} // namespace
