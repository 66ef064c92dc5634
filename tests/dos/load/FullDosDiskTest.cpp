// The time card on a shop whose DOS folder is a small file system of its
// own, full, the data folder elsewhere: a booking whose line in the day's
// transaction file or in the day's paper file runs out of room part way is
// not booked, and every DOS file is byte for byte as it was, after the
// failed save and after the next start, which loads the files without a
// complaint. With room again, the next booking's line is appended whole.
#include "ImportFixture.h"

#include "database/ProgramState.h"
#include "dos/files/DosError.h"
#include "dos/files/UndoJournal.h"
#include "dos/load/DosLoader.h"
#include "dos/load/PeriodicLoads.h"
#include "platform/clock/Clock.h"
#include "platform/Services.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeEntryStore.h"

#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>

using namespace dk;
using namespace dk::test;

namespace {

class FullDosDisk : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        writeShopThroughTheWriters();
        state().errorLog = path(QStringLiteral("dkerror.txt"));
        // A booking of each kind while there is room: the employee's minutes
        // file and the day's paper file stand.
        ASSERT_TRUE(bookTime().ok());
        ASSERT_TRUE(bookPaper().ok());
        m_disk.emplace(m_dosDir, 256 * 1024);
        if (!m_disk->mounted())
            GTEST_SKIP() << m_disk->why().toStdString();
    }
    void TearDown() override
    {
        m_disk.reset();
        ImportTest::TearDown();
    }

    Outcome bookTime()
    {
        const labour::TimeEntry e{QStringLiteral("07"), QDate(2007, 8, 27), *checkedJobNumber(QStringLiteral("1234")).number,
                                  QStringLiteral("01001"), QStringLiteral("11:00"), QStringLiteral("11:30")};
        return labour::TimeEntryStore(*state().db, dos::Context{m_dosDir, true, nullptr}).save(e, dk::clock().now());
    }
    Outcome bookPaper()
    {
        const labour::MaterialEntry e{QStringLiteral("07"), *checkedJobNumber(QStringLiteral("1234")).number, QStringLiteral("12"),
                                      QStringLiteral("250")};
        return labour::MaterialEntryStore(*state().db, dos::Context{m_dosDir, true, nullptr}).save(e, dk::clock().now());
    }

    QByteArray file(const QString &name)
    {
        QFile f(dos(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList dosFiles() { return filesIn(m_dosDir); }
    // The file grown by copies of its first line until its last page has
    // less room left than a line.
    void leaveLessThanALine(const QString &name, int line)
    {
        const QByteArray first = file(name).left(line);
        ASSERT_EQ(first.size(), line);
        QFile f(dos(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        while (kDiskPage - f.size() % kDiskPage >= line)
            f.write(first);
        ASSERT_NE(f.size() % kDiskPage, 0) << "some of a line fits";
    }
    // The next start: the journals of saves cut short taken back, then the
    // start-up loads.
    dosimport::RefreshRun nextStart()
    {
        EXPECT_EQ(dos::undoAbandonedSaves(state().dbPath, m_dosDir), QStringList());
        dosimport::DosLoader c;
        c.DosDir = m_dosDir;
        return dosimport::runRefreshLoads(c, {state().dbPath, m_dosDir, QDate(2007, 8, 27), true, true}, nullptr);
    }
    QStringList journals() { return QDir(path(QStringLiteral("data"))).entryList({QStringLiteral("dos-writes-*")}, QDir::Files); }

    std::optional<SmallDisk> m_disk;
};

} // namespace

TEST_F(FullDosDisk, ABookingWhoseLineIsCutShortLeavesEveryDosFileAsItWas)
{
    const struct {
        const char *booking;
        const char *file;
        int line;
        int sameAs; // the line of the same booking made before
        std::function<Outcome()> book;
    } cases[] = {
        {"time, its line in the day's transaction file", "moda0827.07", 48, 2, [&] { return bookTime(); }},
        {"paper, its line in the day's paper file", "inv0827.07", 71, 0, [&] { return bookPaper(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.booking);
        const QString name = QString::fromLatin1(c.file);
        leaveLessThanALine(name, c.line);
        ASSERT_TRUE(m_disk->fill());
        const QStringList before = dosFiles();
        const QByteArray held = file(name);
        const QStringList tables = everything();

        const Outcome o = c.book();
        EXPECT_TRUE(o.isFailed());
        EXPECT_EQ(o.errorNumber(), dos::err::DiskFull);
        EXPECT_EQ(o.errorDescription(), QStringLiteral("Disk full: ") + name);
        EXPECT_EQ(dosFiles(), before) << "after the failed save";
        EXPECT_EQ(everything(), tables);

        const dosimport::RefreshRun run = nextStart();
        EXPECT_EQ(run.errors, QString()) << "the files load without a complaint";
        EXPECT_TRUE(run.held.ok()) << run.held.problems.join('\n').toStdString();
        EXPECT_EQ(dosFiles(), before) << "after the next start";
        EXPECT_TRUE(journals().isEmpty());

        // Room again: the next booking's line is appended whole.
        m_disk->freeRoom();
        ASSERT_TRUE(c.book().ok());
        const QByteArray now = file(name);
        EXPECT_EQ(now.size(), held.size() + c.line);
        EXPECT_EQ(now.left(held.size()), held);
        EXPECT_EQ(now.right(c.line), held.mid(c.sameAs * c.line, c.line));
        EXPECT_EQ(nextStart().errors, QString());
    }
}
