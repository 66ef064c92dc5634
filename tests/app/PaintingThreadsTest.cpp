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
    // Starts the program on a shop of its own (more added to its
    // environment; childSetUp run in the child first): a view's job box
    // typed into, the window closed.
    test::ChildEnd run(const QProcessEnvironment &more, const std::function<void()> &childSetUp = {})
    {
        const QString shop = test::makeProgramShop(path(QStringLiteral("shop")), m_clock.today());
        EXPECT_FALSE(shop.isEmpty());
        QProcessEnvironment env = test::programChildEnvironment(shop);
        env.insert(more);
        return test::runProgramChild(env, {QStringLiteral("JOB"), QStringLiteral("1007"), QStringLiteral("select")}, childSetUp);
    }
};

TEST_F(PaintingThreads, AProgramGivenNoThreadOfTheDefaultStackPaintsAndEnds)
{
    const test::ChildEnd end = run({}, [] {
        // A thread's default stack is the stack limit: 3 GB, in 2 GB of address space.
        const rlim_t gigabyte = rlim_t(1024) * 1024 * 1024;
        const struct rlimit stack{3 * gigabyte, 3 * gigabyte};
        const struct rlimit addressSpace{2 * gigabyte, 2 * gigabyte};
        if (::setrlimit(RLIMIT_STACK, &stack) != 0 || ::setrlimit(RLIMIT_AS, &addressSpace) != 0)
            ::_exit(99);
    });
    ASSERT_TRUE(end.ended) << "the program hung: " << end.told;
    EXPECT_EQ(end.status, QProcess::NormalExit) << end.told;
    EXPECT_EQ(end.code, 0) << end.told;
    EXPECT_NE(end.told.find("typed: cboJob2 \"1007\" selected \"1007\""), std::string::npos) << end.told;
    EXPECT_NE(end.told.find("\nended\n"), std::string::npos) << end.told;
}

// Every allocation of a thread but the process's first refused (a library
// loaded before all others): the painting's threads would meet it as they
// begin, where nothing can refuse it but the end of the process.
TEST_F(PaintingThreads, AProgramWhoseThreadsAreGivenNoMemorySaysSoAndEnds)
{
    QProcessEnvironment preloaded;
    preloaded.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DK_NO_THREAD_MEMORY));
    preloaded.insert(QStringLiteral("DRAVICK_NO_THREAD_MEMORY"), QStringLiteral("1"));
    const test::ChildEnd end = run(preloaded);
    ASSERT_TRUE(end.ended) << "the program hung: " << end.told;
    EXPECT_EQ(end.status, QProcess::NormalExit) << "it was ended by a signal: " << end.told;
    EXPECT_NE(end.code, 0) << end.told;
    EXPECT_NE(end.told.find("Dravick could not start a thread while making ready to draw its windows"), std::string::npos) << end.told;
}

} // namespace
