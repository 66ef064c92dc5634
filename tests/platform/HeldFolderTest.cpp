// A folder a run makes in a shared folder, held by its descriptor: the run
// and the database engine reach what is in it through the folder itself,
// whatever another user puts under its name, and its name is removed only
// while it stands for it.
#include "platform/db/Database.h"
#include "platform/files/HeldFolder.h"

#include "PlantedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace dk;
using dk::files::HeldFolder;

namespace {

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

class HeldFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_name = m_shared.filePath(QStringLiteral("shop.db.station.1-00001.work"));
        m_private = m_home.filePath(QStringLiteral("private"));
        ASSERT_TRUE(QDir().mkdir(m_private) && ::chmod(QFile::encodeName(m_private).constData(), 0700) == 0);
        for (const char *n : {"copy", "copy-journal", "copy-wal", "copy-shm"})
            m_victims.push_back(std::make_unique<test::VictimFile>(m_private + QLatin1Char('/') + QLatin1String(n)));
    }
    void expectPrivateUntouched()
    {
        for (const auto &v : m_victims)
            EXPECT_TRUE(v->untouched()) << v->path().toStdString();
        EXPECT_EQ(entriesOf(m_private).join(',').toStdString(), "copy,copy-journal,copy-shm,copy-wal");
    }

    QTemporaryDir m_shared, m_home;
    QString m_name, m_private;
    std::vector<std::unique_ptr<test::VictimFile>> m_victims;
};

// The folder is made and held, and the engine opens a database made in it.
// Then the folder is renamed away within the shared folder and a link to
// the victim's private folder (which holds files of the names the engine
// keeps beside a database) put under its name. The engine goes on writing,
// with its rollback journal, then with its log and the log's index beside
// the file, and copies another database into the folder (VACUUM INTO): all
// of it lands in the folder made, wherever it went, and nothing in the
// private folder is touched. Messages name the files by the folder's name.
TEST_F(HeldFolderTest, TheEngineWorksThroughTheFolderHeldWhateverStandsUnderItsName)
{
    HeldFolder folder;
    ASSERT_TRUE(folder.make(m_name, 0700).ok());
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(m_name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0700));
    const QString away = m_shared.filePath(QStringLiteral("moved-away"));
    {
        auto copy = db::Database::create(folder.pathOf(QStringLiteral("copy")), false, db::Database::Journal::Rollback);
        copy->exec(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        ASSERT_TRUE(QFile::rename(m_name, away));
        ASSERT_TRUE(test::plantLink(m_name, m_private));
        copy->exec(QStringLiteral("INSERT INTO T VALUES (1), (2), (3)"));
        copy->scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
        copy->exec(QStringLiteral("INSERT INTO T VALUES (4)"));
        EXPECT_TRUE(QFile::exists(away + QStringLiteral("/copy-wal")));
        EXPECT_TRUE(QFile::exists(away + QStringLiteral("/copy-shm")));
        auto source = db::Database::create(m_shared.filePath(QStringLiteral("source.db")));
        source->exec(QStringLiteral("CREATE TABLE S (N INTEGER)"));
        source->exec(QStringLiteral("VACUUM INTO ?"), {folder.pathOf(QStringLiteral("vacuumed"))});
    }
    EXPECT_TRUE(QFile::exists(away + QStringLiteral("/vacuumed")));
    EXPECT_EQ(db::Database::open(away + QStringLiteral("/copy"), db::Database::Mode::Private)->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 4);
    expectPrivateUntouched();
    EXPECT_EQ(HeldFolder::named(folder.pathOf(QStringLiteral("copy"))), m_name + QStringLiteral("/copy"));
    EXPECT_EQ(HeldFolder::named(m_shared.filePath(QStringLiteral("source.db"))), m_shared.filePath(QStringLiteral("source.db")));
}

// A shared folder that hands its group to what is made in it (its
// set-group-ID bit, which its new folders take too): the folder made is
// the run's all the same, and only its user may reach it.
TEST_F(HeldFolderTest, AFolderMadeInAShareThatHandsOnItsGroupIsHeld)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_shared.path()).constData(), 02775), 0);
    HeldFolder folder;
    const files::FileStep made = folder.make(m_name, 0700);
    ASSERT_TRUE(made.ok()) << made.why.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(m_name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    EXPECT_EQ(folder.whyNotUnderItsName(), QString());
    EXPECT_TRUE(folder.removeAndLetGo().ok());
    EXPECT_FALSE(QFileInfo::exists(m_name));
}

// Whatever stands under the folder's name once the folder was renamed away
// is named for what it is, and left there when the run lets go of its
// folder; only the folder held is removed, and only under its own name.
TEST_F(HeldFolderTest, ItsNameIsRemovedOnlyWhileItStandsForTheFolderHeld)
{
    const struct {
        const char *what;
        std::function<bool(const QString &name, const QString &priv)> plant;
        QString words; // %1 the private folder
        bool removed;
    } cases[] = {
        {"the folder itself", [](const QString &, const QString &) { return true; }, QString(), true},
        {"nothing", [](const QString &, const QString &) { return true; }, QStringLiteral("nothing stands there now"), false},
        {"a link", [](const QString &n, const QString &p) { return test::plantLink(n, p); },
         QStringLiteral("a symbolic link to '%1' stands there now"), false},
        {"a FIFO", [](const QString &n, const QString &) { return test::plantFifo(n); }, QStringLiteral("a FIFO (named pipe) stands there now"),
         false},
        {"a file", [](const QString &n, const QString &) { return QFile(n).open(QIODevice::WriteOnly); }, QStringLiteral("a file stands there now"),
         false},
        {"another folder", [](const QString &n, const QString &) { return QDir().mkdir(n); }, QStringLiteral("another folder stands there now"),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HeldFolder folder;
        ASSERT_TRUE(folder.make(m_name, 0700).ok());
        const QString away = m_shared.filePath(QStringLiteral("moved-away"));
        if (!c.removed) {
            ASSERT_TRUE(QFile::rename(m_name, away));
            ASSERT_TRUE(c.plant(m_name, m_private));
        }
        const QString words = QString(c.words).replace(QLatin1String("%1"), m_private);
        EXPECT_EQ(folder.whyNotUnderItsName(), words);
        const files::FileStep removed = folder.removeAndLetGo();
        EXPECT_EQ(removed.ok(), c.removed) << removed.why.toStdString();
        EXPECT_EQ(removed.why, words);
        EXPECT_FALSE(folder.held());
        if (c.removed) {
            EXPECT_FALSE(QFileInfo::exists(m_name));
            continue;
        }
        EXPECT_TRUE(QFileInfo(away).isDir()) << "the folder made was removed where it went";
        EXPECT_EQ(files::kindOf(m_name) != files::NameKind::Absent, QLatin1String(c.what) != QLatin1String("nothing"))
            << "what stands under the name was removed";
        expectPrivateUntouched();
        ASSERT_TRUE(QDir(away).removeRecursively());
        QFile::remove(m_name);
        QDir().rmdir(m_name);
    }
}

} // namespace
