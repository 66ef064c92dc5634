// Two stations appending to the same job detail file and the same day file
// at once lose no record, and the header counts exactly the records there;
// each employee's minutes file holds the minutes of all its lines.
#include "DosTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

using namespace dk::test;

namespace {
class Concurrency : public DosTest {};
} // namespace

TEST_F(Concurrency, TwoStationsAppendingAtOnceLoseNothing)
{
    constexpr int kEach = 1000;
    const QString start = path("go");
    QList<QProcess *> stations;
    for (const char *empl : {"11", "22"}) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(DK_APPEND_HELPER), {dosDir(), QString::fromLatin1(empl), QString::number(kEach), start});
        ASSERT_TRUE(p->waitForStarted());
        stations << p;
    }
    QFile(start).open(QIODevice::WriteOnly);
    for (QProcess *p : stations) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        delete p;
    }

    // One file per name, whatever spelling each station used: the detail
    // file, the day file and the two employees' minutes files.
    EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files).size(), 4);
    for (const char *minutes : {"1111.emp", "2222.emp"})
        EXPECT_EQ(readDos(minutes), field("070827" + QByteArray::number(kEach), 14)) << minutes;

    const QByteArray detail = readDos("00001234.dat");
    ASSERT_EQ(detail.size(), (1 + 2 * kEach) * 35);
    EXPECT_EQ(detail.left(35), field(" " + QByteArray::number(1 + 2 * kEach), 35));
    QSet<QByteArray> expected;
    for (const char *empl : {"11", "22"})
        for (int i = 0; i < kEach; ++i)
            expected << QByteArray(empl) + ":" + QByteArray::number(i);
    QSet<QByteArray> inDetail;
    for (int r = 1; r <= 2 * kEach; ++r) {
        const QByteArray rec = detail.mid(r * 35, 35);
        inDetail << rec.left(2) + ":" + rec.mid(27, 8).trimmed();
    }
    EXPECT_EQ(inDetail, expected);

    QDir dir(dosDir());
    const QStringList day = dir.entryList({"moda0827.07"}, QDir::Files);
    ASSERT_EQ(day.size(), 1);
    const QByteArray lines = readDos(day.first());
    ASSERT_EQ(lines.size(), 2 * kEach * 48);
    QSet<QByteArray> inDay;
    for (int l = 0; l < 2 * kEach; ++l) {
        const QByteArray line = lines.mid(l * 48, 48);
        EXPECT_TRUE(line.endsWith("\r\n"));
        inDay << line.left(2) + ":" + line.mid(32, 5).trimmed();
    }
    EXPECT_EQ(inDay, expected);
}
