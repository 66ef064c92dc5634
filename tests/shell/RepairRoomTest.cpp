// The machine's temporary folder may be small (a tmpfs of a few megabytes)
// or full: a repair needs no room beyond the data file's own folder. What is
// made in the machine's temporary folder is watched while a user repairs a
// shop whose labour page was written over: nothing, however briefly.
#include "StartupRepairFixture.h"

#include "platform/testing/FolderWatch.h"
#include "platform/testing/MachineTempFolder.h"

#include <QTemporaryDir>

using namespace dk;
using namespace dk::shell;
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

// The same for a shop whose file has pages of another size than the
// engine's own (512 bytes, 64 KB): the repair's copy takes the file's page
// size, so that the engine writes it into the file as it is, and nothing
// of the work goes to the machine's temporary folder. The file keeps its
// page size, loses the leaf's rows only, and the program starts on it twice.
TEST_F(RepairRoomTest, AFileOfAnotherPageSizeIsRepairedInItsOwnFolderAndKeepsItsPageSize)
{
    QTemporaryDir machine;
    ASSERT_TRUE(machine.isValid());
    const QByteArray sound = bytes();
    for (const int size : {512, 65536}) {
        SCOPED_TRACE(size);
        putBack(sound);
        {
            auto db = db::Database::open(file(), db::Database::Mode::Private, db::Database::Journal::AsItIs);
            db->scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
            db->exec(QStringLiteral("PRAGMA page_size = %1").arg(size));
            db->exec(QStringLiteral("VACUUM"));
            db->scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        }
        const QList<qint64> leaves = leavesOf(QStringLiteral("JOB"));
        ASSERT_GT(leaves.size(), 3);
        const qint64 leaf = leaves.at(leaves.size() / 2);
        const int onLeaf = cellsOn(leaf, size);
        const test::MachineTempFolder temp(machine.path());
        test::FolderWatch watch(machine.path());
        ASSERT_TRUE(watch.watching());
        overwrite((leaf - 1) * size, size);

        repairFromTheListBar();
        EXPECT_EQ(watch.made().join(QStringLiteral(", ")).toStdString(), "") << "made in the machine's temporary folder";
        expectTheFileAsFoundKept(someLostLead());
        EXPECT_EQ(db::Database::open(file())->scalar(QStringLiteral("PRAGMA page_size")).toInt(), size);
        const QString changed = QString::fromStdString(changes(rowsBefore(), rowsNow()));
        EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), QStringLiteral("JOB -%1").arg(onLeaf).toStdString())
            << changed.toStdString();
        EXPECT_EQ(fullCheck(), "");
        ASSERT_EQ(start(), StartupOutcome::Running) << told();
        EXPECT_EQ(told(), "");
        ASSERT_EQ(start(), StartupOutcome::Running) << told();
    }
}

} // namespace
