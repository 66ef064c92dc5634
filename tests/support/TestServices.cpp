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
    installSettings(nullptr);
    installPrompter(nullptr);
    installClock(nullptr);
    installLauncher(nullptr);
    files::forgetUserFileSaved();
    m_settings.reset();
}

} // namespace dk::test
