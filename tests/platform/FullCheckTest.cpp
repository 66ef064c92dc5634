// The full check shared out among threads finds what the engine's full
// check of the whole file finds: nothing in a sound file; an index that
// disagrees with its table, named; a page of a table written over. Each
// file is a real one, damaged on disk. Where the system gives the check no
// thread of its own, the caller's thread does every part and finds the same.
#include "TestServices.h"
#include "ThreadsRefused.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineMemoryBudget.h"
#include "platform/db/FullCheck.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dk::db;

namespace {

constexpr qint64 kPage = 4096;

class FullCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        auto db = Database::create(path(), false, Database::Journal::Rollback);
        db->exec(QStringLiteral("CREATE TABLE LINES (ID INTEGER PRIMARY KEY, JOB TEXT, EMPL INTEGER, NOTE TEXT)"));
        db->exec(QStringLiteral("CREATE INDEX LINES$JOB ON LINES (JOB)"));
        db->exec(QStringLiteral("CREATE INDEX LINES$EMPL ON LINES (EMPL, JOB)"));
        db->exec(QStringLiteral("CREATE TABLE PRICES (ITEM TEXT PRIMARY KEY, PRICE REAL) WITHOUT ROWID"));
        db->exec(QStringLiteral("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, TEXT TEXT)"));
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                "INSERT INTO LINES (JOB, EMPL, NOTE) SELECT printf('%08d', 1000 + i % 97), i % 13, printf('note %d', i) FROM n"));
        db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                                "INSERT INTO PRICES SELECT printf('ITEM%04d', i), i * 1.5 FROM n"));
        db->exec(QStringLiteral("INSERT INTO NOTES (TEXT) VALUES ('one'), ('two')"));
    }
    QString path() const { return m_dir.filePath(QStringLiteral("check.mdb")); }
    QList<qint64> pagesOf(const QString &name) const
    {
        QList<qint64> pages;
        for (const auto &r : Database::open(path(), Database::Mode::Private)->query(
                 QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"), {name}))
            pages << r.integer(QStringLiteral("pageno"));
        return pages;
    }
    QByteArray page(qint64 n) const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) && f.seek((n - 1) * kPage) ? f.read(kPage) : QByteArray();
    }
    void putPage(qint64 n, const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek((n - 1) * kPage));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(FullCheck, FindsWhatTheWholeChecksFinds)
{
    const struct {
        const char *what;
        std::function<void()> damage;
        QString named; // a finding names it; "" when the file is sound
    } cases[] = {
        {"a sound file", [] {}, {}},
        {"a leaf of an index as it was before lines were deleted",
         [&] {
             QMap<qint64, QByteArray> before;
             for (const qint64 leaf : pagesOf(QStringLiteral("LINES$EMPL")))
                 before.insert(leaf, page(leaf));
             Database::open(path(), Database::Mode::Private)->exec(QStringLiteral("DELETE FROM LINES WHERE ID IN (SELECT ID FROM LINES "
                                                                                  "ORDER BY EMPL, JOB, ID LIMIT 3 OFFSET 400)"));
             for (auto it = before.cbegin(); it != before.cend(); ++it)
                 if (page(it.key()) != it.value())
                     putPage(it.key(), it.value());
         },
         QStringLiteral("LINES$EMPL")},
        {"a leaf of the price list written over", [&] { putPage(pagesOf(QStringLiteral("PRICES")).at(1), QByteArray(kPage, '\x5a')); },
         QStringLiteral("")},
    };
    const QByteArray sound = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(sound);
        }
        c.damage();
        // The whole check stops, as a finding, where a tree is too damaged to walk.
        QStringList whole;
        try {
            whole = Database::open(path(), Database::Mode::Private, Database::Journal::AsItIs)->integrityProblems(false, false);
        } catch (const DbError &e) {
            whole << e.description();
        }
        const QStringList shared = fullCheckOfFile(path());
        EXPECT_EQ(shared.isEmpty(), whole.isEmpty()) << whole.join(QLatin1Char('\n')).toStdString() << "\n--\n"
                                                     << shared.join(QLatin1Char('\n')).toStdString();
        if (QLatin1String(c.what) != QLatin1String("a sound file"))
            EXPECT_FALSE(shared.isEmpty());
        for (const QString &finding : whole)
            if (finding.contains(QStringLiteral(" index ")))
                EXPECT_TRUE(shared.contains(finding)) << finding.toStdString();
        if (!c.named.isEmpty())
            EXPECT_TRUE(shared.join(QLatin1Char('\n')).contains(c.named)) << shared.join(QLatin1Char('\n')).toStdString();
        QStringList alone;
        {
            dk::test::ThreadsRefused noThreads;
            ASSERT_TRUE(noThreads.inPlace());
            alone = fullCheckOfFile(path());
        }
        QStringList sharedSorted = shared;
        sharedSorted.sort();
        alone.sort();
        EXPECT_EQ(alone.join(QLatin1Char('\n')).toStdString(), sharedSorted.join(QLatin1Char('\n')).toStdString()) << "without threads of its own";
    }
}

// Under a limit of the address space the engine's heap is held within the
// room the limit leaves while the check runs, and let go of after it, as
// after budgets that end in any order: a limit left behind would fail
// every later piece of work of the process for want of memory. In a child
// of its own, whose limit ends with it.
TEST_F(FullCheck, UnderAnAddressSpaceLimitTheEnginesHeapIsHeldOnlyWhileTheCheckRuns)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        const auto expect = [&failed](bool holds, int which) {
            if (!holds && failed == 0)
                failed = which;
        };
        long long pages = 0;
        if (std::FILE *f = std::fopen("/proc/self/statm", "re")) {
            if (std::fscanf(f, "%lld", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + 600LL * 1024 * 1024);
        expect(pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0, 1);
        expect(sqlite3_hard_heap_limit64(-1) == 0, 2);
        {
            const EngineMemoryBudget budget;
            const sqlite3_int64 held = sqlite3_hard_heap_limit64(-1);
            expect(held > 0 && held < 600LL * 1024 * 1024, 3);
            expect(fullCheckOfFile(path()).isEmpty(), 4);
            expect(sqlite3_hard_heap_limit64(-1) > 0, 5);
        }
        expect(sqlite3_hard_heap_limit64(-1) == 0 && sqlite3_soft_heap_limit64(-1) == 0, 6);
        auto first = std::make_unique<EngineMemoryBudget>();
        auto second = std::make_unique<EngineMemoryBudget>();
        first.reset();
        expect(sqlite3_hard_heap_limit64(-1) > 0, 7);
        second.reset();
        expect(sqlite3_hard_heap_limit64(-1) == 0 && sqlite3_soft_heap_limit64(-1) == 0, 8);
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first check that failed, by its number";
}

} // namespace
