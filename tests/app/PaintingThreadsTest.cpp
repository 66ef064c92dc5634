// The program's painting waits on no thread the system refused. The
// toolkit shares a large fill out among the threads of its thread pool and
// waits for every part; the program makes those threads before anything is
// painted and keeps them, each of a small stack of its own. Here the system
// refuses the program every thread of the default stack (a stack limit above
// the address space the process may use), as it refuses threads under an
// address-space limit nearly reached: the program still starts, paints its
// splash, its window and a view, is typed into, and ends whole. And where
// the system gives the threads stacks but no memory, the start says so and
// ends, never by a signal. The program runs in a process of its own
// (program_child) on a shop of its own.
#include "ProgramShop.h"
#include "TestServices.h"

#include <QProcess>

#include <sys/resource.h>
#include <unistd.h>

using namespace dk;

namespace {

class PaintingThreads : public test::ServicesTest {
protected:
    // Starts the program on a shop of its own: a view's job box typed
    // into, the window closed. Its output once it ended (or was killed after
    // five minutes: *ended false).
    std::string run(QProcess &program, const QProcessEnvironment &more, bool *ended)
    {
        const QString shop = test::makeProgramShop(path(QStringLiteral("shop")), m_clock.today());
        EXPECT_FALSE(shop.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("DRAVICK_SETTINGS"), shop + QStringLiteral("settings.ini"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), shop + QStringLiteral("run"));
        env.insert(more);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(DK_PROGRAM_CHILD), {QStringLiteral("JOB"), QStringLiteral("1007"), QStringLiteral("select")});
        *ended = program.waitForFinished(300000);
        if (!*ended) {
            program.kill();
            program.waitForFinished();
        }
        return QString::fromLocal8Bit(program.readAll()).toStdString();
    }
};

TEST_F(PaintingThreads, AProgramGivenNoThreadOfTheDefaultStackPaintsAndEnds)
{
    QProcess program;
    program.setChildProcessModifier([] {
        // A thread's default stack is the stack limit: 3 GB, in 2 GB of address space.
        const rlim_t gigabyte = rlim_t(1024) * 1024 * 1024;
        const struct rlimit stack{3 * gigabyte, 3 * gigabyte};
        const struct rlimit addressSpace{2 * gigabyte, 2 * gigabyte};
        if (::setrlimit(RLIMIT_STACK, &stack) != 0 || ::setrlimit(RLIMIT_AS, &addressSpace) != 0)
            ::_exit(99);
    });
    bool ended = false;
    const std::string told = run(program, {}, &ended);
    ASSERT_TRUE(ended) << "the program hung: " << told;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << told;
    EXPECT_EQ(program.exitCode(), 0) << told;
    EXPECT_NE(told.find("typed: cboJob2 \"1007\" selected \"1007\""), std::string::npos) << told;
    EXPECT_NE(told.find("\nended\n"), std::string::npos) << told;
}

// Every allocation of a thread but the process's first refused (a library
// loaded before all others): the painting's threads would meet it as they
// begin, where nothing can refuse it but the end of the process.
TEST_F(PaintingThreads, AProgramWhoseThreadsAreGivenNoMemorySaysSoAndEnds)
{
    QProcess program;
    QProcessEnvironment preloaded;
    preloaded.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DK_NO_THREAD_MEMORY));
    preloaded.insert(QStringLiteral("DRAVICK_NO_THREAD_MEMORY"), QStringLiteral("1"));
    bool ended = false;
    const std::string told = run(program, preloaded, &ended);
    ASSERT_TRUE(ended) << "the program hung: " << told;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "it was ended by a signal: " << told;
    EXPECT_NE(program.exitCode(), 0) << told;
    EXPECT_NE(told.find("Dravick could not start a thread while making ready to draw its windows"), std::string::npos) << told;
}

} // namespace
