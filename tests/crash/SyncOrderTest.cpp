// The order in which a save's writes reach the disk, read from the system
// calls of a real run under strace: a booking on the time card, a paper
// booking, the labour-line editor's saves, and the take-back of a booking
// killed just before its commit. A write the system holds in its cache may
// reach the disk after a later one, or never, when the power goes: each
// step a later one counts on is synced first. The journal is on the disk,
// whole and under its name, before the first DOS write it announces; each
// note before the DOS write it announces; each DOS write (and the name of a
// file it makes) before the journal notes it as made, before the next note
// and before the save's commit; the commit before the journal goes.
#include "CrashHarness.h"
#include "StraceLog.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dk::test::crash;

namespace {

// One system call of the run: what it was, the file it was on (the
// descriptor's path, or the first name it gives) and the start of what it
// wrote.
struct Call {
    QString name;
    QString path;
    QString to;       // a rename's new name
    QByteArray data;  // the start of a write's bytes
    bool creates = false; // an open that made its file
};

// The calls of an strace log (strace -f -y), in the order they began,
// from the one that writes "armed" (the scenario's operation) on.
QList<Call> callsOf(const QByteArray &log)
{
    static const QRegularExpression call(QStringLiteral(R"(^\d+\s+(\w+)\((.*))"));
    static const QRegularExpression descriptor(QStringLiteral(R"(^-?\d+<([^>]*)>)"));
    // A name given beside the folder it is in ("AT_FDCWD" or a descriptor).
    static const QRegularExpression inFolder(QStringLiteral(R"re((?:AT_FDCWD(?:<[^>]*>)?|-?\d+<([^>]*)>), "([^"]*)")re"));
    static const QRegularExpression quoted(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QList<Call> calls;
    bool armed = false;
    for (const QString &line : wholeCalls(log)) {
        const QRegularExpressionMatch m = call.match(line);
        if (!m.hasMatch())
            continue;
        Call c;
        c.name = m.captured(1);
        const QString args = m.captured(2);
        if (c.name.startsWith(QLatin1String("open")) || c.name.startsWith(QLatin1String("rename")) ||
            c.name.startsWith(QLatin1String("unlink"))) {
            QStringList paths;
            for (auto it = inFolder.globalMatch(args); it.hasNext();) {
                const QRegularExpressionMatch n = it.next();
                const QString name = n.captured(2);
                paths << (name.startsWith(QLatin1Char('/')) || n.captured(1).isEmpty() ? name : n.captured(1) + QLatin1Char('/') + name);
            }
            if (paths.isEmpty())
                paths << quoted.match(args).captured(1);
            c.path = paths.value(0);
            c.to = paths.value(1);
            c.creates = c.name == QLatin1String("openat") && args.contains(QLatin1String("O_CREAT")) &&
                        QRegularExpression(QStringLiteral(R"(= \d+<)")).match(args).hasMatch();
        } else {
            c.path = descriptor.match(args).captured(1);
            c.data = quoted.match(args).captured(1).toUtf8();
        }
        if (!armed) {
            armed = c.name == QLatin1String("write") && c.data.startsWith("armed");
            continue;
        }
        calls << c;
    }
    return calls;
}

bool isWrite(const Call &c)
{
    return c.name == QLatin1String("write") || c.name == QLatin1String("pwrite64") || c.name == QLatin1String("ftruncate");
}

bool isSync(const Call &c)
{
    return c.name == QLatin1String("fdatasync") || c.name == QLatin1String("fsync");
}

// Which file of the shop a path names.
struct Shop {
    QString folder;
    bool dosFile(const QString &p) const { return p.startsWith(folder + QStringLiteral("dos/")); }
    bool dosFolder(const QString &p) const { return p == folder + QStringLiteral("dos"); }
    bool dataFolder(const QString &p) const { return p == folder + QStringLiteral("data"); }
    bool journal(const QString &p) const { return p.startsWith(folder + QStringLiteral("data/dos-writes-")); }
    bool commitLog(const QString &p) const
    {
        return p == folder + QStringLiteral("data/hvdata.mdb-wal") || p == folder + QStringLiteral("data/hvdata.mdb-journal");
    }
};

QString named(const Call &c, qsizetype at)
{
    return QStringLiteral("call %1, %2 of %3").arg(at + 1).arg(c.name, c.path);
}

// The first call from `from` on that matches, or -1.
template <class Match>
qsizetype firstFrom(const QList<Call> &calls, qsizetype from, Match match)
{
    for (qsizetype i = from; i < calls.size(); ++i)
        if (match(calls[i]))
            return i;
    return -1;
}

// What is out of order in the run's calls; empty when every step that a
// later one counts on is on the disk before it. saves: the run commits
// saves (each has its commit on the disk before its journal goes).
QStringList outOfOrder(const QList<Call> &calls, const Shop &shop, bool saves)
{
    QStringList problems;
    int dosWrites = 0, journalsMade = 0, journalsGone = 0;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call &c = calls[i];
        if (isWrite(c) && shop.dosFile(c.path)) {
            ++dosWrites;
            // The note that announces it, synced before it.
            qsizetype note = -1;
            for (qsizetype j = i - 1; j >= 0 && note < 0; --j)
                if (isWrite(calls[j]) && shop.journal(calls[j].path))
                    note = j;
            if (note < 0 || !(calls[note].data.startsWith("step ") || calls[note].data.startsWith("undoing "))) {
                problems << named(c, i) + QStringLiteral(": no note of it in the journal before it");
                continue;
            }
            const qsizetype noteSynced = firstFrom(calls, note + 1, [&](const Call &s) { return isSync(s) && shop.journal(s.path); });
            if (noteSynced < 0 || noteSynced > i)
                problems << named(c, i) + QStringLiteral(": its note in the journal is not on the disk before it");
            // Its own sync before the journal's next line, and before the journal goes.
            const qsizetype synced = firstFrom(calls, i + 1, [&](const Call &s) { return isSync(s) && s.path == c.path; });
            const qsizetype next = firstFrom(calls, i + 1, [&](const Call &s) {
                return (isWrite(s) && shop.journal(s.path)) || (s.name.startsWith(QLatin1String("unlink")) && shop.journal(s.path)) ||
                       (isSync(s) && shop.commitLog(s.path));
            });
            if (synced < 0 || (next >= 0 && next < synced))
                problems << named(c, i) + QStringLiteral(": not on the disk before the journal's next step or the commit");
        }
        if (c.creates && shop.dosFile(c.path)) {
            const qsizetype folderSynced = firstFrom(calls, i + 1, [&](const Call &s) { return isSync(s) && shop.dosFolder(s.path); });
            const qsizetype commit = firstFrom(calls, i + 1, [&](const Call &s) {
                return (isSync(s) && shop.commitLog(s.path)) || (s.name.startsWith(QLatin1String("unlink")) && shop.journal(s.path));
            });
            if (folderSynced < 0 || (commit >= 0 && commit < folderSynced))
                problems << named(c, i) + QStringLiteral(": the DOS file's name is not on the disk before the commit");
        }
        if (c.name.startsWith(QLatin1String("rename")) && shop.journal(c.to)) {
            ++journalsMade;
            // Its first line on the disk before its name, its name before the first DOS write.
            qsizetype written = -1;
            for (qsizetype j = i - 1; j >= 0 && written < 0; --j)
                if (isWrite(calls[j]) && calls[j].path == c.path)
                    written = j;
            const qsizetype synced = firstFrom(calls, written + 1, [&](const Call &s) { return isSync(s) && s.path == c.path; });
            if (written < 0 || synced < 0 || synced > i)
                problems << named(c, i) + QStringLiteral(": the journal is not on the disk before its name");
            const qsizetype folderSynced = firstFrom(calls, i + 1, [&](const Call &s) { return isSync(s) && shop.dataFolder(s.path); });
            const qsizetype firstDos = firstFrom(calls, i + 1, [&](const Call &s) { return isWrite(s) && shop.dosFile(s.path); });
            if (folderSynced < 0 || (firstDos >= 0 && firstDos < folderSynced))
                problems << named(c, i) + QStringLiteral(": the journal's name is not on the disk before the first DOS write");
        }
        if (c.name.startsWith(QLatin1String("unlink")) && shop.journal(c.path) && c.path.endsWith(QLatin1String(".journal"))) {
            ++journalsGone;
            if (!saves)
                continue;
            // The commit's log synced after the last DOS write before it.
            qsizetype lastDos = -1;
            for (qsizetype j = i - 1; j >= 0 && lastDos < 0; --j)
                if (isWrite(calls[j]) && shop.dosFile(calls[j].path))
                    lastDos = j;
            const qsizetype committed = firstFrom(calls, lastDos + 1, [&](const Call &s) { return isSync(s) && shop.commitLog(s.path); });
            if (committed < 0 || committed > i)
                problems << named(c, i) + QStringLiteral(": the journal goes before the save's commit is on the disk");
        }
    }
    if (dosWrites == 0)
        problems << QStringLiteral("the run wrote no DOS file");
    if (saves && journalsMade == 0)
        problems << QStringLiteral("the run made no journal");
    if (journalsGone == 0)
        problems << QStringLiteral("no journal went");
    return problems;
}

// The scenario run to its end under strace; its calls.
QList<Call> tracedRun(const QString &scenario, const QString &folder, const QStringList &args)
{
    return callsOf(tracedLog(scenario, folder, args,
                             QStringLiteral("write,pwrite64,ftruncate,fdatasync,fsync,openat,rename,renameat,renameat2,unlink,unlinkat"),
                             true));
}

TEST(SyncOrder, EachStepIsOnTheDiskBeforeTheStepThatCountsOnIt)
{
    const struct {
        const char *what;
        QString scenario;
        QStringList args;
        bool killedBeforeCommit; // the start after the scenario killed just before its commit: the take-back
    } cases[] = {
        {"a booking on the time card", QStringLiteral("booktime"), {}, false},
        {"a paper booking", QStringLiteral("bookpaper"), {}, false},
        {"the labour-line editor's new line and edit", QStringLiteral("labourline"), {QStringLiteral("2")}, false},
        {"the take-back of a booking", QStringLiteral("booktime"), {}, true},
        {"the take-back of a paper booking", QStringLiteral("bookpaper"), {}, true},
    };
    QTemporaryDir parent;
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("%1-%2").arg(c.scenario).arg(++round);
        QString folder;
        if (c.killedBeforeCommit) {
            folder = killedJustBeforeItsCommit(c.scenario, parent.path(), name, c.args);
            ASSERT_FALSE(folder.isEmpty()) << "the booking was not killed after its DOS writes";
        } else {
            folder = freshShop(parent.path(), name, Mode::Compatible);
        }
        const QList<Call> calls = c.killedBeforeCommit ? tracedRun(QStringLiteral("start"), folder, {})
                                                       : tracedRun(c.scenario, folder, c.args);
        const QStringList problems = outOfOrder(calls, {folder}, !c.killedBeforeCommit);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
