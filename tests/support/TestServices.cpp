#include "TestServices.h"

#include "platform/files/UserFolders.h"

namespace dk::test {

void ServicesTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("settings.ini")));
    installSettings(m_settings.get());
    installPrompter(&m_prompter);
    installClock(&m_clock);
    installLauncher(&m_launcher);
    // Each test is a run of its own: no folder saved in before it.
    files::forgetUserFileSaved();
}

void ServicesTest::TearDown()
{
    // Every box and dialog the test met names the part of the help that
    // explains it: F1 on none of them opens the help's contents.
    EXPECT_EQ(m_prompter.withoutHelp(), QStringList()) << "asked without a place in the help";
    installSettings(nullptr);
    installPrompter(nullptr);
    installClock(nullptr);
    installLauncher(nullptr);
    files::forgetUserFileSaved();
    m_settings.reset();
}

} // namespace dk::test
