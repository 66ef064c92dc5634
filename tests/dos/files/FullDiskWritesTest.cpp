// The DOS folder on a small file system of its own, full: every kind of
// DOS write that runs out of room part way (the first bytes fill the last
// page the file holds, the rest find none) fails as a full disk, and leaves
// the file byte for byte as it was; a file that was not there before the
// write is not there after it, whoever opened it meanwhile.
#include "DosTestSupport.h"

#include "dos/files/DayFiles.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosFormat.h"
#include "dos/files/HeaderFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/RecordLayouts.h"
#include "dos/files/UndoJournal.h"
#include "dos/files/WriteBack.h"

#include "SmallDisk.h"

#include <QFile>

#include <functional>
#include <future>
#include <optional>
#include <thread>

#include <unistd.h>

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

// A write that would make its file finds no room for the file's first
// bytes: the file it made goes again, so that nothing stands where nothing
// stood (an empty register, day file or minutes file would be read by the
// next write, a refresh or the DOS version as one that holds nothing). So
// for every write-back outside a save's journal (the archive's history, a
// posting, the master files), and for the take-back of a removed file.
TEST_F(FullDiskWrites, AFileAWriteCouldNotFillIsNotLeftBehind)
{
    const Context ctx{m_dosDir, true, nullptr};
    ASSERT_TRUE(m_disk->fill());
    const QStringList before = filesIn(m_dosDir);

    const QByteArray job = jobLogRecordOf(everyColumnRow(), QStringLiteral("Job.log"));
    UndoStep removed{UndoStep::Kind::Removed, QStringLiteral("Job.log"), 0, {}, lastRecordHeader(2, kJobLogLength) + job};
    auto roads = everyWriteBack(ctx);
    roads.push_back({"WriteDOSJobLog", [&] { return writeDOSJobLog(ctx, everyColumnRow()).message(); }});
    roads.push_back({"the take-back of a register a save removed", [&] {
                         try {
                             takeBackStep(m_dosDir, removed, ::geteuid());
                             return QString();
                         } catch (const DosError &e) {
                             return e.text();
                         }
                     }});
    // The roads that make a file, and the file each makes first.
    const QMap<QString, QString> makers{{"WriteDOSEmplMinutes", "0707.emp"},     {"WriteDOSModaTime", "moda0827.07"},
                                        {"WriteDOSJobTime", "00001234.dat"},     {"WriteDOSJobMatl", "00001234.dat"},
                                        {"WriteDOSJobLine", "00001234.dat"},     {"WriteDOSJobHis", "Job.his"},
                                        {"WriteDOSJobLog", "Job.log"},           {"WriteDOSEmpl", "Employee.dat"},
                                        {"WriteDOSProd", "Product.dat"},         {"the take-back of a register a save removed", "Job.log"}};
    for (const auto &[road, run] : roads) {
        SCOPED_TRACE(road);
        const QString message = run();
        if (makers.contains(QLatin1String(road)))
            EXPECT_EQ(message, QStringLiteral("Error 61: Disk full: %1").arg(makers.value(QLatin1String(road))));
        if (QLatin1String(road) == QLatin1String("MoveDOSStock")) {
            // A missing stock file is made empty, with no write that could
            // fail: it stays, as it does on a disk with room.
            EXPECT_EQ(message, QString());
            EXPECT_EQ(readDos(QStringLiteral("stock.dat")), QByteArray());
            QFile::remove(dosFile(QStringLiteral("stock.dat")));
        }
        EXPECT_EQ(filesIn(m_dosDir), before) << "no file stands where none stood";
    }

    // With room again, the archive's history is made whole.
    m_disk->freeRoom();
    EXPECT_TRUE(writeDOSJobHis(ctx, everyColumnRow()).ok());
    EXPECT_EQ(readDos(QStringLiteral("Job.his")), lastRecordHeader(2, kJobLogLength) + jobLogRecordOf(everyColumnRow(), QStringLiteral("Job.his")));
}

// Another station opened the file its maker had just made, and waits for
// its lock while the maker's first write finds no room: once the maker has
// taken its empty file away, the station's write lands in a file under the
// name, never in the one that went.
TEST_F(FullDiskWrites, AStationThatOpenedTheNewFileWritesUnderItsNameWhenItsMakerFails)
{
    ASSERT_TRUE(m_disk->fill());
    const QString his = dosFile(QStringLiteral("Job.his"));
    const QByteArray mine = lastRecordHeader(2, kJobLogLength) + field("00001001", kJobLogLength);
    const QByteArray theirs = field("00001002", kJobLogLength);

    std::optional<DosFile> maker(std::in_place, his);
    std::promise<void> opened;
    QString failure;
    std::thread station([&] {
        try {
            DosFile f(his); // the maker's file, empty
            opened.set_value();
            appendCounted(f, kJobLogLength, {theirs}, lastRecordCodec(kJobLogLength), true);
        } catch (const DosError &e) {
            failure = e.text();
        }
    });
    opened.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the station is waiting for the lock
    try {
        maker->write(0, mine);
        ADD_FAILURE() << "the maker's write found room";
    } catch (const DosError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Error 61: Disk full: Job.his"));
    }
    m_disk->freeRoom();
    maker.reset();
    station.join();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(readDos(QStringLiteral("Job.his")), lastRecordHeader(2, kJobLogLength) + theirs);
}
