// What the system refuses the engine layer is told as its cause, with the
// folder where it was met, whichever step meets it: no file left to open
// for the stations' lock, for the engine's open of the file, for a file to
// attach, or for the rollback journal of a write. None of these is a disk or
// network error, and none says anything of the file.
#include "platform/db/Database.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace dk;
using namespace dk::db;

namespace {

// The files this process holds open now.
int filesOpen()
{
    int held = -1; // the listing's own
    DIR *open = ::opendir("/proc/self/fd");
    while (const dirent *entry = open ? ::readdir(open) : nullptr)
        if (entry->d_name[0] != '.')
            ++held;
    if (open)
        ::closedir(open);
    return held;
}

// For its life, the process may open no file beyond those it holds: its
// limit is the number it holds, and the numbers below it that are free are
// taken by fillers.
class NoFileLeft {
public:
    NoFileLeft()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_was);
        const struct rlimit none{rlim_t(filesOpen()), m_was.rlim_max};
        m_held = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
        for (int fd; m_held && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_fillers.push_back(fd);
    }
    ~NoFileLeft()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_was);
    }
    bool held() const { return m_held; }

private:
    struct rlimit m_was {};
    bool m_held = false;
    std::vector<int> m_fillers;
};

} // namespace

TEST(SystemCauseTest, NoFileLeftToOpenIsToldAsItselfWhereverTheEngineLayerMeetsIt)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).canonicalPath();
    const QString file = folder + QStringLiteral("/shop.mdb"), other = folder + QStringLiteral("/other.mdb");
    for (const QString &path : {file, other})
        Database::create(path)->exec(QStringLiteral("CREATE TABLE T (V TEXT)"));
    std::unique_ptr<Database> open;
    const struct {
        const char *what;
        std::function<void()> before; // with files to spare
        std::function<void()> step;   // with none left
    } cases[] = {
        {"the stations' lock", [] {}, [&] { Database::open(file); }},
        {"the engine's open of the file", [] {}, [&] { Database::open(file, Database::Mode::Private); }},
        {"a file to attach", [&] { open = Database::open(file, Database::Mode::Private); },
         [&] { open->attach(other, QStringLiteral("o"), Database::Access::ReadOnly); }},
        {"the rollback journal of a write",
         [&] { open = Database::open(file, Database::Mode::Private, Database::Journal::Rollback); },
         [&] { open->exec(QStringLiteral("INSERT INTO T VALUES ('x')")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        DbError refused(0, {});
        {
            const NoFileLeft none;
            ASSERT_TRUE(none.held());
            try {
                c.step();
            } catch (const DbError &e) {
                refused = e;
            }
        }
        open.reset();
        EXPECT_EQ(refused.number(), err::TooManyFiles) << refused.description().toStdString();
        EXPECT_TRUE(refused.description().startsWith(QStringLiteral("Dravick may open no more files: it holds as many open as this "
                                                                    "process is allowed (Too many open files; at most ")))
            << refused.description().toStdString();
        EXPECT_TRUE(refused.description().contains(QStringLiteral(", in the folder %1. Raise the number of files").arg(folder)))
            << refused.description().toStdString();
    }
}
