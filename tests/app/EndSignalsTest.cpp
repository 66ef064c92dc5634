// The session ended by a signal (SIGTERM, SIGHUP, SIGINT: a logout sends
// the first two at once, Ctrl+C the last) ends a running station as the end
// of its display does: a report view's own database removed, with anything
// the engine kept beside it; the shared file closed as at a normal end (no
// log or index of the engine left beside it, whole, held by no one);
// nothing typed saved in the user's place (a booking typed on the time card
// and not saved stays unsaved). The process then ends as that signal ends
// it. A second signal while the end steps run does not cut them short.
// Each run is the program in a process of its own (program_child) on a
// shop of its own, all of them side by side.
#include "ProgramShop.h"
#include "TestServices.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <signal.h>

using namespace dk;

namespace {

struct SignalRun {
    const char *what;
    std::vector<int> sent; // one right after the other; the first ends the run
    QString shop;
    std::unique_ptr<QProcess> program;
    QByteArray output;
};

// Whether a signal sent to the process waits to be taken.
bool pending(pid_t process, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}

// Waits, without a turn of this test's loop, until the signal sent to the
// process is taken (at most ten seconds); whether it was.
bool taken(pid_t process, int signal)
{
    QElapsedTimer waited;
    waited.start();
    while (pending(process, signal)) {
        if (waited.elapsed() > 10000)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

class EndSignals : public test::ServicesTest {
protected:
    // The station on a shop of its own, a report view open, then a booking
    // typed on the time card; extra adds to its environment.
    void start(SignalRun &r, const QString &name, const QProcessEnvironment &extra = {})
    {
        r.shop = test::makeProgramShop(path(name), m_clock.today());
        ASSERT_FALSE(r.shop.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DRAVICK_SETTINGS"), r.shop + QStringLiteral("settings.ini"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), r.shop + QStringLiteral("run"));
        env.insert(extra);
        r.program = std::make_unique<QProcess>();
        r.program->setProcessEnvironment(env);
        r.program->setProcessChannelMode(QProcess::MergedChannels);
        // As a session starts it: none of the signals ignored (a test run
        // in the background of a shell is started with SIGINT ignored).
        r.program->setChildProcessModifier([] {
            for (const int signal : {SIGTERM, SIGHUP, SIGINT})
                ::signal(signal, SIG_DFL);
        });
        r.program->start(QStringLiteral(DK_PROGRAM_CHILD),
                         {QStringLiteral("WIPDRAVICK+TIMECARD"), QStringLiteral("-"), QStringLiteral("book"), QStringLiteral("stay")});
    }

    // Waits until the station has typed; false when it did not come up.
    static bool cameUp(SignalRun &r)
    {
        r.output = test::waitUntilTyped(*r.program);
        const bool typed = r.output.contains("typed: ");
        EXPECT_TRUE(typed) << "the station did not come up: " << r.output.toStdString();
        const bool reporting = !QDir(r.shop + QStringLiteral("data/")).entryList({QStringLiteral("~~*.mdb")}, QDir::Files).isEmpty();
        EXPECT_TRUE(reporting) << "the report view made no database of its own";
        return typed && reporting;
    }

    // Sends the run's signals, each after the one before has come (the
    // system hands a process the lowest-numbered of its signals first, not
    // the first sent); the station ends by the first, its end steps run,
    // the second told.
    static void expectEndedByTheSignal(SignalRun &r)
    {
        const pid_t station = pid_t(r.program->processId());
        for (const int signal : r.sent) {
            ::kill(station, signal);
            if (signal != r.sent.back())
                EXPECT_TRUE(taken(station, signal)) << "the station did not take the signal";
        }
        const bool ended = r.program->waitForFinished(120000);
        if (!ended) {
            r.program->kill();
            r.program->waitForFinished();
        }
        r.output += r.program->readAll();
        EXPECT_TRUE(ended) << "the program did not end: " << r.output.toStdString();
        EXPECT_EQ(r.program->exitStatus(), QProcess::CrashExit) << "it did not end as the signal ends it: " << r.output.toStdString();
        EXPECT_EQ(r.program->exitCode(), r.sent.front()) << "it ended by another signal than the first: " << r.output.toStdString();
        if (r.sent.size() > 1) {
            EXPECT_TRUE(r.output.contains("the program is ending: its end steps are under way"))
                << "the second signal was not told: " << r.output.toStdString();
        }
        const QStringList wrong = test::whatTheSessionsEndLeft(r.shop);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
    }
};

TEST_F(EndSignals, ASignalEndsTheStationAsTheSessionEnds)
{
    std::vector<SignalRun> runs;
    runs.push_back({"SIGTERM", {SIGTERM}, {}, {}, {}});
    runs.push_back({"SIGHUP", {SIGHUP}, {}, {}, {}});
    runs.push_back({"SIGINT", {SIGINT}, {}, {}, {}});
    runs.push_back({"a logout's SIGTERM and SIGHUP", {SIGTERM, SIGHUP}, {}, {}, {}});
    int n = 0;
    for (SignalRun &r : runs)
        start(r, QStringLiteral("shop-%1").arg(++n));
    for (SignalRun &r : runs) {
        SCOPED_TRACE(r.what);
        if (cameUp(r))
            expectEndedByTheSignal(r);
    }
}

// A library of the station's process forks a child of its own (GLib starts
// programs so), which inherits the station's handler of the signals and the
// pipe by which the handler tells the station's loop; before its exec the
// child meets SIGTERM, or writes a byte into that pipe. Neither is the
// station's signal: the child ends by its SIGTERM as it would without the
// station's handler, and the station, signalled itself later, still ends by
// its own signal with its end steps run.
TEST_F(EndSignals, WhatALibrarysChildMeetsLeavesTheStationToEndByItsOwnSignal)
{
    const struct {
        const char *what;
        const char *child;
        const char *childEnded;
    } cases[] = {
        {"a library's child signalled before its exec", "signalled", "library's child: ended by signal 15"},
        {"a library's child writing into the station's pipe", "stray", "library's child: exited 0"},
    };
    std::vector<SignalRun> runs;
    int n = 0;
    for (const auto &c : cases) {
        runs.push_back({c.what, {SIGTERM}, {}, {}, {}});
        QProcessEnvironment library;
        library.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DK_FORKING_LIBRARY));
        library.insert(QStringLiteral("DRAVICK_LIBRARY_CHILD"), QLatin1String(c.child));
        start(runs.back(), QStringLiteral("library-%1").arg(++n), library);
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SignalRun &r = runs[i];
        SCOPED_TRACE(r.what);
        if (!cameUp(r))
            continue;
        // The child has ended, and the station's loop has met what it left
        // in the pipe, before the station typed.
        EXPECT_TRUE(r.output.contains(cases[i].childEnded)) << r.output.toStdString();
        expectEndedByTheSignal(r);
    }
}

} // namespace
