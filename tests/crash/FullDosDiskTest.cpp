// A station whose DOS folder is a small file system of its own, full, the
// data folder elsewhere: a time booking whose line in the day file runs out
// of room part way is refused, and the files are as they were; killed just
// after that part of the line reached the file, before it was put back, the
// next start takes the piece out. Every DOS file is then byte for byte as
// it was, and with room again the next booking's line is appended whole.
#include "PlantedFiles.h"
#include "CrashHarness.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

// The name of a file that differs between two states of a folder (filesIn).
QString changedFile(const QStringList &was, const QStringList &now, const QRegularExpression &name)
{
    for (const QString &file : now)
        if (!was.contains(file) && name.match(file.section(QLatin1Char(' '), 0, 0)).hasMatch())
            return file.section(QLatin1Char(' '), 0, 0);
    return {};
}

const char *const kBookings = "SELECT DATE, EMPLID, LOGINTIME, LOGOUTTIME, JOB, OPCODE FROM MODA ORDER BY ID";

} // namespace

TEST(FullDosDisk, ALineCutShortByAFullDiskIsTakenOutAfterAFailedSaveAndAfterAKill)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("full"), Mode::Compatible);
    const QString dos = folder + QStringLiteral("dos/");
    std::optional<SmallDisk> disk(std::in_place, dos, 512 * 1024);
    if (!disk->mounted())
        GTEST_SKIP() << disk->why().toStdString();

    // A first booking while there is room: the day file, the employee's
    // minutes file and the job's detail file stand; its line is copied
    // until the day file's last page has less room than a line.
    const QStringList shop = filesIn(dos);
    ASSERT_TRUE(runChild(QStringLiteral("booktime"), folder).finished());
    const QString day = changedFile(shop, filesIn(dos), QRegularExpression(QStringLiteral("^moda\\d{4}\\.\\d{2}$")));
    ASSERT_FALSE(day.isEmpty());
    {
        const QByteArray line = bytesOf(dos + day).right(48);
        ASSERT_EQ(line.size(), 48);
        QFile f(dos + day);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        while (kDiskPage - f.size() % kDiskPage >= 48)
            f.write(line);
    }
    ASSERT_TRUE(disk->fill());
    const QStringList before = filesIn(dos);
    const QByteArray held = bytesOf(dos + day);

    // The booking, the disk full: refused in the disk's words, the files as
    // they were, after it and after the next start.
    const QString trace = folder + QStringLiteral("trace.txt");
    QProcessEnvironment traced;
    traced.insert(QStringLiteral("DRAVICK_CRASH_TRACE"), trace);
    const ChildEnd refused = runChild(QStringLiteral("booktime"), folder, {}, {}, traced);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.output.contains("the time was not booked: Error 61: Disk full: " + day.toLatin1())) << refused.output.toStdString();
    EXPECT_EQ(filesIn(dos).join('\n').toStdString(), before.join('\n').toStdString()) << "after the failed save";
    ASSERT_TRUE(runChild(QStringLiteral("start"), folder).finished());
    EXPECT_EQ(filesIn(dos).join('\n').toStdString(), before.join('\n').toStdString()) << "after the next start";
    // What that start loaded: the day file's lines, none of the booking's.
    const QStringList booked = rowsIn(folder + QStringLiteral("data/hvdata.mdb"), QString::fromLatin1(kBookings));

    // The same booking killed once part of its line is in the file.
    QStringList places;
    {
        QFile f(trace);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                places << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
    }
    const int cut = int(places.indexOf(QStringLiteral("DOS file written in part"))) + 1;
    ASSERT_GT(cut, 0) << "the line was cut short: " << places.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(runChild(QStringLiteral("booktime"), folder, {}, Kill::at(cut)).killed);
    EXPECT_NE(bytesOf(dos + day), held) << "the kill left part of the line in the day file";
    ASSERT_TRUE(runChild(QStringLiteral("start"), folder).finished());
    EXPECT_EQ(filesIn(dos).join('\n').toStdString(), before.join('\n').toStdString()) << "after the kill and the next start";
    EXPECT_EQ(rowsIn(folder + QStringLiteral("data/hvdata.mdb"), QString::fromLatin1(kBookings)).join('\n').toStdString(),
              booked.join('\n').toStdString());
    EXPECT_TRUE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*")}, QDir::Files).isEmpty());

    // Room again: the next booking's line is appended whole.
    disk->freeRoom();
    ASSERT_TRUE(runChild(QStringLiteral("booktime"), folder).finished());
    EXPECT_EQ(bytesOf(dos + day), held + held.right(48));
}
