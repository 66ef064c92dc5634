// The order in which a save's writes reach the disk, read from the system
// calls of a real run under strace: a booking on the time card, a paper
// booking, the labour-line editor's saves, and the take-back of a booking
// killed just before its commit. A write the system holds in its cache may
// reach the disk after a later one, or never, when the power goes: each
// step a later one counts on is synced first. The journal is on the disk,
// whole and under its name, before the first DOS write it announces; each
// note before the DOS write it announces; each DOS write (and the name of a
// file it makes) before the journal notes it as made, before the next note
// and before the save's commit; a file's records before the write of the
// header that counts them; the commit before the journal goes.
#include "CrashHarness.h"
#include "TraceLog.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>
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
    qint64 offset = -1; // where a pwrite wrote
    bool creates = false; // an open that made its file
};

// The calls of a traced run from the one that wrote "armed" (the
// scenario's operation) on.
QList<Call> callsOf(const QList<TracedCall> &traced)
{
    QList<Call> calls;
    for (qsizetype i = armedCall(traced) + 1; i > 0 && i < traced.size(); ++i) {
        const TracedCall &t = traced[i];
        Call c;
        c.name = t.name;
        const bool at = t.name.endsWith(QLatin1String("at")) || t.name == QLatin1String("renameat2");
        if (t.name.startsWith(QLatin1String("open"))) {
            c.path = t.resultPath.isEmpty() ? t.pathOf(at ? 1 : 0) : t.resultPath;
            c.creates = t.args.value(at ? 2 : 1).text.contains("O_CREAT") && !t.failed();
        } else if (t.name.startsWith(QLatin1String("rename"))) {
            c.path = t.pathOf(at ? 1 : 0);
            c.to = t.pathOf(at ? 3 : 1);
        } else if (t.name.startsWith(QLatin1String("unlink"))) {
            c.path = t.pathOf(at ? 1 : 0);
        } else {
            c.path = t.args.value(0).path;
            c.data = t.args.value(1).string.left(24);
            if (t.name == QLatin1String("pwrite64"))
                c.offset = t.args.value(3).number();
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

// Whether a write is one of a header after the records it counts: a write
// at the start of a DOS file after one further on in it, within one save
// (since its journal took its name).
bool writesAHeader(const QList<Call> &calls, qsizetype at, const Shop &shop)
{
    const Call &c = calls[at];
    if (c.name != QLatin1String("pwrite64") || c.offset != 0 || !shop.dosFile(c.path))
        return false;
    for (qsizetype j = at - 1; j >= 0; --j) {
        const Call &w = calls[j];
        if (w.name.startsWith(QLatin1String("rename")) && shop.journal(w.to))
            return false;
        if (w.path == c.path && w.name == QLatin1String("pwrite64") && w.offset > 0)
            return true;
    }
    return false;
}

// The syncs of a run of saves that the order does not need: within one save
// (from its journal's naming to its journal's removal), a DOS file is
// synced once, after its last write, but for a sync of the bytes it keeps
// before its length is cut, and of its records before the write of the
// header that counts them; the journal once for each note; no file is
// synced with nothing written to it since.
QStringList syncedMoreThanNeeded(const QList<Call> &calls, const Shop &shop)
{
    QStringList problems;
    QHash<QString, int> synced, needAgain; // a length cut or a header write after a sync
    QHash<QString, bool> written;
    int notes = 0, journalSyncs = 0;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call &c = calls[i];
        if (c.name.startsWith(QLatin1String("rename")) && shop.journal(c.to)) {
            synced.clear();
            needAgain.clear();
            written.clear();
            notes = journalSyncs = 0;
        }
        if (isWrite(c)) {
            written[c.path] = true;
            if (c.name == QLatin1String("ftruncate") || writesAHeader(calls, i, shop))
                ++needAgain[c.path];
            if (shop.journal(c.path) && c.data.startsWith("step "))
                ++notes;
        }
        if (!isSync(c))
            continue;
        if (shop.journal(c.path))
            ++journalSyncs;
        else if (shop.dosFile(c.path) && ++synced[c.path] > 1 + needAgain.value(c.path))
            problems << named(c, i) + QStringLiteral(": synced again within the save, with no length cut or header write between");
        if ((shop.dosFile(c.path) || shop.journal(c.path)) && !written.value(c.path))
            problems << named(c, i) + QStringLiteral(": synced with nothing written to it since");
        written[c.path] = false;
        if (shop.journal(c.path) && journalSyncs > notes)
            problems << named(c, i) + QStringLiteral(": the journal synced more often than it has notes");
    }
    return problems;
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
            // Its own sync before the journal notes any write as made or
            // taken back, before the journal goes and before the commit.
            const qsizetype synced = firstFrom(calls, i + 1, [&](const Call &s) { return isSync(s) && s.path == c.path; });
            const qsizetype next = firstFrom(calls, i + 1, [&](const Call &s) {
                return (isWrite(s) && shop.journal(s.path) && !s.data.startsWith("step ") && !s.data.startsWith("undoing ")) ||
                       (s.name.startsWith(QLatin1String("unlink")) && shop.journal(s.path)) || (isSync(s) && shop.commitLog(s.path));
            });
            if (synced < 0 || (next >= 0 && next < synced))
                problems << named(c, i) + QStringLiteral(": not on the disk before the journal notes a write as made, or the commit");
        }
        // A header after the records it counts: they are on the disk
        // before it is written, so that no cut keeps it without them.
        if (isWrite(c) && writesAHeader(calls, i, shop)) {
            qsizetype records = i - 1;
            while (records >= 0 && !(calls[records].path == c.path && calls[records].name == QLatin1String("pwrite64") &&
                                     calls[records].offset > 0))
                --records;
            const qsizetype synced = firstFrom(calls, records + 1, [&](const Call &s) { return isSync(s) && s.path == c.path; });
            if (synced < 0 || synced > i)
                problems << named(c, i) + QStringLiteral(": the header is written before the records it counts are on the disk");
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
    if (saves)
        problems += syncedMoreThanNeeded(calls, shop);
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
    return callsOf(traceScenario(scenario, folder, args,
                                 QStringLiteral("write,pwrite64,ftruncate,fdatasync,fsync,openat,rename,renameat,renameat2,unlink,unlinkat"),
                                 24));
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

namespace {

// A disk that reports an error when the data folder is written after the
// journal took its name: the booking is refused, and its words name the
// journal by the name it has then, never by the name it had while it was
// made; nothing of the booking is in the DOS files.
TEST(SyncOrder, AFolderThatCannotBeWrittenAfterTheJournalsNamingIsToldByTheJournalsName)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const QString day = folder + QStringLiteral("dos/");
    QStringList before;
    for (const QString &n : QDir(day).entryList(QDir::Files, QDir::Name)) {
        QFile f(day + n);
        before << n + QLatin1Char(' ') + QString::fromLatin1((f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).toHex());
    }
    QProcessEnvironment failing;
    failing.insert(QStringLiteral("DRAVICK_FAIL_SYNC"), QStringLiteral(".journal"));
    const ChildEnd booked = runChild(QStringLiteral("booktime"), folder, {}, {}, failing);
    EXPECT_FALSE(booked.finished());
    const QString told = booked.told();
    EXPECT_TRUE(told.contains(QRegularExpression(QStringLiteral(R"(dos-writes-[0-9a-f-]+\.journal)")))) << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String(".new"))) << told.toStdString();
    QStringList after;
    for (const QString &n : QDir(day).entryList(QDir::Files, QDir::Name)) {
        QFile f(day + n);
        after << n + QLatin1Char(' ') + QString::fromLatin1((f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).toHex());
    }
    EXPECT_EQ(after, before);
}

} // namespace
