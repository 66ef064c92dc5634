// A station whose process may write no file beyond a limit ("ulimit -f"),
// the signal of a write past it at its default: a booking whose line would
// grow the day file past the limit is refused in words that name the cause
// and the file's folder, never as a full disk or damage; the program is not
// ended by the signal, every DOS file is byte for byte as it was, after the
// booking and after the next start, and the database holds no part of it.
#include "CrashHarness.h"
#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

const char *const kBookings = "SELECT DATE, EMPLID, LOGINTIME, LOGOUTTIME, JOB, OPCODE FROM MODA ORDER BY ID";

} // namespace

TEST(FileSizeLimit, ABookingPastTheLimitIsRefusedInItsWordsAndEveryFileIsAsItWas)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("limited"), Mode::Compatible);
    const QString dos = folder + QStringLiteral("dos/");
    const QString data = folder + QStringLiteral("data/hvdata.mdb");

    // A first booking makes today's day file; its line is copied until the
    // file is larger than every file the start and the save write beside it.
    const QStringList shop = filesIn(dos);
    ASSERT_TRUE(runChild(QStringLiteral("booktime"), folder).finished());
    QString day;
    for (const QString &f : filesIn(dos))
        if (!shop.contains(f) && f.startsWith(QLatin1String("moda")))
            day = f.section(QLatin1Char(' '), 0, 0);
    ASSERT_FALSE(day.isEmpty());
    qint64 limit = 0;
    {
        QFile f(dos + day);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray line = f.readAll().right(48);
        ASSERT_TRUE(line.endsWith("\r\n"));
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        while (f.size() < 512 * 1024)
            f.write(line);
        limit = f.size();
    }
    // Its lines loaded, as a station finds the shop.
    ASSERT_TRUE(runChild(QStringLiteral("start"), folder).finished());
    const QStringList before = filesIn(dos);
    const QStringList booked = rowsIn(data, QString::fromLatin1(kBookings));

    const auto limited = [limit] {
        const struct rlimit l{rlim_t(limit), rlim_t(limit)};
        if (::setrlimit(RLIMIT_FSIZE, &l) != 0)
            ::_exit(99);
        ::signal(SIGXFSZ, SIG_DFL);
    };
    const ChildEnd end = runWithin(QStringLiteral("booktime"), folder, {}, 120000, {{}, limited, {}});
    const QString told = QString::fromLocal8Bit(end.output);
    EXPECT_EQ(end.exitCode, 1) << "ended by a signal, or booked: " << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("the time was not booked: Error 61: A file-size limit of this process stopped a "
                                             "write to %1, in the folder %2")
                                  .arg(QDir(dos).filePath(day), QDir::cleanPath(dos))))
        << told.toStdString();
    for (const char *never : {"Disk full", "damaged"})
        EXPECT_FALSE(told.contains(QLatin1String(never))) << told.toStdString();
    EXPECT_EQ(filesIn(dos).join('\n').toStdString(), before.join('\n').toStdString()) << "after the refused booking";
    EXPECT_EQ(rowsIn(data, QString::fromLatin1(kBookings)).join('\n').toStdString(), booked.join('\n').toStdString());
    // The next start, without the limit, finds nothing to take back.
    ASSERT_TRUE(runChild(QStringLiteral("start"), folder).finished());
    EXPECT_EQ(filesIn(dos).join('\n').toStdString(), before.join('\n').toStdString()) << "after the next start";
    EXPECT_EQ(rowsIn(data, QString::fromLatin1(kBookings)).join('\n').toStdString(), booked.join('\n').toStdString());
    EXPECT_TRUE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*")}, QDir::Files).isEmpty());
}
