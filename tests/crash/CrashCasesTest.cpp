// Every operation's rule after a kill at places spread over its run and
// after random delays; the stress program (bench/crash) runs many more.
#include "CrashHarness.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

using namespace dk::test::crash;

namespace {

class EveryCrashCase : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryCrashCase, HoldsAfterAKillAnywhere)
{
    const CrashCase *found = nullptr;
    for (const CrashCase &c : crashCases())
        if (c.name.toStdString() == GetParam())
            found = &c;
    ASSERT_TRUE(found);
    QTemporaryDir dir;
    const QStringList problems = crashRounds(*found, dir.path(), Rounds{});
    EXPECT_THAT(problems, ::testing::IsEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    if (!problems.isEmpty())
        dir.setAutoRemove(false);
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    for (const CrashCase &c : crashCases())
        names.push_back(c.name.toStdString());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Crash, EveryCrashCase, ::testing::ValuesIn(caseNames()),
                         [](const auto &info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryCrashCase);

} // namespace
