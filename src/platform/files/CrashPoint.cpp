#include "CrashPoint.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace dk::crash {

namespace {
struct Settings {
    long at = 0;        // the place to be killed at, counted from 1; 0: never
    QList<long> stopAt; // the places to stop at (SIGSTOP), each until the test lets it go on
    QString trace;      // where each place's name goes; "" when unwanted
    QString failSync;   // the ending of the names after whose steps a folder's write fails; "" when none
    bool enabled = false;
};

const Settings &settings()
{
    static const Settings s = [] {
        Settings r;
        r.at = qEnvironmentVariable("DRAVICK_CRASH_AT").toLong();
        for (const QString &place : qEnvironmentVariable("DRAVICK_CRASH_STOP_AT").split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (place.toLong() > 0)
                r.stopAt << place.toLong();
        r.trace = qEnvironmentVariable("DRAVICK_CRASH_TRACE");
        r.failSync = qEnvironmentVariable("DRAVICK_FAIL_SYNC");
        r.enabled = r.at > 0 || !r.stopAt.isEmpty() || !r.trace.isEmpty();
        return r;
    }();
    return s;
}

std::atomic<bool> g_armed{false};
std::atomic<long> g_reached{0};
} // namespace

void arm()
{
    g_reached = 0;
    g_armed = true;
}

bool syncFails(const QString &name)
{
    const QString &ending = settings().failSync;
    return !ending.isEmpty() && name.endsWith(ending);
}

void point(const char *where)
{
    const Settings &s = settings();
    if (!s.enabled || !g_armed)
        return;
    const long n = ++g_reached;
    if (!s.trace.isEmpty()) {
        QFile f(s.trace);
        if (f.open(QIODevice::Append))
            f.write(QByteArray::number(qlonglong(n)) + ' ' + where + '\n');
    }
    if (n == s.at)
        ::kill(::getpid(), SIGKILL);
    if (s.stopAt.contains(n))
        ::kill(::getpid(), SIGSTOP);
}

} // namespace dk::crash
