// A commit the disk did not confirm after it was made, as the station tells
// it: in the error log at once, and in one box once the window's thread is
// free, whichever thread made the commit and however many commits of one
// operation met it.
#include "ShellFixture.h"

#include "database/ProgramState.h"
#include "platform/db/CommitOnTheDisk.h"
#include "shell/UnconfirmedCommits.h"

#include <QCoreApplication>
#include <QFile>

#include <thread>

using namespace dk;
using dk::test::ShellTest;

namespace {

class UnconfirmedCommitsTest : public ShellTest {
protected:
    void TearDown() override
    {
        db::setUnconfirmedCommitTeller(nullptr);
        ShellTest::TearDown();
    }
};

} // namespace

TEST_F(UnconfirmedCommitsTest, AreLoggedAtOnceAndToldInOneBoxWhenTheWindowsThreadIsFree)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    shell::tellUnconfirmedCommitsInBoxes();
    const QString onMain = QStringLiteral("A change was saved in hvdata.mdb; then the disk reported an error.");
    const QString onPosted = QStringLiteral("A change was saved in PostedJobs.mdb; then the disk reported an error.");

    db::tellUnconfirmedCommit(onMain);
    std::thread([&] { db::tellUnconfirmedCommit(onPosted); }).join();
    db::tellUnconfirmedCommit(onMain);

    // Nothing stands in the way of the operation that made the commits.
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    QFile log(state().errorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromLocal8Bit(log.readAll());
    EXPECT_TRUE(logged.contains(onMain) && logged.contains(onPosted)) << logged.toStdString();

    QCoreApplication::processEvents();
    EXPECT_EQ(m_prompter.messages(), QStringList{onMain + QStringLiteral("\n\n") + onPosted});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_prompter.messages().size(), 1);
}
