// Stored settings: the conversions, the loaders with their defaults, and the
// main window's placement.
#include "ShellFixture.h"

#include "database/ProgramState.h"
#include "shell/SettingsValues.h"
#include "shell/ShellState.h"
#include "shell/WindowSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

using namespace dk;
using namespace dk::shell;
using dk::test::ShellTest;

namespace {

class SettingsTest : public ShellTest {
protected:
    // Returns the raw stored text of a key; tests compare it with stored forms such as "-1" and
    // "0", and take empty to mean the key was not written.
    QString setting(const QString &key) const { return m_settings->peek(key); }
};

TEST(SettingsConversion, NumbersFlagsAndIntegersReadAsStored)
{
    struct Num { const char *text; double value; };
    // leadingNumber reads the number at the start of the text and ignores what follows: leading
    // space is skipped (" 3.5x" gives 3.5), an exponent is read ("1e2" gives 100), "7 minutes"
    // gives 7, and text with no number gives 0.
    for (const Num &c : {Num{"12", 12}, Num{" 3.5x", 3.5}, Num{"abc", 0}, Num{"", 0}, Num{"-2", -2}, Num{"1e2", 100}, Num{"7 minutes", 7}})
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value) << c.text;

    struct Int { double value; int rounded; };
    // toInteger16 rounds halves to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The result
    // must fit -32768..32767, so 32767.4 rounds into range, while 32767.5 rounds to 32768 and
    // throws Error, as do 40000 and -32769.
    for (const Int &c : {Int{2.5, 2}, Int{3.5, 4}, Int{-2.5, -2}, Int{32767.4, 32767}, Int{-32768, -32768}})
        EXPECT_EQ(toInteger16(c.value), c.rounded) << c.value;
    for (double v : {32767.5, 40000.0, -32769.0})
        EXPECT_THROW(toInteger16(v), Error) << v;

    struct Flag { const char *text; bool on; };
    // toFlag takes any nonzero number as true ("-1", "2") and "0" as false, and reads the words
    // "True" and "false". Any other word and empty text throw Error.
    for (const Flag &c : {Flag{"-1", true}, Flag{"0", false}, Flag{"True", true}, Flag{"false", false}, Flag{"2", true}})
        EXPECT_EQ(toFlag(QString::fromLatin1(c.text)), c.on) << c.text;
    EXPECT_THROW(toFlag(QStringLiteral("yes")), Error);
    EXPECT_THROW(toFlag(QString()), Error);

    // numberText writes no fraction for a whole value (30 gives "30"), and flagText stores true as
    // "-1".
    EXPECT_EQ(numberText(30.0f), QStringLiteral("30"));
    EXPECT_EQ(numberText(12.5f), QStringLiteral("12.5"));
    EXPECT_EQ(flagText(true), QStringLiteral("-1"));
    EXPECT_EQ(flagText(false), QStringLiteral("0"));
}

TEST_F(SettingsTest, LoadersWriteTheirDefaultsAndKeepTheValueWhenTheTextDoesNotConvert)
{
    // The error-log path is built only from a stored ErrPath: with none stored, nothing is written
    // and errorLog stays empty, even though appDir is set.
    state().appDir = QStringLiteral("/opt/dravick/");
    // A stored empty value is handled like a missing key, so the default "0" is written over it.
    m_settings->put(QStringLiteral("Dravick/Screen/AlwaysMaximize"), QString()); // empty counts as missing
    loadErrPath();
    loadAlwaysMaximize();
    loadMatlMarkup();
    EXPECT_TRUE(setting(QStringLiteral("Dravick/ErrPath")).isEmpty()) << "the log waits for the data folder";
    EXPECT_TRUE(state().errorLog.isEmpty());
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/AlwaysMaximize")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Parameters/MatlMarkup")), QStringLiteral("30"));
    EXPECT_FALSE(shellState().alwaysMaximize);
    EXPECT_FLOAT_EQ(state().materialMarkup, 30.0f);

    // A stored folder gets "dkerror.txt" appended to form errorLog, and "True" converts to true.
    m_settings->put(QStringLiteral("Dravick/ErrPath"), QStringLiteral("/var/log/dk/"));
    m_settings->put(QStringLiteral("Dravick/Screen/AlwaysMaximize"), QStringLiteral("True"));
    m_settings->put(QStringLiteral("Dravick/Parameters/MatlMarkup"), QStringLiteral("12.5"));
    loadErrPath();
    loadAlwaysMaximize();
    loadMatlMarkup();
    EXPECT_EQ(state().errorLog, QStringLiteral("/var/log/dk/dkerror.txt"));
    EXPECT_TRUE(shellState().alwaysMaximize);
    EXPECT_FLOAT_EQ(state().materialMarkup, 12.5f);

    // When the text does not convert, each loader keeps the value it already held (true and 12.5
    // from the step above) and leaves the stored text untouched.
    m_settings->put(QStringLiteral("Dravick/Screen/AlwaysMaximize"), QStringLiteral("sometimes"));
    m_settings->put(QStringLiteral("Dravick/Parameters/MatlMarkup"), QStringLiteral("lots"));
    loadAlwaysMaximize();
    loadMatlMarkup();
    EXPECT_TRUE(shellState().alwaysMaximize);
    EXPECT_FLOAT_EQ(state().materialMarkup, 12.5f);
    EXPECT_EQ(setting(QStringLiteral("Dravick/Parameters/MatlMarkup")), QStringLiteral("lots")); // nothing written
}

TEST_F(SettingsTest, FirstPlacementWritesEveryDefaultAndCentresTheSmallestWindow)
{
    QWidget w;
    // With nothing stored, every placement key gets its default written. Sizes are in twips at 15
    // per pixel, so a height of 7200 gives 480 pixels and a width of 9390 gives 626 pixels.
    loadWindowSettings(&w);
    const QStringList keys = {"WindowState", "Centered", "Left", "Top", "Width", "Height", "RefreshInterval", "SaveSettings"};
    const QStringList values = {"0", "-1", "0", "0", "9735", "7200", "5", "-1"};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/") + keys[i]), values[i]) << keys[i].toStdString();
    EXPECT_EQ(w.size(), QSize(9390 / 15, 7200 / 15)); // 9390 is used in the run that wrote 9735
    EXPECT_TRUE(shellState().centered);
    EXPECT_TRUE(shellState().saveSettings);
    EXPECT_EQ(shellState().refreshInterval, 5);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred placement puts the frame's centre at the centre of the primary screen's available
    // area; a margin of 2 pixels allows for rounding.
    EXPECT_NEAR(w.frameGeometry().center().x(), screen.center().x(), 2);
    EXPECT_NEAR(w.frameGeometry().center().y(), screen.center().y(), 2);
}

// Twips convert at 15 per pixel: 1500 and 750 give the position (100, 50), and 12000 and 9000 give
// the size 800x600.
TEST_F(SettingsTest, StoredPlacementIsAppliedInTwips)
{
    m_settings->put(QStringLiteral("Dravick/Screen/Centered"), QStringLiteral("0"));
    m_settings->put(QStringLiteral("Dravick/Screen/Left"), QStringLiteral("1500"));
    m_settings->put(QStringLiteral("Dravick/Screen/Top"), QStringLiteral("750"));
    m_settings->put(QStringLiteral("Dravick/Screen/Width"), QStringLiteral("12000"));
    m_settings->put(QStringLiteral("Dravick/Screen/Height"), QStringLiteral("9000"));
    m_settings->put(QStringLiteral("Dravick/Screen/RefreshInterval"), QStringLiteral("12"));
    m_settings->put(QStringLiteral("Dravick/Screen/SaveSettings"), QStringLiteral("0"));
    QWidget w;
    loadWindowSettings(&w);
    EXPECT_EQ(w.pos(), QPoint(100, 50));
    EXPECT_EQ(w.size(), QSize(800, 600));
    EXPECT_FALSE(shellState().centered);
    EXPECT_EQ(shellState().refreshInterval, 12);
    EXPECT_FALSE(shellState().saveSettings);
}

// 40000 is outside the 16-bit range, so toInteger16 throws partway through loading. The window
// keeps the size set before the call, RefreshInterval is left unloaded, and Width is never
// written.
TEST_F(SettingsTest, PlacementBeyondTheIntegerRangeLeavesTheDesignedPlacement)
{
    m_settings->put(QStringLiteral("Dravick/Screen/Left"), QStringLiteral("40000"));
    QWidget w;
    w.resize(300, 200);
    loadWindowSettings(&w);
    EXPECT_EQ(w.size(), QSize(300, 200));
    EXPECT_EQ(shellState().refreshInterval, 0); // the steps after the failure did not run
    EXPECT_TRUE(shellState().centered);          // the steps before it did
    EXPECT_TRUE(setting(QStringLiteral("Dravick/Screen/Width")).isEmpty());
}

// A maximised window stores only WindowState 2 and leaves placement alone: Left keeps its 111 and
// Width stays unwritten, so a later normal opening still uses the last normal placement.
TEST_F(SettingsTest, SavedStateDecidesWhatIsWrittenAndHowTheWindowOpensNextTime)
{
    m_settings->put(QStringLiteral("Dravick/Screen/Left"), QStringLiteral("111"));
    QWidget w;
    w.resize(800, 600);
    w.setWindowState(Qt::WindowMaximized);
    saveWindowSettings(&w);
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/WindowState")), QStringLiteral("2"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/Left")), QStringLiteral("111")); // placement untouched
    EXPECT_TRUE(setting(QStringLiteral("Dravick/Screen/Width")).isEmpty());

    QWidget next;
    // Loading applies the stored state: 2 opens the window maximised and, below, 1 opens it
    // minimised.
    loadWindowSettings(&next);
    EXPECT_TRUE(next.windowState().testFlag(Qt::WindowMaximized));

    w.setWindowState(Qt::WindowMinimized);
    saveWindowSettings(&w);
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/WindowState")), QStringLiteral("1"));
    QWidget third;
    loadWindowSettings(&third);
    EXPECT_TRUE(third.windowState().testFlag(Qt::WindowMinimized));

    // A normal window stores WindowState 0 together with its placement in twips: 40 times 15 gives
    // 600, 20 gives 300, 700 gives 10500 and 500 gives 7500.
    QWidget normal;
    normal.move(40, 20);
    normal.resize(700, 500);
    saveWindowSettings(&normal);
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/WindowState")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/Left")), QStringLiteral("600"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/Top")), QStringLiteral("300"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/Width")), QStringLiteral("10500"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/Height")), QStringLiteral("7500"));
}

// alwaysMaximize overrides a stored WindowState of 0 and clears the maximise-button hint. The
// widget is made a top-level window with Qt::Window, so that window flags apply to it.
TEST_F(SettingsTest, AlwaysMaximizeOpensMaximisedWithoutAMaximiseBoxWhateverTheStoredState)
{
    m_settings->put(QStringLiteral("Dravick/Screen/WindowState"), QStringLiteral("0"));
    shellState().alwaysMaximize = true;
    QWidget w(nullptr, Qt::Window);
    loadWindowSettings(&w);
    EXPECT_TRUE(w.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

// The settings file named (DRAVICK_SETTINGS) as a file the shop's stations
// use, a station running on the shop: a write of the settings is refused in
// words that say what the file is, and the file stays as it was.
TEST_F(SettingsTest, TheSettingsAreNeverWrittenInThePlaceOfAFileTheStationsUse)
{
    // startMainWindow has to succeed for state().dataDir to name the shared data folder that the
    // cases below are placed in.
    ASSERT_TRUE(startMainWindow());
    const QString data = state().dataDir;
    const struct {
        const char *name;
        const char *words;
    } cases[] = {
        {"hvdata.ldb", "the file by which the stations that share the shop's data know each other"},
        {"PostedJobs.mdb", "the posted-jobs file, which the stations share"},
        {"~~0a1b2c3d123_1.mdb", "a station's report database, or a file the database engine keeps beside one: the stations' report "
                                "databases take the names that begin \"~~\""},
        {"dkerror.txt", "the error log the stations write"},
    };
    // Each name is a file the stations share. Where it does not yet exist, a file with known bytes
    // is planted, so there is always content to compare after the refused write.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = data + QLatin1String(c.name);
        if (!QFileInfo::exists(file)) {
            QFile planted(file);
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
            planted.write("the shop's own bytes\n");
        }
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        {
            // The Settings object lives in its own scope, so it is destroyed before the file is
            // read again; a write made at destruction would also show in the comparison.
            Settings named(file);
            EXPECT_FALSE(named.put(QStringLiteral("Dravick/Screen/Left"), QStringLiteral("600")));
            // The message names the file twice, then says in words what the file is.
            EXPECT_TRUE(named.writeProblem().startsWith(QStringLiteral("The settings file %1 cannot be written: '%1' is %2: the settings "
                                                                       "cannot be written in its place.")
                                                            .arg(file, QLatin1String(c.words))))
                << named.writeProblem().toStdString();
        }
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_TRUE(after.readAll() == bytes) << "the file is not as it was";
    }
}

} // namespace
