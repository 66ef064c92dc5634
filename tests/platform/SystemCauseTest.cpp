// What the system refuses the engine layer is told as its cause, with the
// folder where it was met, whichever step meets it: no file left to open
// for the stations' lock, for the engine's open of the file, for a file to
// attach, or for the rollback journal of a write. None of these is a disk or
// network error, and none says anything of the file.
#include "FileLimits.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace dk;
using namespace dk::db;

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
            const test::NoFileLeft none;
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
