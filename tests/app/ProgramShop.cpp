#include "ProgramShop.h"

#include "database/NewDatabase.h"
#include "shop/sample/SampleShop.h"

#include <QDir>
#include <QFile>

namespace dk::test {

QString makeProgramShop(const QString &folder, const QDate &today)
{
    const QString shop = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QDir().mkpath(shop + QStringLiteral("data"));
    QDir().mkpath(shop + QStringLiteral("run"));
    QFile::setPermissions(shop + QStringLiteral("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString db = shop + QStringLiteral("data/hvdata.mdb");
    createNewDatabase(db);
    fillSampleShop(db, today);
    QFile ini(shop + QStringLiteral("settings.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return {};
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
    program.setProcessChannelMode(QProcess::MergedChannels);
    if (childSetUp)
        program.setChildProcessModifier(childSetUp);
    program.start(QStringLiteral(DK_PROGRAM_CHILD), args);
    ChildEnd end;
    end.ended = program.waitForFinished(ms);
    if (!end.ended) {
        program.kill();
        program.waitForFinished();
    }
    end.status = program.exitStatus();
    end.code = program.exitCode();
    end.told = QString::fromLocal8Bit(program.readAll()).toStdString();
    return end;
}

QString startXServer(QProcess &server, const QString &xvfb)
{
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray display;
    while (!display.contains('\n') && server.waitForReadyRead(20000))
        display += server.readAllStandardOutput();
    return display.contains('\n') ? QLatin1Char(':') + QString::fromLatin1(display.trimmed()) : QString();
}

} // namespace dk::test
