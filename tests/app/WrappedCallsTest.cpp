// The process's close and fclose stand beside other libraries' wrappers of
// the system's calls and meet nothing of theirs. libfaketime (a common tool
// to run a program at another time) stands in front of fstat; with its time
// read from a file each time it is asked (FAKETIME_TIMESTAMP_FILE,
// FAKETIME_NO_CACHE=1), its fstat reads that file and closes it with fclose,
// under a lock of its own that the program's fclose must not come back to.
// A station started under it starts, is typed into and ends whole. The
// program runs in a process of its own (program_child) on a shop of its own.
#include "ProgramShop.h"
#include "TestServices.h"

#include <QFile>

using namespace dk;

namespace {

class WrappedCalls : public test::ServicesTest {};

// The library as the Debian package libfaketime installs it (scripts/setup).
QString libfaketime()
{
    for (const char *folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib"}) {
        const QString library = QString::fromLatin1(folder) + QStringLiteral("/faketime/libfaketime.so.1");
        if (QFile::exists(library))
            return library;
    }
    return {};
}

TEST_F(WrappedCalls, AStationUnderLibfaketimeWithItsTimeInAFileStartsAndEnds)
{
    const QString library = libfaketime();
    ASSERT_FALSE(library.isEmpty()) << "libfaketime is not installed (scripts/setup installs the Debian package libfaketime)";
    const QString shop = test::makeProgramShop(path(QStringLiteral("shop")), m_clock.today());
    ASSERT_FALSE(shop.isEmpty());
    // The time as it is, read from the file at every question.
    const QString timeFile = shop + QStringLiteral("faketime.rc");
    QFile time(timeFile);
    ASSERT_TRUE(time.open(QIODevice::WriteOnly) && time.write("+0\n") == 3);
    time.close();
    QProcessEnvironment env = test::programChildEnvironment(shop);
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), timeFile);
    env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    const test::ChildEnd end =
        test::runProgramChild(env, {QStringLiteral("JOB"), QStringLiteral("1007"), QStringLiteral("select")}, {}, 180000);
    ASSERT_TRUE(end.ended) << "the station hung: " << end.told;
    EXPECT_EQ(end.status, QProcess::NormalExit) << end.told;
    EXPECT_EQ(end.code, 0) << end.told;
    EXPECT_NE(end.told.find("typed: cboJob2 \"1007\" selected \"1007\""), std::string::npos) << end.told;
    EXPECT_NE(end.told.find("\nended\n"), std::string::npos) << end.told;
}

} // namespace
