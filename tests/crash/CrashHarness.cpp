/*
 * Prepares shops for the crash tests and kills operations run in them. A template shop per mode is
 * made once by the child's "shop" scenario, and each round copies it into a fresh folder whose
 * settings point at the copy. runChild starts the crash child with an environment that arms a kill
 * at a numbered place or after a delay. pointsOf counts the places an unkilled run reaches from
 * its trace file, and crashRounds uses those counts to kill the operation at chosen places, kill
 * the next start while it recovers, and kill after random delays. Each folder is then checked, and
 * the rowsIn helpers read database rows as comparable text.
 */
#include "CrashHarness.h"

#include "platform/db/Database.h"
#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>

namespace dk::test::crash {

// The crash variables are removed so that a kill is armed only by what the caller inserts
// afterwards; without this, a variable set in the test's own environment would arm a kill in every
// child, the counting and unkilled runs included.
QProcessEnvironment childEnvironment(const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DRAVICK_SETTINGS"), folder + QStringLiteral("settings.ini"));
    env.remove(QStringLiteral("DRAVICK_CRASH_AT"));
    env.remove(QStringLiteral("DRAVICK_CRASH_TRACE"));
    env.remove(QStringLiteral("DRAVICK_CRASH_STOP_AT"));
    env.remove(QStringLiteral("DRAVICK_FAIL_SYNC"));
    return env;
}

namespace {

// The copy keeps the time of last write of what it copies, as the
// program's marks on the DOS files are part of how they stand.
void keepTimeOfLastWrite(const QString &source, const QString &target)
{
    struct stat st {};
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        throw std::runtime_error("cannot read the times of " + source.toStdString());
    // The first entry is the access time, which UTIME_OMIT leaves as the copy made it; the second
    // carries the source's time of last write, to the nanosecond, onto the target.
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0) != 0)
        throw std::runtime_error("cannot set the times of " + target.toStdString());
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The target is the source's path below from, put under to: from "/t/data" and source
        // "/t/data/x/y.dat" give to + "/x/y.dat".
        const QString target = to + source.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(source, target))
            throw std::runtime_error("cannot copy " + source.toStdString());
        else
            keepTimeOfLastWrite(source, target);
    }
}

// The template of a mode, made on first use in a folder that lives as long
// as the test program.
} // namespace

QString templateShop(Mode mode)
{
    // The root is a function-local static, so it and every template in it last until the program
    // ends; a second call for a mode finds settings.ini and reuses the template.
    static QTemporaryDir root;
    const QString name = mode == Mode::Compatible ? QStringLiteral("compatible") : QStringLiteral("standalone");
    const QString folder = root.filePath(name) + QLatin1Char('/');
    if (!QFileInfo::exists(folder + QStringLiteral("settings.ini"))) {
        // The mode's name is the scenario's argument, and a failed run throws at once, as every
        // later round would copy a broken shop.
        const ChildEnd made = runChild(QStringLiteral("shop"), folder, {name});
        if (!made.finished())
            throw std::runtime_error("the template shop was not made: " + made.output.toStdString());
    }
    return folder;
}

QString freshShop(const QString &parent, const QString &name, Mode mode)
{
    return copyOfShop(templateShop(mode), parent, name, mode);
}

QString copyOfShop(const QString &from, const QString &parent, const QString &name, Mode mode)
{
    const QString folder = QDir(parent).filePath(name) + QLatin1Char('/');
    // Anything left under the same name by an earlier round is removed first, so the copy holds
    // only what the template holds.
    QDir(folder).removeRecursively();
    // Only data and dos are copied, and a new settings.ini is written afterwards, so no path in
    // the copy points back at the template.
    copyFolder(from + QStringLiteral("data"), folder + QStringLiteral("data"));
    copyFolder(from + QStringLiteral("dos"), folder + QStringLiteral("dos"));
    pointSettingsAt(folder, mode);
    return folder;
}

void pointSettingsAt(const QString &folder, Mode mode)
{
    Settings s(folder + QStringLiteral("settings.ini"));
    s.put(QStringLiteral("NewDataDir"), folder + QStringLiteral("data/"));
    s.put(QStringLiteral("OldMainDir"), folder + QStringLiteral("dos/"));
    // Compatible mode is stored as "1" and standalone as "0".
    s.put(QStringLiteral("Dravick/Mode"), mode == Mode::Compatible ? QStringLiteral("1") : QStringLiteral("0"));
    s.sync();
}

ChildEnd runChild(const QString &scenario, const QString &folder, const QStringList &args, Kill kill, const QProcessEnvironment &extra)
{
    QProcess p;
    QProcessEnvironment env = childEnvironment(folder);
    env.insert(extra);
    // A place of 0 or less arms nothing, so Kill{} runs the scenario unkilled.
    if (kill.atPoint > 0)
        env.insert(QStringLiteral("DRAVICK_CRASH_AT"), QString::number(kill.atPoint));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(DK_CRASH_CHILD), QStringList{scenario, folder} + args);
    ChildEnd end;
    if (!p.waitForStarted(10000)) {
        end.output = "the child did not start";
        return end;
    }
    if (kill.afterMs >= 0) {
        // The delay runs from the moment the scenario armed its count.
        QByteArray seen;
        // The scenario prints "armed" when its count of places begins, so the delay does not
        // include start-up; the output read while waiting is kept, as readAll consumes it.
        while (!seen.contains("armed\n") && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            seen += p.readAll();
        }
        end.output = seen;
        if (p.state() == QProcess::Running) {
            QThread::msleep(ulong(kill.afterMs));
            if (p.state() == QProcess::Running) {
                p.kill();
                end.killed = true;
            }
        }
    }
    // The wait allows 300000 ms, the five minutes the message names; a child that overruns is
    // killed and reported, not marked as killed on purpose.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        end.output += p.readAll() + "\n(the child did not end within 5 minutes)";
        return end;
    }
    end.output += p.readAll();
    // A crash exit counts as a kill only when it was asked for, by a delay or a place; any other
    // crash sets exitCode to -1, so finished() does not report it as a run to the end.
    if (p.exitStatus() == QProcess::CrashExit) {
        // Killed by us, or by its own crash point (SIGKILL); any other crash is a failure.
        end.killed = end.killed || kill.atPoint > 0;
        if (!end.killed)
            end.exitCode = -1;
    } else {
        // A normal exit is never a kill, even when a delayed kill was sent as the child was
        // already ending.
        end.killed = false;
        end.exitCode = p.exitCode();
    }
    return end;
}

ChildEnd runWithin(const QString &scenario, const QString &folder, const QStringList &args, int deadlineMs, const ChildSetUp &setUp)
{
    QProcess p;
    QProcessEnvironment env = childEnvironment(folder);
    env.insert(setUp.extra);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child after the fork and before the program starts, so it can
    // change what only that process sees.
    if (setUp.inChild)
        p.setChildProcessModifier(setUp.inChild);
    p.start(setUp.program.isEmpty() ? QStringLiteral(DK_CRASH_CHILD) : setUp.program, QStringList{scenario, folder} + args);
    ChildEnd end;
    // Unlike runChild, this run has no crash point, so a kill at the deadline is the only kind of
    // kill, and any abnormal end gives exitCode -1.
    if (!p.waitForFinished(deadlineMs)) {
        p.kill();
        p.waitForFinished();
        end.killed = true;
    }
    end.output = p.readAll();
    end.exitCode = !end.killed && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return end;
}

QStringList pointsOf(const QString &scenario, const QString &folder, const QStringList &args)
{
    const QString trace = folder + QStringLiteral("crash-trace.txt");
    QFile::remove(trace);
    QProcess p;
    QProcessEnvironment env = childEnvironment(folder);
    env.insert(QStringLiteral("DRAVICK_CRASH_TRACE"), trace);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(DK_CRASH_CHILD), QStringList{scenario, folder} + args);
    // The counting run must end cleanly with code 0; an operation that fails unkilled could not
    // give a place list against which kills mean anything.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("the unkilled run of " + scenario.toStdString() + " failed: " + p.readAll().toStdString());
    QStringList names;
    QFile f(trace);
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                names << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
    // The trace is removed so that the folder holds nothing the operation did not write.
    f.remove();
    return names;
}

QString killedJustBeforeItsCommit(const QString &scenario, const QString &parent, const QString &name, const QStringList &args,
                                  const std::function<void(const QString &folder)> &prepare)
{
    const auto fresh = [&](const QString &n) {
        const QString folder = freshShop(parent, n, Mode::Compatible);
        if (prepare)
            prepare(folder);
        return folder;
    };
    const QStringList places = pointsOf(scenario, fresh(name + QStringLiteral("-places")), args);
    // Its last write of a file before its commit: the note that its last
    // DOS write was made.
    const qsizetype commit = places.lastIndexOf(QStringLiteral("database commit"));
    // Places [written, renamed, written, commit] give commit 3 and last 2, so the kill lands at
    // place 3, the final DOS write just before the commit. An empty string comes back when there
    // is no commit, no write before it, or the kill was never reached.
    const qsizetype last = commit < 0 ? -1 : places.mid(0, commit).lastIndexOf(QStringLiteral("DOS file written"));
    if (last < 0)
        return {};
    const QString folder = fresh(name);
    if (!runChild(scenario, folder, args, Kill::at(int(last) + 1)).killed)
        return {};
    return folder;
}

QList<int> killPoints(int count, int most)
{
    QList<int> points;
    if (count <= 0)
        return points;
    // When every place fits, each place is a kill point; a most below 2 cannot spread points and
    // gives only place 1.
    if (count <= most || most < 2) {
        for (int i = 1; i <= count && (most >= 2 || i == 1); ++i)
            points << i;
        return points;
    }
    for (int k = 0; k < most; ++k) {
        // Points are spread evenly from 1 to count: count 10 and most 4 give 1, 4, 7 and 10. The
        // qint64 product cannot overflow, and a repeat of the previous point is skipped.
        const int n = 1 + int((qint64(count - 1) * k) / (most - 1));
        if (points.isEmpty() || points.last() != n)
            points << n;
    }
    return points;
}

namespace {
QList<CrashCase> &caseList()
{
    // A function-local static is built on first use, so addCrashCase works from whichever file
    // first calls it, even during that file's static initialisation.
    static QList<CrashCase> cases;
    return cases;
}
} // namespace

void addCrashCase(const CrashCase &c)
{
    caseList().append(c);
}

const QList<CrashCase> &crashCases()
{
    return caseList();
}

namespace {
// What a station does next, each step in full, and the check, on a folder
// the operation ran on (problems: those found so far).
QStringList afterwards(const CrashCase &c, const QString &folder, QStringList problems, const QString &label)
{
    // Each later step runs unkilled and in order. The check runs only when every step succeeded,
    // and each problem is prefixed with the case name and the round's label.
    for (const QString &next : c.after) {
        const ChildEnd e = runChild(next, folder);
        if (!e.finished())
            problems << QStringLiteral("\"%1\" after it failed: %2").arg(next, QString::fromLocal8Bit(e.output));
    }
    if (problems.isEmpty())
        problems = c.check(folder);
    for (QString &p : problems)
        p = QStringLiteral("%1, %2: %3").arg(c.name, label, p);
    // Only a folder with no problems is removed; a failing one stays for inspection.
    if (problems.isEmpty())
        QDir(folder).removeRecursively();
    return problems;
}

// The places of a run where it writes a file: DOS files and journals, or a
// database's commit.
bool writesAFile(const QString &place)
{
    // The prefix covers each DOS place (written, renamed, cut and removed), journals included.
    return place.startsWith(QLatin1String("DOS file")) || place == QLatin1String("database commit");
}

// A fresh shop the operation ran on, killed at place n ("" when the kill
// was never reached).
QString killedAt(const CrashCase &c, const QString &parent, const QString &name, int n)
{
    const QString folder = freshShop(parent, name, c.mode);
    // A child that ends before place n reports no kill; its folder is then removed, and the empty
    // result tells the caller to skip that round.
    if (runChild(c.scenario, folder, c.args, Kill::at(n)).killed)
        return folder;
    QDir(folder).removeRecursively();
    return {};
}

// The operation killed at place n; then the next station's first step,
// killed at `most` of the places where it writes a file; then what the
// station does next in full, and the check. Each round runs the operation
// anew (a shop's copy would not keep what it holds outside its folder,
// a link's file).
QStringList restartRounds(const CrashCase &c, const QString &parent, int n, int most)
{
    if (c.after.isEmpty() || most <= 0)
        return {};
    const QString first = c.after.first();
    const QString probe = killedAt(c, parent, QStringLiteral("%1-at%2-count").arg(c.name).arg(n), n);
    if (probe.isEmpty())
        return {};
    const QStringList places = pointsOf(first, probe);
    QDir(probe).removeRecursively();
    QList<int> writing;
    // The list holds 1-based place numbers of the writing places only: places [a, DOS file
    // written, b, database commit] give [2, 4]. killPoints picks 1-based positions in that list,
    // hence writing.at(k - 1).
    for (int i = 0; i < places.size(); ++i)
        if (writesAFile(places.at(i)))
            writing << i + 1;
    QStringList problems;
    for (int k : killPoints(int(writing.size()), most)) {
        const int m = writing.at(k - 1);
        const QString folder = killedAt(c, parent, QStringLiteral("%1-at%2-then%3").arg(c.name).arg(n).arg(m), n);
        if (folder.isEmpty())
            continue;
        QStringList found;
        // The first later step is killed at its own place m; it then runs again in full through
        // afterwards, as a station would start once more.
        const ChildEnd cut = runChild(first, folder, {}, Kill::at(m));
        if (!cut.killed && !cut.finished())
            found << QStringLiteral("\"%1\" failed: %2").arg(first, QString::fromLocal8Bit(cut.output));
        problems += afterwards(c, folder, found,
                               QStringLiteral("killed at place %1, then \"%2\" killed at place %3 of %4 (%5)")
                                   .arg(n)
                                   .arg(first)
                                   .arg(m)
                                   .arg(places.size())
                                   .arg(places.at(m - 1)));
    }
    return problems;
}

// One round: a fresh shop, the operation killed as asked, what a station
// does next, and the check.
QStringList round(const CrashCase &c, const QString &parent, const QString &name, Kill kill, const QString &label)
{
    const QString folder = freshShop(parent, name, c.mode);
    QStringList problems;
    const ChildEnd end = runChild(c.scenario, folder, c.args, kill);
    if (!end.killed && !end.finished())
        problems << QStringLiteral("the operation failed: ") + QString::fromLocal8Bit(end.output);
    return afterwards(c, folder, problems, label);
}

} // namespace

QStringList crashRounds(const CrashCase &c, const QString &parent, const Rounds &rounds)
{
    // Unkilled, counted and timed.
    const QString probe = freshShop(parent, QStringLiteral("%1-count").arg(c.name), c.mode);
    QElapsedTimer timer;
    timer.start();
    const QStringList places = pointsOf(c.scenario, probe, c.args);
    const int count = int(places.size());
    // The unkilled run's length in milliseconds bounds the random delays below.
    const qint64 length = timer.elapsed();
    // A round with no kill runs first, so a problem that shows without any kill is told apart from
    // one a kill causes.
    QStringList problems = round(c, parent, c.name + QStringLiteral("-whole"), Kill{}, QStringLiteral("not killed"));
    if (count == 0)
        problems << c.name + QStringLiteral(": the operation reaches no place where a write reaches a file");
    QList<int> kills = killPoints(count, rounds.points);
    for (int i = 0; i < count; ++i)
        if (c.alwaysAt.contains(places.at(i)) && !kills.contains(i + 1))
            kills << i + 1;
    for (const QString &name : c.alwaysAt)
        if (!places.contains(name))
            problems << c.name + QStringLiteral(": the operation never reaches the place \"%1\"").arg(name);
    std::sort(kills.begin(), kills.end());
    for (int n : kills)
        problems += round(c, parent, QStringLiteral("%1-at%2").arg(c.name).arg(n), Kill::at(n),
                          QStringLiteral("killed at place %1 of %2").arg(n).arg(count));
    // The next start killed while it makes good what a kill left.
    if (!kills.isEmpty()) {
        // Restart rounds follow the middle kill and the last: kills [1, 4, 7, 10] give 7 and 10,
        // and a single kill gives one restart round.
        QList<int> restartsAfter{kills.at(kills.size() / 2)};
        if (kills.last() != restartsAfter.first())
            restartsAfter << kills.last();
        for (int n : restartsAfter)
            problems += restartRounds(c, parent, n, rounds.restarts);
    }
    // A fixed seed repeats the same delays on each run of the same Rounds.
    QRandomGenerator random(rounds.seed);
    for (int k = 0; k < rounds.delays; ++k) {
        // bounded needs a bound above 0, so a run timed at 0 ms still gives a delay of 0.
        const int ms = int(random.bounded(qMax<qint64>(length, 1)));
        problems += round(c, parent, QStringLiteral("%1-after%2").arg(c.name).arg(ms), Kill::after(ms),
                          QStringLiteral("killed %1 ms in").arg(ms));
    }
    return problems;
}

namespace {
QStringList rowsOf(db::Database &db, const QString &sql, const QVariantList &params)
{
    QStringList rows;
    for (const auto &r : db.query(sql, params)) {
        QStringList fields;
        for (int i = 0; i < r.size(); ++i)
            fields << (r.value(i).isNull() ? QStringLiteral("<null>") : r.value(i).toString());
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
} // namespace

QStringList rowsIn(const QString &dbPath, const QString &sql, const QVariantList &params)
{
    return rowsOf(*db::Database::open(dbPath), sql, params);
}

QStringList postedRowsIn(const QString &folder, const QString &sql, const QVariantList &params)
{
    const QString path = folder + QStringLiteral("data/PostedJobs.mdb");
    // A missing file also has size 0, so a shop with no posting database gives no rows without
    // opening anything.
    if (QFileInfo(path).size() == 0)
        return {};
    return rowsOf(*db::Database::open(path, db::Database::Mode::Private, db::Database::Journal::Rollback), sql, params);
}

bool hasPostingTables(const QString &folder)
{
    return !postedRowsIn(folder, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'PENDING_JOBS'")).isEmpty();
}

} // namespace dk::test::crash
