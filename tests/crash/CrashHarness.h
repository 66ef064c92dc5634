#pragma once

// The crash harness: an operation run as a station runs it, in a child
// process (crash_child, Scenarios.h), killed with SIGKILL at a chosen place
// where a write reaches a file or after a delay; then the station started
// again and the operation's rule checked on the files left behind.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace dk::test::crash {

enum class Mode { StandAlone, Compatible };

// A shop folder for one round in parent/name: the sample shop's database
// and, in compatible mode, its DOS files, copied from a template made once
// per test program (by the child's "shop" scenario), and settings that
// point at them. Ends in "/".
QString freshShop(const QString &parent, const QString &name, Mode mode);

// A copy of a shop folder (its data and DOS folders, as they stand), named
// name in parent, with settings of its own that point at the copy.
QString copyOfShop(const QString &shop, const QString &parent, const QString &name, Mode mode);

// Settings in the shop folder (FOLDER/settings.ini) that point at its data
// and DOS folders, in mode.
void pointSettingsAt(const QString &folder, Mode mode);

// The template the shops of a mode are copied from (not to be changed).
QString templateShop(Mode mode);

// Where to kill the child: at the n-th place (counted from 1 after the
// scenario arms the count), or afterMs milliseconds after it armed; neither
// runs it to its end.
struct Kill {
    int atPoint = 0;
    int afterMs = -1;
    static Kill at(int n) { return {n, -1}; }
    static Kill after(int ms) { return {0, ms}; }
};

struct ChildEnd {
    bool killed = false;   // ended by the kill
    int exitCode = -1;     // when it ended on its own
    QByteArray output;     // its standard output and error
    bool finished() const { return !killed && exitCode == 0; }
    // What it said, as text.
    QString told() const { return QString::fromLocal8Bit(output); }
};

// The environment a child runs in: offscreen, its settings in the folder,
// no kill, stop or failing disk asked for.
QProcessEnvironment childEnvironment(const QString &folder);

// Runs a scenario in a child; `extra` adds to its environment.
ChildEnd runChild(const QString &scenario, const QString &folder, const QStringList &args = {}, Kill kill = {},
                  const QProcessEnvironment &extra = {});

// How a child is run beside its scenario: what its environment adds, what
// runs in it before the program starts (after fork, before exec: a lower
// limit, another user), and the program (the crash child when "").
struct ChildSetUp {
    QProcessEnvironment extra;
    std::function<void()> inChild;
    QString program;
};

// A scenario run to its end, given at most the deadline: killed, and told
// as killed, when it does not end by then (a start that hangs fails the
// test instead of holding it).
ChildEnd runWithin(const QString &scenario, const QString &folder, const QStringList &args, int deadlineMs,
                   const ChildSetUp &setUp = {});

// The names of the places an unkilled run of the scenario reaches, in order
// (the run is made on the folder given, which it changes).
QStringList pointsOf(const QString &scenario, const QString &folder, const QStringList &args = {});

// A shop folder parent/name (compatible mode) where the scenario was killed
// just before its commit, its DOS writes made and noted as made: at its
// last write of a file before its last commit; prepare, when given, run
// first on the fresh shop folder. "" when it could not be.
QString killedJustBeforeItsCommit(const QString &scenario, const QString &parent, const QString &name, const QStringList &args = {},
                                  const std::function<void(const QString &folder)> &prepare = {});

// The places to kill at over a run of `count` places: all of them when
// there are at most `most`, else `most` of them spread evenly, the first
// and the last among them.
QList<int> killPoints(int count, int most);

// One operation's rule under a crash: the operation (a scenario of the
// child), what a station does after the kill (each run to its end: by
// default the next start), and the check of the shop folder then.
struct CrashCase {
    QString name;
    QString scenario;
    QStringList args;
    Mode mode = Mode::Compatible;
    QStringList after{QStringLiteral("start")};
    // What is wrong with the shop folder; empty when the rule holds.
    std::function<QStringList(const QString &folder)> check;
    // Places killed at every time they are reached, beside those spread
    // over the run: the few steps the rule is most about.
    QStringList alwaysAt;
};

// The cases, each added where it is written with DK_CRASH_CASE(id, case):
// the tests run every one of them a few rounds, the stress program many.
void addCrashCase(const CrashCase &c);
const QList<CrashCase> &crashCases();
#define DK_CRASH_CASE(id, ...) \
    static const bool dkCrashCase_##id = (::dk::test::crash::addCrashCase(__VA_ARGS__), true)

struct Rounds {
    int points = 8;      // kills at places spread over the run
    int delays = 2;      // kills after random delays within the run's length
    quint32 seed = 1;
    int restarts = 6;    // kills of the next station's first step, at places it writes a file, after two of those kills
};

// Runs a case once unkilled (its places counted and the run timed; the rule
// must hold then too), then killed at `points` of its places and after
// `delays` random delays; and after two of those kills (the middle one and
// the last), the next station's first step, which makes good what the kill
// left, killed in turn at `restarts` of the places where it writes a file. Every problem found, each headed by the kill.
QStringList crashRounds(const CrashCase &c, const QString &parent, const Rounds &rounds);

// A database's rows as text, "a|b|c" a row, for comparisons after a round.
QStringList rowsIn(const QString &dbPath, const QString &sql, const QVariantList &params = {});
// The same of the shop's posted-jobs file (FOLDER/data/PostedJobs.mdb),
// read with the journal it keeps: no rows when there is no file, or one
// left empty by a kill while it was made (the next posting makes it again).
QStringList postedRowsIn(const QString &folder, const QString &sql, const QVariantList &params = {});
// Whether the posted-jobs file has the tables of the postings under way.
bool hasPostingTables(const QString &folder);

} // namespace dk::test::crash
