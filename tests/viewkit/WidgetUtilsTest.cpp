// Type-ahead, the forced-choice folder browser, window placement and sounds.
#include "TestServices.h"
#include "WidgetDriver.h"

#include "database/ProgramEnd.h"
#include "viewkit/WidgetUtils.h"
#include "platform/prompter/HelpPlaces.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace dk;

namespace {

TEST(ComboTypeAhead, CompletesToTheFirstMatchAndSwallowsMisses)
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({QStringLiteral("ABC"), QStringLiteral("ABD")});
    // The edit field starts empty, so the first keystroke is matched against the items from
    // scratch.
    box.setEditText(QString());
    installComboTypeAhead(&box);
    test::WidgetDriver::show(&box, QSize(120, 30));
    // Typing "a" completes to the first matching item, "ABC", and selects the added "BC" so the
    // next keystroke replaces it.
    test::WidgetDriver::typeHere(QStringLiteral("a"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("ABC"));
    EXPECT_EQ(box.lineEdit()->selectedText(), QStringLiteral("BC"));
    // "D" would make "AD", which matches no item, so the key is swallowed and "ABC" stays.
    test::WidgetDriver::typeHere(QStringLiteral("D"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("ABC"));
    // Called directly with 8, comboAutoComplete hands back that same value.
    EXPECT_EQ(comboAutoComplete(&box, 8), 8);
    // "b" then "d" narrow the text from "AB" (still "ABC") to "ABD".
    test::WidgetDriver::typeHere(QStringLiteral("b"));
    test::WidgetDriver::typeHere(QStringLiteral("d"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("ABD"));
}

class BrowseTest : public test::ServicesTest {
protected:
    void TearDown() override
    {
        // Clears the handler so the lambda that captures a test's local variables cannot outlive
        // them.
        setProgramEndHandler(nullptr);
        ServicesTest::TearDown();
    }
};

TEST_F(BrowseTest, AFolderMustBeChosenOrTheProgramEnds)
{
    bool ended = false;
    setProgramEndHandler([&] { ended = true; });
    // Queued answers are used in order: the browser is cancelled, the warning is answered Retry,
    // and the second browse returns the folder with a trailing slash added.
    m_prompter.answerText(QString());                 // cancelled
    m_prompter.answer(Prompter::Answer::Retry);
    m_prompter.answerText(QStringLiteral("/data/dos"));
    EXPECT_EQ(browseForFolder(QStringLiteral("Where?"), help::dosFolder()), QStringLiteral("/data/dos/"));
    EXPECT_EQ(m_prompter.messages(), QStringList({"This will terminate this application."}));
    EXPECT_FALSE(ended);

    // A cancelled browse followed by Cancel on the warning returns an empty string and runs the
    // program-end handler.
    m_prompter.answerText(QString());
    m_prompter.answer(Prompter::Answer::Cancel);
    EXPECT_EQ(browseForFolder(QStringLiteral("Where?"), help::dosFolder()), QString());
    EXPECT_TRUE(ended);

    m_prompter.answerText(QString());
    // With the third argument true, a cancelled browse returns empty without a warning, so the
    // message count stays at 2.
    EXPECT_EQ(browseForFolder(QStringLiteral("Where?"), help::dosFolder(), true), QString());
    EXPECT_EQ(m_prompter.messages().size(), 2);
    // The browser and the question both name the help they were given.
    for (const auto &asked : m_prompter.asked())
        EXPECT_EQ(asked.help, help::dosFolder()) << asked.kind.toStdString();
}

} // namespace

namespace {

TEST(Windows, CenterWindowPlacesAChildInTheMiddleOfItsParent)
{
    QWidget parent;
    parent.resize(800, 600);
    QWidget child(&parent);
    child.resize(200, 100);
    centerWindow(&child);
    // The child is centred in its parent: ((800-200)/2, (600-100)/2) gives (300, 250).
    EXPECT_EQ(child.pos(), QPoint(300, 250));
}

class SoundsTest : public test::ServicesTest {
protected:
    // Puts a stand-in "aplay" on the search path so that the player is found.
    void providePlayer()
    {
        QFile f(path(QStringLiteral("aplay")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        // The old PATH is kept for TearDown. It stays null if this step never ran, and then
        // nothing is restored.
        m_path = qgetenv("PATH");
        // The test folder is put first on PATH so this "aplay" is found before any other.
        qputenv("PATH", QFile::encodeName(dir()) + ':' + m_path);
    }
    void TearDown() override
    {
        if (!m_path.isNull())
            qputenv("PATH", m_path);
        ServicesTest::TearDown();
    }
    QByteArray m_path;
};

TEST_F(SoundsTest, AnEmptySoundStartsNoPlayerAndASoundIsHandedToThePlayer)
{
    providePlayer();
    playWave(QByteArray());
    // An empty sound returns early without any launch request.
    EXPECT_TRUE(m_launcher.calls().isEmpty());

    const QByteArray wave("RIFF....WAVEfmt ");
    playWave(wave);
    ASSERT_EQ(m_launcher.calls().size(), 1);
    const auto &call = m_launcher.calls().first();
    // The sound goes through sh with three arguments, and the third is a file holding exactly the
    // bytes passed in.
    EXPECT_EQ(call.program, QStringLiteral("sh"));
    ASSERT_EQ(call.args.size(), 3);
    QFile played(call.args[2]);
    ASSERT_TRUE(played.open(QIODevice::ReadOnly));
    EXPECT_EQ(played.readAll(), wave);
    // The file is removed here, since nothing else in the test deletes it.
    played.remove();
}

} // namespace
