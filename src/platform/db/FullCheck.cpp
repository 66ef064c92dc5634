#include "FullCheck.h"

#include "Database.h"
#include "EngineMemoryBudget.h"
#include "SchemaSql.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace dk::db {

int engineWorkerThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

QStringList fullCheckOfFile(const QString &path)
{
    // The parts of the check: the whole file's structure first (""), then
    // the tables, the largest first: its highest row number, once for the
    // table and once for each of its indexes, which the check walks too.
    struct Part {
        QString table;
        qint64 weight = 0;
    };
    std::vector<Part> parts{{QString(), 0}};
    {
        auto db = Database::open(path, Database::Mode::Private, Database::Journal::AsItIs);
        // The tables without row ids, from the engine's list by its PRAGMA
        // statement, which no name in the file can stand in front of.
        QSet<QString> withoutRowid;
        for (const auto &t : db->query(QStringLiteral("PRAGMA main.table_list")))
            if (t.integer(QStringLiteral("wr")) != 0)
                withoutRowid.insert(t.text(QStringLiteral("name")));
        for (const auto &t : db->query(QStringLiteral("SELECT t.name, (SELECT count(*) FROM main.sqlite_master i WHERE i.type = 'index' AND "
                                                      "i.tbl_name = t.name) AS indexes "
                                                      "FROM main.sqlite_master t WHERE t.type = 'table' AND t.rootpage > 0"))) {
            const QString name = t.text(QStringLiteral("name"));
            qint64 rows = 1;
            try {
                if (!withoutRowid.contains(name))
                    rows = db->scalar(QStringLiteral("SELECT coalesce(max(rowid), 1) FROM main.") + schema_sql::quoteIdent(name)).toLongLong();
            } catch (const DbError &) {
                // A tree that cannot be read to its end: its check says why.
            }
            parts.push_back({name, rows * (1 + t.integer(QStringLiteral("indexes")))});
        }
    }
    std::stable_sort(parts.begin() + 1, parts.end(), [](const Part &a, const Part &b) { return a.weight > b.weight; });

    const bool addressSpaceLimited = EngineMemoryBudget::addressSpaceLimit() >= 0;
    // Under a limit of the address space the check takes what the room
    // left allows: a thread costs its stack and its connection's cache
    // beside the room the rest of the process keeps, and the engine's heap
    // stops where the room ends (EngineMemoryBudget), so that running out
    // is the engine's error, told as memory, and never the end of the
    // process in the toolkit's code.
    const qint64 room = EngineMemoryBudget::roomLeft();
    const qint64 stack = [] {
        struct rlimit limit {};
        const bool set = ::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
        return set ? qint64(limit.rlim_cur) : qint64(8) * 1024 * 1024;
    }();
    const qint64 cacheKilobytes = room >= 0 ? 8192 : 32768;
    const int threads = [&] {
        const int most = int(std::min<size_t>(size_t(engineWorkerThreads()), parts.size()));
        if (room < 0)
            return most;
        const qint64 perThread = stack + 2 * cacheKilobytes * 1024;
        return int(std::clamp<qint64>((room - EngineMemoryBudget::kReserve) / perThread, 1, most));
    }();
    const EngineMemoryBudget budget(EngineMemoryBudget::kReserve + (threads - 1) * stack);
    std::atomic<size_t> next{0};
    std::mutex found;
    QStringList problems;
    // The first failure of any thread, whatever it is (the engine's error,
    // memory run out): the others stop at their next part, and the caller
    // meets it once every thread has ended. Nothing a thread meets ends it
    // with an exception, which would end the process.
    std::exception_ptr failed;
    const auto work = [&]() noexcept {
        try {
            // Each thread its own connection, the rows' rules left out, which
            // reads the file through a map of it: the lookups of a table's
            // rows in its indexes come back to the same pages again and
            // again, and a map reads them where the system keeps them
            // rather than copying each one in. Under a limit of the address
            // space the file is read without a map: each thread's map of the
            // whole file would take the room the check itself needs (a map
            // the system refuses costs nothing: the engine reads the file
            // instead).
            auto db = Database::open(path, Database::Mode::Private, Database::Journal::AsItIs);
            db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
            db->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKilobytes));
            if (!addressSpaceLimited)
                db->scalar(QStringLiteral("PRAGMA mmap_size = 2147418112"));
            for (size_t i = next++; i < parts.size(); i = next++) {
                const QString sql = parts[i].table.isEmpty()
                    ? QStringLiteral("PRAGMA main.quick_check")
                    : QStringLiteral("PRAGMA main.integrity_check(") + schema_sql::quoteIdent(parts[i].table) + QStringLiteral(")");
                QStringList said;
                try {
                    for (const auto &r : db->query(sql))
                        if (const QString line = r.value(0).toString(); line != QLatin1String("ok"))
                            said << line;
                } catch (const DbError &e) {
                    // A tree so damaged that its check stops is a finding too.
                    if (e.number() != err::NotADatabase)
                        throw;
                    said << (parts[i].table.isEmpty() ? e.description()
                                                      : QStringLiteral("the check of %1 stopped: %2").arg(parts[i].table, e.description()));
                }
                const std::lock_guard<std::mutex> lock(found);
                problems << said;
            }
        } catch (...) {
            const std::lock_guard<std::mutex> lock(found);
            if (!failed)
                failed = std::current_exception();
            next = parts.size();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads));
    for (int t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error &) {
            // The system gives no more threads (a user's threads all taken,
            // no memory left for another's stack): the threads made, this
            // one among them, share out the parts, as the engine's own
            // work does when it gets no thread.
            break;
        } catch (const std::bad_alloc &) {
            break;
        }
    }
    work();
    for (std::thread &w : workers)
        w.join();
    if (failed)
        std::rethrow_exception(failed);
    problems.removeDuplicates();
    return problems;
}

} // namespace dk::db
