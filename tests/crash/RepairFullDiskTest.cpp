// A repair whose disk fills while it works (another program takes the room
// it had when it began): whether it is reserving its room, copying what it
// saves of the damaged file or writing it back, it stops and says the disk
// is full, in those words and never as rows lost or a damage it found; the
// file is byte for byte as found and nothing of the repair is left beside
// it. Room given back, a station starts on the file, and the next one too.
#include "CrashHarness.h"
#include "PlantedFiles.h"
#include "SmallDisk.h"
#include "StoppedChild.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dk::test;
using namespace dk::test::crash;

TEST(RepairFullDisk, ADiskThatFillsWhileTheRepairWorksIsToldAndTheFileIsAsFound)
{
    // The places of a repair of a damaged leaf, on a shop of the same kind.
    QTemporaryDir probe;
    const QStringList points = pointsOf(QStringLiteral("repairleaf"), freshShop(probe.path(), QStringLiteral("probe"), Mode::StandAlone));
    QList<int> writes;
    for (int i = 0; i < points.size(); ++i)
        if (points[i] == QLatin1String("database write"))
            writes << i + 1;
    ASSERT_GE(writes.size(), 10) << points.join(QStringLiteral(", ")).toStdString();
    const struct {
        const char *what;
        int place;
    } cases[] = {
        {"its room reserved", int(points.indexOf(QStringLiteral("repair work copy reserved"))) + 1},
        {"its first write", writes.first()},
        {"half way through its writes", writes[writes.size() / 2]},
        {"at its last write", writes.last()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.place, 0);
        QTemporaryDir parent;
        const QString folder = freshShop(parent.path(), QStringLiteral("full"), Mode::StandAlone);
        const QString data = folder + QStringLiteral("data/");
        const QString file = data + QStringLiteral("hvdata.mdb");
        qint64 held = 0;
        for (const QFileInfo &i : QDir(data).entryInfoList(QDir::Files | QDir::Hidden))
            held += i.size();
        // Room for the shop and for the repair as it begins.
        std::optional<SmallDisk> disk(std::in_place, data, held + 4 * QFileInfo(file).size() + 256 * 1024);
        if (!disk->mounted())
            GTEST_SKIP() << disk->why().toStdString();

        StoppedChild child(QStringLiteral("repairleaf"), folder, {}, c.place);
        ASSERT_TRUE(child.stopped()) << child.output().toStdString();
        ASSERT_TRUE(disk->fill());
        const ChildEnd end = child.resume();
        const QString said = QString::fromLocal8Bit(end.output);
        EXPECT_EQ(end.exitCode, 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("The repair of %1 failed").arg(file))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("no space is left on its disk"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("rows"))) << said.toStdString();
        EXPECT_EQ(bytesOf(file), bytesOf(folder + QStringLiteral("damaged.mdb"))) << "the file as found";
        QStringList left = QDir(data).entryList({QStringLiteral("hvdata.mdb.*"), QStringLiteral("*.work"), QStringLiteral("*.bak*")},
                                                QDir::AllEntries | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();

        disk->freeRoom();
        for (int n = 1; n <= 2; ++n) {
            const ChildEnd start = runWithin(QStringLiteral("start"), folder, {}, 120000);
            EXPECT_TRUE(start.finished()) << "start " << n << ": " << start.output.toStdString();
        }
    }
}
