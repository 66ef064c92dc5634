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
