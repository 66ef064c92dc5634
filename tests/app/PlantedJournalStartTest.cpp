// A station starting in compatible mode, as the program is wired, on a data
// folder and a DOS folder that another user may write: a journal of DOS
// writes planted in the data folder, whose step would rewrite a link of the
// DOS folder that leads to a private file of the station's user, is never
// taken back; it is kept and named in the words the user is shown.
#include "PlantedFiles.h"
#include "ShellFixture.h"

#include "RegisterViews.h"

#include "database/ProgramState.h"
#include "platform/files/PlainFile.h"
#include "shell/Splash.h"

#include <QDir>
#include <QFile>

using namespace dk;
using namespace dk::test;

namespace {

class PlantedJournalStart : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::registerViews(viewkit::ViewRegistry::instance());
    }
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(PlantedJournalStart, AJournalNamingALinkOfTheDosFolderIsKeptAndNamedNeverTakenBack)
{
    const QString data = makeDataFolder();
    const QString dos = path(QStringLiteral("dos")) + '/';
    QDir().mkpath(dos);
    QDir().mkpath(path(QStringLiteral("home")));
    write(dos + QStringLiteral("costfile.dat"), "x");
    VictimFile victim(path(QStringLiteral("home/.bashrc")));
    ASSERT_TRUE(plantLink(dos + QStringLiteral("EVIL.DAT"), victim.path()));
    // One step that rewrites EVIL.DAT whole: the planted line before what it holds.
    const QString journal = data + QStringLiteral("dos-writes-0001.journal");
    write(journal, "mark " + QByteArray("dos-writes-0001").toBase64() + "\nstep whole " + QByteArray("EVIL.DAT").toBase64() +
                       " 0 0 0  " + QByteArray("echo planted-by-nobody\n").toBase64() + "  \n");

    useDataFolder(data);
    m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("1"));
    m_settings->put(QStringLiteral("OldMainDir"), dos);
    auto r = startup();
    if (r.window)
        r.window->hide();

    EXPECT_TRUE(victim.untouched()) << victim.bytes().toStdString();
    EXPECT_EQ(files::kindOf(dos + QStringLiteral("EVIL.DAT")), files::NameKind::Link);
    EXPECT_TRUE(QFile::exists(journal)) << "the journal is kept";
    // Named, with what it names, where the user reads it.
    const QString said = m_prompter.messages().join('\n') + '\n' + errorLog();
    EXPECT_TRUE(said.contains(QStringLiteral("The journal of DOS writes %1 is refused").arg(journal))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("'%1EVIL.DAT' is a symbolic link").arg(dos))) << said.toStdString();
    m_window = std::move(r.window);
}

} // namespace
