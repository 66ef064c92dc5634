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

#include "platform/db/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace dk;

namespace {

// Employee 04's time line on job 1007, as program_child's booking types it.
const char *const kTypedBooking = "SELECT CODE || ' ' || ELAPSED FROM JOB WHERE JOB = '00001007' AND EMPLID = '04' AND CODE = '03001'";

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
        const QString file = data + QStringLiteral("hvdata.mdb");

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
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        while (!output.contains("typed: ") && program.state() != QProcess::NotRunning && waited.elapsed() < 180000) {
            program.waitForReadyRead(100);
            output += program.readAll();
        }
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
        EXPECT_EQ(QDir(data).entryList({QStringLiteral("~~*")}, QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(), "")
            << "the station's own files were left";
        for (const char *beside : {"-wal", "-shm"})
            EXPECT_FALSE(QFile::exists(file + QLatin1String(beside))) << "the file was not closed as at a normal end: " << beside;
        try {
            // No one holds it: it opens exclusively.
            auto db = db::Database::open(file, db::Database::Mode::Exclusive);
            EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString().toStdString(), "ok");
            EXPECT_TRUE(db->query(QString::fromLatin1(kTypedBooking)).empty()) << "the typed booking was saved in the user's place";
        } catch (const db::DbError &e) {
            ADD_FAILURE() << "the file cannot be opened alone: " << e.description().toStdString();
        }
    }
}

} // namespace
