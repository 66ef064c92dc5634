/*
 * Builds and inspects the shop that a separately run program child works on. makeProgramShop lays
 * out the data and runtime folders, a fresh sample database and a settings file, and
 * programChildEnvironment points a child's environment at those same paths. runProgramChild starts
 * the child and records how it ended, while waitUntilTyped reads a running child's output until it
 * reports typing. whatTheSessionsEndLeft then checks what the child left in the data folder and
 * file, and startXServer gives a child a virtual display of its own.
 */
#include "ProgramShop.h"

#include "database/NewDatabase.h"
#include "platform/db/Database.h"
#include "shop/sample/SampleShop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace dk::test {

QString makeProgramShop(const QString &folder, const QDate &today)
{
    // Adds a trailing slash so every path below is built by plain concatenation, e.g. "/tmp/s"
    // becomes "/tmp/s/".
    const QString shop = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QDir().mkpath(shop + QStringLiteral("data"));
    QDir().mkpath(shop + QStringLiteral("run"));
    // The runtime folder becomes the child's XDG_RUNTIME_DIR, which that standard expects to be
    // owner-only.
    QFile::setPermissions(shop + QStringLiteral("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString db = shop + QStringLiteral("data/hvdata.mdb");
    createNewDatabase(db);
    fillSampleShop(db, today);
    QFile ini(shop + QStringLiteral("settings.ini"));
    // The folders and database are already made when this fails, yet the caller gets an empty
    // string.
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    // NewDataDir is absolute and ends in a slash, e.g. "/tmp/s/data/".
    ini.write(QStringLiteral("[General]\nNewDataDir=%1data/\n\n[Dravick]\nMode=0\n").arg(shop).toUtf8());
    return shop;
}

QProcessEnvironment programChildEnvironment(const QString &shop)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("DRAVICK_SETTINGS"), shop + QStringLiteral("settings.ini"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), shop + QStringLiteral("run"));
    return env;
}

ChildEnd runProgramChild(const QProcessEnvironment &env, const QStringList &args, const std::function<void()> &childSetUp, int ms)
{
    QProcess program;
    program.setProcessEnvironment(env);
    // Merged channels let told hold everything the child printed, stdout and stderr together.
    program.setProcessChannelMode(QProcess::MergedChannels);
    if (childSetUp)
        program.setChildProcessModifier(childSetUp);
    program.start(QStringLiteral(DK_PROGRAM_CHILD), args);
    ChildEnd end;
    end.ended = program.waitForFinished(ms);
    // A child still running at the deadline is killed and reaped, so status and code describe the
    // kill.
    if (!end.ended) {
        program.kill();
        program.waitForFinished();
    }
    end.status = program.exitStatus();
    end.code = program.exitCode();
    end.told = QString::fromLocal8Bit(program.readAll()).toStdString();
    return end;
}

QByteArray waitUntilTyped(QProcess &program)
{
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    // Ends on the marker, on the child's end, or after three minutes; each wait lasts at most 100
    // ms, so the other conditions are checked often.
    while (!output.contains("typed: ") && program.state() != QProcess::NotRunning && waited.elapsed() < 180000) {
        program.waitForReadyRead(100);
        output += program.readAll();
    }
    return output;
}

QStringList whatTheSessionsEndLeft(const QString &shop)
{
    // Employee 04's time line on job 1007, as program_child's booking types it.
    static const QString typedBooking =
        QStringLiteral("SELECT CODE || ' ' || ELAPSED FROM JOB WHERE JOB = '00001007' AND EMPLID = '04' AND CODE = '03001'");
    const QString data = shop + QStringLiteral("data/");
    const QString file = data + QStringLiteral("hvdata.mdb");
    QStringList wrong;
    // Files beginning "~~", hidden ones included, count as left behind.
    if (const QStringList own = QDir(data).entryList({QStringLiteral("~~*")}, QDir::Files | QDir::Hidden); !own.isEmpty())
        wrong << QStringLiteral("the station's own files were left: ") + own.join(QLatin1Char(' '));
    // A -wal or -shm file still beside the database means it was not closed normally.
    for (const char *beside : {"-wal", "-shm"})
        if (QFile::exists(file + QLatin1String(beside)))
            wrong << QStringLiteral("the file was not closed as at a normal end: %1 was left").arg(QLatin1String(beside));
    try {
        // No one holds it: it opens exclusively.
        auto db = db::Database::open(file, db::Database::Mode::Exclusive);
        if (const QString check = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(); check != QLatin1String("ok"))
            wrong << QStringLiteral("the file is not whole: ") + check;
        if (!db->query(typedBooking).empty())
            wrong << QStringLiteral("the typed booking was saved in the user's place");
    } catch (const db::DbError &e) {
        wrong << QStringLiteral("the file cannot be opened alone: ") + e.description();
    }
    return wrong;
}

QString startXServer(QProcess &server, const QString &xvfb)
{
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    // With -displayfd 1 the server prints its display number and a newline on stdout; reading
    // stops at the newline or after 20 seconds of silence.
    while (!display.contains('\n') && server.waitForReadyRead(20000))
        display += server.readAllStandardOutput();
    // Output "99\n" becomes ":99"; with no newline the result is an empty string.
    return display.contains('\n') ? QLatin1Char(':') + QString::fromLatin1(display.trimmed()) : QString();
}

} // namespace dk::test
