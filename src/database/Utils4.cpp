/*
 * Program-wide helpers that hold two pieces of module state: a replaceable end-of-program handler
 * and the path of a registered resource bundle. The resource bundle is registered under /dkres by
 * loadResourceBundle, and its entries are then read by type and number; until a load succeeds,
 * GetResourceData returns nothing. Each load first unregisters any earlier bundle, so at most one
 * is registered at a time. The other helpers are stateless text and timing conversions.
 */
#include "Utils4.h"

#include "Messages.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/Prompter.h"
#include "platform/text/HoursMinutes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QResource>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>

#include <cmath>
#include <cstdlib>

namespace dk {

QString FormatHours(double value, int width, int unit)
{
    // Unit 0 turns hours into minutes (1.25 hours gives 75 minutes, shown at width 2 as 01:15),
    // unit 2 turns days into minutes, unit 1 keeps minutes as they are, and any other unit
    // multiplies by 0 and so shows zero.
    double factor = 0.0;
    switch (unit) {
    case 0: factor = 60.0; break;           // hours to minutes
    case 1: factor = 1.0; break;            // minutes
    case 2: factor = 24.0 * 60.0; break;    // days
    default: factor = 0.0; break;
    }
    // Round the whole duration to minutes first, so that 59.5 minutes carry
    // into the hour.
    return text::hoursText(text::roundedMinutes(value * factor), width);
}

namespace {
std::function<void()> g_programEnd;
QString g_resourcePath;
} // namespace

void setProgramEndHandler(std::function<void()> handler)
{
    g_programEnd = std::move(handler);
}

void programEnd()
{
    // With a handler set, the handler runs instead of std::exit and programEnd then returns to its
    // caller, so the code after the call goes on running.
    if (g_programEnd) {
        g_programEnd();
        return;
    }
    std::exit(0);
}

QString Quote(const QString &text)
{
    return '"' + text + '"';
}

QString TrimNull(const QString &text)
{
    QString t = text.trimmed();
    const int nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t = t.left(nul);
    return t.trimmed();
}

void SleepSeconds(double seconds)
{
    // A zero or negative time does not sleep at all; events that arrive during the wait are
    // handled only once, after it.
    QThread::msleep(qMax<qint64>(0, qRound64(seconds * 1000.0)));
    QCoreApplication::processEvents();
}

QString GetMsInfoPath()
{
    // The first of these programs found on the search path is returned, in this order.
    for (const char *p : {"hardinfo", "gnome-system-monitor", "lshw-gtk", "kinfocenter"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(p));
        if (!exe.isEmpty())
            return exe;
    }
    return {};
}

bool loadResourceBundle(const QString &appDir)
{
    // Unloading first means a failed load leaves no bundle registered, so GetResourceData then
    // returns empty.
    unloadResourceBundle();
    const QString path = QDir(appDir).filePath(QStringLiteral("DKRes.rcc"));
    if (!QFileInfo::exists(path) || !QResource::registerResource(path, QStringLiteral("/dkres")))
        return false;
    g_resourcePath = path;
    return true;
}

void unloadResourceBundle()
{
    if (!g_resourcePath.isEmpty())
        QResource::unregisterResource(g_resourcePath, QStringLiteral("/dkres"));
    g_resourcePath.clear();
}

QByteArray GetResourceData(int number, const QString &type)
{
    if (g_resourcePath.isEmpty())
        return {};
    // Resources are looked up as :/dkres/<type in lower case>/<number>, so type "Icon" and number
    // 3 read :/dkres/icon/3.
    QFile f(QStringLiteral(":/dkres/%1/%2").arg(type.toLower()).arg(number));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace dk
