// A repair, and the compaction a station runs (the repair without
// questions), where the system refuses the run memory or threads: the
// memory of its worker threads, a thread at all, a map of the engine's index
// of its log, a limit of the address space below what the run needs or just
// above what the process holds when its work begins. Nothing ends the
// process: the run ends as it would (the threads it was given share out the
// work), or says that memory or a thread was refused, in words that say so
// and never as a disk error, the file as it was and the run's work folder
// gone; a station then starts on the file, and the next one too. Each run
// is a child program (crash_child) on a shop of its own.
#include "CrashHarness.h"
#include "PlantedFiles.h"
#include "StoppedChild.h"

#include "platform/db/Database.h"
#include "platform/db/FullCheck.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test::crash;
using dk::test::bytesOf;

namespace {

enum class Run { Repair, Compaction };

constexpr qint64 kKilobyte = 1024;
constexpr qint64 kMegabyte = 1024 * 1024;

// A limit of the child's, set before it starts.
std::function<void()> limits(qint64 addressSpace, qint64 stack = -1)
{
    return [addressSpace, stack] {
        if (stack > 0) {
            const struct rlimit s{rlim_t(stack), rlim_t(stack)};
            if (::setrlimit(RLIMIT_STACK, &s) != 0)
                ::_exit(99);
        }
        const struct rlimit a{rlim_t(addressSpace), rlim_t(addressSpace)};
        if (::setrlimit(RLIMIT_AS, &a) != 0)
            ::_exit(99);
    };
}

QProcessEnvironment preloaded(const char *library, const QString &name, const QString &value)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), QString::fromLatin1(library));
    env.insert(name, value);
    return env;
}

// The address space a process takes now, in bytes (its VmSize).
qint64 addressSpaceOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * kKilobyte;
    return -1;
}

struct Limited {
    const char *what;
    Run run;
    ChildSetUp setUp;
    // Else: stopped where the run's work begins (its work folder made), and
    // limited to the address space it takes then and this much more.
    qint64 moreMegabytes = -1;
};

// Every table's rows, read through the table itself (no index speaks for
// it): per table its name, its number of rows and a digest of their values
// with their types, in an order of their own (a compaction may number rows
// anew where the table has no key of its own). Left out: what every
// station's start writes (its test row, the access codes it makes).
QStringList rowsOfEveryTable(const QString &file)
{
    QStringList tables;
    auto db = db::Database::open(file, db::Database::Mode::Private);
    for (const auto &t : db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                                  "AND name NOT IN ('TESTDB', 'PWD') ORDER BY name")))
        tables << t.text(QStringLiteral("name"));
    QStringList out;
    for (const QString &table : std::as_const(tables)) {
        QStringList rows;
        db->forEach(QStringLiteral("SELECT * FROM \"%1\" NOT INDEXED").arg(table), {}, [&](const db::Row &r) {
            QStringList values;
            for (int i = 0; i < r.size(); ++i)
                values << QString::fromLatin1(r.value(i).typeName()) + QLatin1Char(':') + r.value(i).toString();
            rows << values.join(QChar(0x1f));
            return true;
        });
        rows.sort();
        out << QStringLiteral("%1: %2 rows, %3")
                   .arg(table)
                   .arg(rows.size())
                   .arg(QString::fromLatin1(QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha256).toHex()));
    }
    return out;
}

class MemoryLimits : public ::testing::Test {
protected:
    // A shop of its own, its file alone (its log folded in), so that a run
    // that changes nothing leaves its bytes as they are.
    QString shop(const QString &name, int jobCopies = 0)
    {
        const QString folder = freshShop(m_dir.path(), name, Mode::StandAlone);
        const QString file = folder + QStringLiteral("data/hvdata.mdb");
        {
            auto db = db::Database::open(file, db::Database::Mode::Private);
            if (jobCopies > 0)
                db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                        "INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY, INDOSFILE) "
                                        "SELECT JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY, 0 FROM JOB, n")
                             .arg(jobCopies));
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        for (const char *beside : {"-wal", "-shm"})
            QFile::remove(file + QLatin1String(beside));
        return folder;
    }

    static ChildEnd run(const Limited &c, const QString &folder)
    {
        const QString scenario = c.run == Run::Repair ? QStringLiteral("repair") : QStringLiteral("compact");
        if (c.moreMegabytes < 0)
            return runWithin(scenario, folder, {}, 300000, c.setUp);
        // Where the run's work begins, found on a shop of the same kind.
        static QMap<QString, int> places;
        if (!places.contains(scenario)) {
            QTemporaryDir probe;
            places[scenario] = firstPlaceNamed(scenario, freshShop(probe.path(), QStringLiteral("probe"), Mode::StandAlone), {},
                                               QStringLiteral("repair work copy reserved"));
        }
        StoppedChild child(scenario, folder, {}, places.value(scenario));
        if (!child.stopped()) {
            ChildEnd end;
            end.output = "it did not stop where its work begins: " + child.output();
            return end;
        }
        const qint64 limit = addressSpaceOf(child.pid()) + c.moreMegabytes * kMegabyte;
        const struct rlimit a{rlim_t(limit), rlim_t(limit)};
        if (::prlimit(pid_t(child.pid()), RLIMIT_AS, &a, nullptr) != 0) {
            ChildEnd end;
            end.output = "its limit could not be set";
            return end;
        }
        return child.resume();
    }

    // What is wrong with a run's end: an abort or a hang, a disk error, a
    // failure not told as memory or a thread refused, a file changed by a
    // run that failed, a file left damaged, the run's files left.
    static QStringList wrongWith(const Limited &c, const ChildEnd &end, const QString &folder, const QByteArray &bytes,
                                 const QStringList &rows)
    {
        const QString file = folder + QStringLiteral("data/hvdata.mdb");
        QString told = QString::fromLocal8Bit(end.output);
        QFile log(folder + QStringLiteral("data/dkerror.txt"));
        if (log.open(QIODevice::ReadOnly))
            told += QString::fromLocal8Bit(log.readAll());
        QStringList wrong;
        if (end.killed)
            wrong << QStringLiteral("it hung");
        else if (end.exitCode < 0)
            wrong << QStringLiteral("it was ended by a signal");
        if (told.contains(QLatin1String("terminate called")))
            wrong << QStringLiteral("it aborted");
        if (told.contains(QLatin1String("Disk or network error")))
            wrong << QStringLiteral("memory was told as a disk error");
        const bool started = !told.contains(QLatin1String("the station did not start"));
        const bool failed = told.contains(QStringLiteral("Error while attempting to repair file %1").arg(file)) ||
                            told.contains(QStringLiteral("The repair of %1 failed").arg(file));
        if (failed) {
            if (!told.contains(QStringLiteral("Dravick ran out of memory while repairing the database file %1").arg(file)) &&
                !told.contains(QLatin1String("Dravick could not start a thread while")))
                wrong << QStringLiteral("the failure was not told as memory or a thread refused");
            if (c.run == Run::Repair && bytesOf(file) != bytes)
                wrong << QStringLiteral("the file was changed");
        } else if (c.run == Run::Repair && !told.contains(QLatin1String("Data files successfully repaired."))) {
            wrong << QStringLiteral("the repair said neither that it failed nor that it repaired the file");
        }
        if (started) {
            try {
                if (const QStringList problems = db::fullCheckOfFile(file); !problems.isEmpty())
                    wrong << QStringLiteral("the file is not sound: ") + problems.first();
                // Memory refused is never a row lost: a run that went
                // through keeps every row, one that failed changed none.
                if (const QStringList now = rowsOfEveryTable(file); now != rows) {
                    QStringList changed;
                    for (const QString &t : now)
                        if (!rows.contains(t))
                            changed << t;
                    for (const QString &t : rows)
                        if (!now.contains(t))
                            changed << QStringLiteral("before: ") + t;
                    wrong << QStringLiteral("the rows are not those of before: ") + changed.join(QStringLiteral("; "));
                }
            } catch (const db::DbError &e) {
                wrong << QStringLiteral("the file cannot be checked: ") + e.description();
            }
        }
        const QStringList left = QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("hvdata.mdb.*")}, QDir::AllEntries | QDir::Hidden);
        if (!left.isEmpty())
            wrong << QStringLiteral("the run left ") + left.join(QStringLiteral(", "));
        // The shop goes on: a station starts on the file, to its main
        // window, and so does the next.
        for (int n = 1; started && wrong.isEmpty() && n <= 2; ++n) {
            const ChildEnd start = runWithin(QStringLiteral("start"), folder, {}, 120000);
            if (!start.finished())
                wrong << QStringLiteral("start %1 after the run did not reach its main window: %2")
                             .arg(n)
                             .arg(QString::fromLocal8Bit(start.output.right(2000)));
        }
        return wrong;
    }

    void runAll(const std::vector<Limited> &cases, int jobCopies = 0)
    {
        int round = 0;
        for (const Limited &c : cases) {
            SCOPED_TRACE(c.what);
            const QString folder = shop(QStringLiteral("shop-%1").arg(++round), jobCopies);
            const QByteArray bytes = bytesOf(folder + QStringLiteral("data/hvdata.mdb"));
            const QStringList rows = rowsOfEveryTable(folder + QStringLiteral("data/hvdata.mdb"));
            const ChildEnd end = run(c, folder);
            const QStringList wrong = wrongWith(c, end, folder, bytes, rows);
            EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString() << "\n" << end.output.toStdString();
        }
    }

    QTemporaryDir m_dir;
};

} // namespace

// The refusals played whatever the machine: every allocation of the run's
// threads but the first; every thread of the system's default stack (a stack
// limit above the address space the process may use); every map of the
// engine's index of its log.
TEST_F(MemoryLimits, MemoryOrAThreadRefusedIsToldAndEndsNothing)
{
    const qint64 threeGigabytes = 3072 * kMegabyte;
    const qint64 twoGigabytes = 2048 * kMegabyte;
    const ChildSetUp noThreadMemory{
        preloaded(DK_NO_THREAD_MEMORY, QStringLiteral("DRAVICK_NO_THREAD_MEMORY"), QStringLiteral("1")), {}, {}};
    const ChildSetUp noThreads{{}, limits(twoGigabytes, threeGigabytes), {}};
    const ChildSetUp noLogIndexMaps{preloaded(DK_NO_MAPS, QStringLiteral("DRAVICK_NO_MAPS_OF"), QStringLiteral("-shm")), {}, {}};
    runAll({
        {"the repair, its worker threads given no memory", Run::Repair, noThreadMemory},
        {"the repair, no thread given", Run::Repair, noThreads},
        {"the compaction, no thread given", Run::Compaction, noThreads},
        {"the repair, no map of the log's index given", Run::Repair, noLogIndexMaps},
    });
}

// Limits of the address space: below what the run needs, and a little above
// what the process holds when its work begins, on a file of some size.
TEST_F(MemoryLimits, UnderAnAddressSpaceLimitTheRunIsToldOrDone)
{
    const auto kilobytes = [](qint64 k) { return ChildSetUp{{}, limits(k * kKilobyte), {}}; };
    runAll({
        {"the repair in 200,000 KB", Run::Repair, kilobytes(200000)},
        {"the compaction in 240,000 KB", Run::Compaction, kilobytes(240000)},
        {"the compaction in 260,000 KB", Run::Compaction, kilobytes(260000)},
        {"the compaction in 300,000 KB", Run::Compaction, kilobytes(300000)},
        {"the compaction in 500,000 KB", Run::Compaction, kilobytes(500000)},
    });
    runAll(
        {
            {"the repair, 40 MB beyond its size", Run::Repair, {}, 40},
            {"the repair, 50 MB beyond its size", Run::Repair, {}, 50},
            {"the repair, 70 MB beyond its size", Run::Repair, {}, 70},
            {"the repair, 80 MB beyond its size", Run::Repair, {}, 80},
            {"the repair, 150 MB beyond its size", Run::Repair, {}, 150},
            {"the compaction, 80 MB beyond its size", Run::Compaction, {}, 80},
        },
        6000);
}
