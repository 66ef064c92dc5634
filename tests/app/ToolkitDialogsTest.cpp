// The file chooser of a GNOME desktop (GTK's, which Debian's gtk3 platform
// theme shows in place of Qt's) open over the program, from Order Entry's
// F4 and the print dialog's "...": meanwhile the program's timers run and
// its main window is painted, as with any dialog. And a program the station
// starts gets nothing the program set in its environment for its own sake.
// The run is the program in a process of its own (chooser_child) on an X
// server of its own, under the gtk3 platform theme (the Debian packages
// xvfb and qt6-gtk-platformtheme, which scripts/setup installs).
#include "ProgramShop.h"
#include "TestServices.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace dk;

namespace {

class ToolkitDialogs : public test::ServicesTest {};

TEST_F(ToolkitDialogs, GnomesFileChooserLeavesTheWindowsPaintedAndTheTimersRunning)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (scripts/setup installs the Debian package xvfb)";
    const QString shop = test::makeProgramShop(path(QStringLiteral("shop")), m_clock.today());
    ASSERT_FALSE(shop.isEmpty());
    const QString home = shop + QStringLiteral("home");
    ASSERT_TRUE(QDir().mkpath(home));
    const QString envFile = shop + QStringLiteral("started-environment.txt");

    QProcess server;
    const QString display = test::startXServer(server, xvfb);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb could not be started";
    // A GNOME desktop's session, as the program finds it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_NO_GLIB"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    env.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), shop + QStringLiteral("run"));
    env.insert(QStringLiteral("DRAVICK_SETTINGS"), shop + QStringLiteral("settings.ini"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(DK_CHOOSER_CHILD), {envFile});
    const bool ended = program.waitForFinished(300000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(program.readAll());
    server.terminate();
    server.waitForFinished();

    ASSERT_TRUE(ended) << "the program did not end: " << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("a file dialog of Qt's own")))
        << "the gtk3 platform theme was not used (scripts/setup installs qt6-gtk-platformtheme): " << output.toStdString();
    ASSERT_TRUE(output.contains(QLatin1String("chooser open"))) << output.toStdString();
    static const QRegularExpression counts(QStringLiteral("while the chooser was open: (\\d+) timer steps, (\\d+) paints of the main window"));
    const QRegularExpressionMatch m = counts.match(output);
    ASSERT_TRUE(m.hasMatch()) << output.toStdString();
    // Three seconds of a timer of 50 ms, each step asking for a paint.
    EXPECT_GE(m.captured(1).toInt(), 20) << "the program's timer stopped while the chooser was open";
    EXPECT_GE(m.captured(2).toInt(), 10) << "the main window was not painted while the chooser was open";
    EXPECT_FALSE(output.contains(QLatin1String("asked: "))) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("\nended\n"))) << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();

    QFile started(envFile);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the started program wrote no environment: " << output.toStdString();
    const QByteArray environment = started.readAll();
    EXPECT_TRUE(environment.contains("DRAVICK_SETTINGS=")) << "not the environment of a program the station started";
    EXPECT_FALSE(environment.contains("\nQT_NO_GLIB=") || environment.startsWith("QT_NO_GLIB="))
        << "what the program set for its own sake reached a program it started";
}

} // namespace
