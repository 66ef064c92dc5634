// The X display going away under a running station (the X server ended, as
// at the end of the user's session) ends the program without a crash: the
// station's own files removed (a report view's database of its own), the
// shared file closed as at a normal end (no log or index of the engine left
// beside it, whole, held by no one), and nothing typed saved in the user's
// place (a booking typed on the time card and not saved stays unsaved,
// where closing the window would have saved it). Each run is the program in
// a process of its own (program_child) on an X server of its own, which the
// test ends.
#include "ProgramShop.h"
#include "TestServices.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace dk;

namespace {

class DisplayGone : public test::ServicesTest {};

TEST_F(DisplayGone, TheEndOfTheXServerEndsTheStationWhole)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb is not installed (scripts/setup installs the Debian package xvfb)";
    const struct {
        const char *what;
        QString view;
        QStringList driving;
        bool report;
    } cases[] = {
        {"a booking typed on the time card", QStringLiteral("TIMECARD"),
         {QStringLiteral("-"), QStringLiteral("book"), QStringLiteral("stay")}, false},
        {"a report view open", QStringLiteral("WIPDRAVICK"), {QStringLiteral("-"), QStringLiteral("stay")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString shop = test::makeProgramShop(path(c.view), m_clock.today());
        ASSERT_FALSE(shop.isEmpty());
        const QString data = shop + QStringLiteral("data/");

        QProcess server;
        const QString display = test::startXServer(server, xvfb);
        ASSERT_FALSE(display.isEmpty()) << "Xvfb could not be started";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("DRAVICK_SETTINGS"), shop + QStringLiteral("settings.ini"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), shop + QStringLiteral("run"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(DK_PROGRAM_CHILD), QStringList{c.view} + c.driving);

        // The station up, the view open and typed into.
        QByteArray output = test::waitUntilTyped(program);
        ASSERT_TRUE(output.contains("typed: ")) << "the station did not come up: " << output.toStdString();
        if (c.report)
            ASSERT_FALSE(QDir(data).entryList({QStringLiteral("~~*.mdb")}, QDir::Files).isEmpty())
                << "the report view made no database of its own";

        // The X server ends.
        server.kill();
        server.waitForFinished();
        const bool ended = program.waitForFinished(120000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        output += program.readAll();
        EXPECT_TRUE(ended) << "the program did not end: " << output.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program crashed: " << output.toStdString();
        const QStringList wrong = test::whatTheSessionsEndLeft(shop);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
    }
}

} // namespace
