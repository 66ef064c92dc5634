// The engine's locks on a file stay with the process for as long as the
// engine has the file open, whatever the program does with the file
// meanwhile: another connection attaches it, the files layer is asked to
// open it or one of the names the engine keeps beside it, its bytes are
// read. A second process sees the lock throughout.
#include "AnothersCloses.h"
#include "EngineLockHolder.h"
#include "FileLimits.h"

#include "platform/db/Database.h"
#include "platform/files/EngineFiles.h"
#include "platform/files/FileBytes.h"
#include "platform/files/PlainFile.h"
#include "platform/launcher/Launcher.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

using namespace dk;

namespace {

class EngineLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto made = db::Database::create(file());
        made->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        made->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        made->close();
        // A station's hold on the file, its log and the log's index open.
        m_station = db::Database::open(file(), db::Database::Mode::Shared);
        ASSERT_EQ(m_station->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
        expectHeld("the station's open");
    }

    QString file() const { return m_dir.filePath(QStringLiteral("shop.mdb")); }
    void expectHeld(const char *after) const
    {
        EXPECT_EQ(test::engineLockHolder(file()), qint64(QCoreApplication::applicationPid())) << "after " << after;
    }
    // The locks on the file and on its log's index.
    void expectBothHeld(const std::string &after) const
    {
        expectHeld(after.c_str());
        EXPECT_EQ(test::logIndexLockHolder(file()), qint64(QCoreApplication::applicationPid())) << "after " << after;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> m_station;
};

} // namespace

// A database of a report's own reads the station's own file: it attaches
// it, by its name and through a link to it, and lets go of it again.
TEST_F(EngineLocks, AttachingTheFileToAnotherConnectionKeepsItsLocks)
{
    const QString link = m_dir.filePath(QStringLiteral("link.mdb"));
    ASSERT_EQ(::symlink(QFile::encodeName(file()).constData(), QFile::encodeName(link).constData()), 0);
    auto report = db::Database::create(m_dir.filePath(QStringLiteral("report.mdb")));
    for (const QString &name : {file(), link}) {
        SCOPED_TRACE(name.toStdString());
        report->attach(name, QStringLiteral("shop"));
        expectHeld("the attach");
        EXPECT_EQ(report->scalar(QStringLiteral("SELECT count(*) FROM shop.T")).toInt(), 1);
        report->detach(QStringLiteral("shop"));
        expectHeld("the detach");
    }
    report->close();
    expectHeld("the report's end");
}

// Asked to open the file, or a name the engine keeps beside it, the files
// layer refuses in words that say why; the file's bytes are read, and the
// file mapped, through the engine's own descriptor; the locks stay.
TEST_F(EngineLocks, TheFilesLayerOpensNoFileTheEngineHolds)
{
    QStringList asked;
    const files::EngineFileOpenHandler was = files::onOpenOfEngineFile([&asked](const QString &path) { asked << path; });
    for (const QString &name : {file(), file() + QStringLiteral("-wal"), file() + QStringLiteral("-shm")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(files::engineHolds(name));
        for (const files::FileOpen &opened : {files::openToRead(name), files::openPlain(name, O_RDONLY)}) {
            EXPECT_FALSE(opened.ok());
            if (opened.ok())
                ::close(opened.fd);
            EXPECT_EQ(opened.error, EBUSY);
            EXPECT_EQ(opened.why, files::heldByEngineWords(name));
        }
        expectHeld("the refused opens");
    }
    files::onOpenOfEngineFile(was);
    EXPECT_EQ(asked.size(), 6);
    EXPECT_TRUE(files::heldByEngineWords(file()).contains(QLatin1String("is open in the database engine of this program")));

    files::FileBytes bytes;
    ASSERT_TRUE(bytes.open(file())) << bytes.why().toStdString();
    EXPECT_EQ(bytes.read(16), QByteArray("SQLite format 3", 16));
    EXPECT_EQ(files::firstBytes(file(), 16), QByteArray("SQLite format 3", 16));
    expectHeld("reading its bytes");

    files::FileMap map;
    ASSERT_TRUE(map.map(file()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(map.data()), 16), QByteArray("SQLite format 3", 16));
    expectHeld("mapping it");

    m_station.reset();
    EXPECT_FALSE(files::engineHolds(file()));
    const files::FileOpen opened = files::openToRead(file());
    EXPECT_TRUE(opened.ok()) << "a file the engine let go of is opened";
    if (opened.ok())
        ::close(opened.fd);
}

// Anything else in the process that opens the file, or a name the engine
// keeps beside it, and closes it again (a library, a dialog of the
// toolkit's reading what it lists) leaves the engine's locks as they were:
// the descriptor is kept open until the engine lets go of the file, and is
// closed then. So it goes for a descriptor and for a stream.
TEST_F(EngineLocks, AFileTheEngineHoldsClosedByAnotherKeepsItsLocksUntilTheEngineLetsGo)
{
    QList<int> kept;
    QStringList named;
    const files::KeptCloseHandler was = files::onCloseKeptForEngine([&](const files::KeptClose &close) {
        kept << close.fd;
        named << close.file;
    });
    const QStringList names{file(), file() + QStringLiteral("-wal"), file() + QStringLiteral("-shm")};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray n = QFile::encodeName(name);
        const int fd = ::open(n.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::close(fd), 0);
        std::FILE *stream = std::fopen(n.constData(), "rb");
        ASSERT_TRUE(stream);
        std::fgetc(stream);
        EXPECT_EQ(std::fclose(stream), 0);
        expectHeld("closes of another's");
        EXPECT_EQ(test::logIndexLockHolder(file()), qint64(QCoreApplication::applicationPid())) << "after closes of another's";
    }
    files::onCloseKeptForEngine(was);
    ASSERT_EQ(kept.size(), 6);
    for (const QString &name : names)
        EXPECT_EQ(named.count(name), 2) << name.toStdString();
    EXPECT_EQ(files::keptForEngine(), 6);
    for (const int fd : kept)
        EXPECT_GE(::fcntl(fd, F_GETFD), 0) << "descriptor " << fd << " closed while the engine holds its file";
    // The engine lets go of the file: what was kept is closed.
    m_station.reset();
    EXPECT_EQ(files::keptForEngine(), 0);
    for (const int fd : kept)
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "descriptor " << fd << " still open";
}

// Another's opens and closes of the file, its log and the log's index,
// thousands of them in one session (a library that reads the data folder
// over and over, the print dialog's file browser shown there day long),
// under the soft limit of open files a desktop session gives (1,024): each
// descriptor another closes is kept, and the process keeps its room for
// files besides: every open of another's goes, the station opens the files
// a report database needs, and the locks stay throughout. What was kept is
// closed when the engine lets go of the file.
TEST_F(EngineLocks, ThousandsOfClosesOfAnothersUnderASoftLimitOf1024LeaveTheLocksAndRoomForFiles)
{
    const test::AnothersLongSession session(file());
    if (!session.skipped.empty())
        GTEST_SKIP() << session.skipped;
    ASSERT_EQ(session.failed, "");
    EXPECT_EQ(session.told, test::AnothersLongSession::kCloses);
    EXPECT_EQ(files::keptForEngine(), test::AnothersLongSession::kCloses);
    expectBothHeld("thousands of closes of another's");
    // A program the station starts meanwhile gets the limit the station was
    // given, not the room it made for what it keeps.
    const QString limit = m_dir.filePath(QStringLiteral("limit.txt"));
    ProcessLauncher programs;
    ASSERT_TRUE(programs.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -n > \"$0.part\" && mv \"$0.part\" \"$0\""), limit}).ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(limit); }, 10000));
    QFile told(limit);
    ASSERT_TRUE(told.open(QIODevice::ReadOnly));
    EXPECT_EQ(told.readAll().trimmed(), QByteArray("1024"));
    // A report database of the station's own, which attaches its file.
    auto report = db::Database::create(m_dir.filePath(QStringLiteral("report.mdb")));
    report->attach(file(), QStringLiteral("shop"));
    EXPECT_EQ(report->scalar(QStringLiteral("SELECT count(*) FROM shop.T")).toInt(), 1);
    report->close();
    expectBothHeld("a report database");
    m_station.reset();
    EXPECT_EQ(files::keptForEngine(), 0);
}

// Another's stream on the log's index, its stream made on a descriptor of
// the file (fdopen), and its descriptor of the log, each closed when no
// descriptor is free (the process at its limit of open files): the close
// needs none to keep the file's locks, and tells success.
TEST_F(EngineLocks, AnothersCloseWithNoDescriptorFreeKeepsTheLocks)
{
    const QByteArray index = QFile::encodeName(file() + QStringLiteral("-shm")), data = QFile::encodeName(file()),
                     log = QFile::encodeName(file() + QStringLiteral("-wal"));
    // What another opened: a stream, or else a descriptor.
    struct Opened {
        std::FILE *stream = nullptr;
        int fd = -1;
    };
    const struct {
        const char *what;
        std::function<Opened()> open;
    } cases[] = {
        {"a stream on the log's index", [&] { return Opened{std::fopen(index.constData(), "rb")}; }},
        {"a stream made on a descriptor of the file",
         [&] {
             const int fd = ::open(data.constData(), O_RDONLY | O_CLOEXEC);
             return Opened{fd >= 0 ? ::fdopen(fd, "rb") : nullptr};
         }},
        {"a descriptor of the log", [&] { return Opened{nullptr, ::open(log.constData(), O_RDONLY | O_CLOEXEC)}; }},
    };
    int told = 0;
    const files::KeptCloseHandler was = files::onCloseKeptForEngine([&told](const files::KeptClose &) { ++told; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Opened opened = c.open();
        ASSERT_TRUE(opened.stream || opened.fd >= 0);
        if (opened.stream)
            std::fgetc(opened.stream);
        int closed = -1;
        {
            const test::NoFileLeft none;
            ASSERT_TRUE(none.held());
            errno = 0;
            ASSERT_EQ(::open("/dev/null", O_RDONLY | O_CLOEXEC), -1) << "a descriptor is free";
            ASSERT_EQ(errno, EMFILE);
            closed = opened.stream ? std::fclose(opened.stream) : ::close(opened.fd);
        }
        EXPECT_EQ(closed, 0);
        expectBothHeld(c.what);
    }
    files::onCloseKeptForEngine(was);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(files::keptForEngine(), 3);
}

// The stations' lock is a file of its own beside the file: a database named
// as its own lock would be locked, and let go of, through a descriptor of
// the file itself. A station refuses it in words that say so.
TEST_F(EngineLocks, AFileNamedAsItsOwnLockIsRefused)
{
    const QString named = m_dir.filePath(QStringLiteral("other.ldb"));
    db::Database::create(named)->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
    try {
        db::Database::open(named, db::Database::Mode::Shared);
        ADD_FAILURE() << "a station opened a file named as its own lock";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("its name is the one the stations give the lock file"))) << e.description().toStdString();
    }
    EXPECT_EQ(db::Database::open(named, db::Database::Mode::Private)->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
}
