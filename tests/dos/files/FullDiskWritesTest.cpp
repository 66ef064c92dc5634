// The DOS folder on a small file system of its own, full: every kind of
// DOS write that runs out of room part way (the first bytes fill the last
// page the file holds, the rest find none) fails as a full disk, and leaves
// the file byte for byte as it was.
#include "DosTestSupport.h"

#include "dos/files/DayFiles.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/WriteBack.h"

#include "SmallDisk.h"

#include <functional>
#include <optional>

using namespace dk;
using namespace dk::dos;
using namespace dk::test;

namespace {

const QDate kDay(2007, 8, 27);

class FullDiskWrites : public DosTest {
protected:
    void SetUp() override
    {
        DosTest::SetUp();
        m_disk.emplace(m_dosDir, 64 * 1024);
        if (!m_disk->mounted())
            GTEST_SKIP() << m_disk->why().toStdString();
    }
    void TearDown() override
    {
        m_disk.reset();
        DosTest::TearDown();
    }

    std::optional<SmallDisk> m_disk;
};

QByteArray modaTimeLine(const char *start, const char *end)
{
    QByteArray l = blanks(46);
    put(l, 0, "07"); put(l, 2, "07"); put(l, 5, start); put(l, 11, end); put(l, 17, "00:30"); put(l, 23, "00001234"); put(l, 32, "01001");
    return l + "\r\n";
}

QByteArray detailRecord(const char *start)
{
    QByteArray r = blanks(35);
    put(r, 0, "07"); put(r, 2, "07"); put(r, 4, "08/27/07"); put(r, 12, start); put(r, 17, start); put(r, 22, "00:00"); put(r, 27, "0012");
    return r;
}

dk::db::Row materialRow(const char *code)
{
    return row({{"JOB", "00001234"}, {"EMPLID", "07"}, {"DATE", kDay}, {"LOGINTIME", QDateTime(kDay, QTime(10, 0))},
                {"LOGOUTTIME", QDateTime(kDay, QTime(10, 0))}, {"ELAPSED", "00:00"}, {"CODE", code}});
}

} // namespace

TEST_F(FullDiskWrites, AWriteThatRunsOutOfRoomPartWayLeavesTheFileAsItWas)
{
    const Context ctx{m_dosDir, true, nullptr};
    // Each file as a shop holds it, its last page all but full.
    QByteArray day;
    for (int n = 0; n < 85; ++n)
        day += modaTimeLine("07:00", "07:30"); // 4,080 bytes: 16 left in the page
    QByteArray detail = field(" 117", 35);
    for (int n = 2; n <= 117; ++n)
        detail += detailRecord("10:00"); // 4,095 bytes: 1 left
    QByteArray minutes;
    for (int n = 0; n < 292; ++n)
        minutes += QDate(2006, 1, 1).addDays(n).toString(QStringLiteral("yyMMdd")).toLatin1() + "30      "; // 4,088 bytes: 8 left
    const QByteArray rewritten(4000, 'r');
    writeDos(QStringLiteral("moda0827.07"), day);
    writeDos(QStringLiteral("00001234.dat"), detail);
    writeDos(QStringLiteral("0707.emp"), minutes);
    writeDos(QStringLiteral("PRE01.dat"), rewritten);
    ASSERT_TRUE(m_disk->fill());
    const QMap<QString, QByteArray> before = snapshot();

    const struct {
        const char *write;
        const char *file;
        std::function<Outcome()> run;
    } cases[] = {
        {"a day file's line", "moda0827.07",
         [&] {
             return writeDOSModaTime(ctx, row({{"DATE", kDay}, {"EMPLID", "07"}, {"LOGINTIME", QDateTime(kDay, QTime(11, 0))},
                                               {"LOGOUTTIME", QDateTime(kDay, QTime(11, 30))}, {"ELAPSED", "00:30"},
                                               {"JOB", "00001234"}, {"OPCODE", "01001"}}));
         }},
        {"a job's detail records, before their header", "00001234.dat",
         [&] { return writeDOSJobMatl(ctx, materialRow("0012"), materialRow("500")); }},
        {"an employee's minutes of a new day", "0707.emp",
         [&] { return writeDOSEmplMinutes(ctx, QStringLiteral("07"), kDay, QStringLiteral("01:00")); }},
        {"a file rewritten whole, larger than before", "PRE01.dat",
         [&] {
             return writeBack(ctx, [&] {
                 DosFile f(dosFile(QStringLiteral("PRE01.dat")));
                 f.replaceAll(QByteArray(4200, 'n'));
             });
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.write);
        const Outcome o = c.run();
        EXPECT_TRUE(o.isFailed());
        EXPECT_EQ(o.errorNumber(), err::DiskFull);
        EXPECT_EQ(o.errorDescription(), QStringLiteral("Disk full: %1").arg(QLatin1String(c.file)));
        EXPECT_EQ(snapshot(), before) << "every DOS file byte for byte as it was";
    }
}
