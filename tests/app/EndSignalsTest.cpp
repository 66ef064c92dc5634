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
#include <QProcess>

#include <memory>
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

class EndSignals : public test::ServicesTest {};

TEST_F(EndSignals, ASignalEndsTheStationAsTheSessionEnds)
{
    std::vector<SignalRun> runs;
    runs.push_back({"SIGTERM", {SIGTERM}, {}, {}, {}});
    runs.push_back({"SIGHUP", {SIGHUP}, {}, {}, {}});
    runs.push_back({"SIGINT", {SIGINT}, {}, {}, {}});
    runs.push_back({"a logout's SIGTERM and SIGHUP", {SIGTERM, SIGHUP}, {}, {}, {}});
    int n = 0;
    for (SignalRun &r : runs) {
        r.shop = test::makeProgramShop(path(QStringLiteral("shop-%1").arg(++n)), m_clock.today());
        ASSERT_FALSE(r.shop.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DRAVICK_SETTINGS"), r.shop + QStringLiteral("settings.ini"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), r.shop + QStringLiteral("run"));
        r.program = std::make_unique<QProcess>();
        r.program->setProcessEnvironment(env);
        r.program->setProcessChannelMode(QProcess::MergedChannels);
        // As a session starts it: none of the signals ignored (a test run
        // in the background of a shell is started with SIGINT ignored).
        r.program->setChildProcessModifier([] {
            for (const int signal : {SIGTERM, SIGHUP, SIGINT})
                ::signal(signal, SIG_DFL);
        });
        // A report view open, then a booking typed on the time card.
        r.program->start(QStringLiteral(DK_PROGRAM_CHILD),
                         {QStringLiteral("WIPDRAVICK+TIMECARD"), QStringLiteral("-"), QStringLiteral("book"), QStringLiteral("stay")});
    }
    for (SignalRun &r : runs) {
        SCOPED_TRACE(r.what);
        const QString data = r.shop + QStringLiteral("data/");
        r.output = test::waitUntilTyped(*r.program);
        ASSERT_TRUE(r.output.contains("typed: ")) << "the station did not come up: " << r.output.toStdString();
        ASSERT_FALSE(QDir(data).entryList({QStringLiteral("~~*.mdb")}, QDir::Files).isEmpty())
            << "the report view made no database of its own";

        for (const int signal : r.sent)
            ::kill(pid_t(r.program->processId()), signal);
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
}

} // namespace
