/*
 * Runs the crash child with DRAVICK_CRASH_STOP_AT set to the places as a comma-joined list, then
 * polls the child's process state until it reads 'T' (stopped) or the child ends, gathering its
 * merged output meanwhile. m_stopped carries the state between calls: the constructor and goOn()
 * set it through waitForStop(), while letGo() and resume() send SIGCONT only when it is set and
 * then clear it. The destructor kills a child still running and also sends it SIGCONT.
 */
#include "StoppedChild.h"

#include "ProcessState.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>

namespace dk::test::crash {

StoppedChild::StoppedChild(const QString &scenario, const QString &folder, const QStringList &args, int place)
    : StoppedChild(scenario, folder, args, QList<int>{place})
{
}

StoppedChild::StoppedChild(const QString &scenario, const QString &folder, const QStringList &args, const QList<int> &places)
{
    QProcessEnvironment env = childEnvironment(folder);
    QStringList stops;
    for (const int place : places)
        stops << QString::number(place);
    // Places {3, 7} give "3,7".
    env.insert(QStringLiteral("DRAVICK_CRASH_STOP_AT"), stops.join(QLatin1Char(',')));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(DK_CRASH_CHILD), QStringList{scenario, folder} + args);
    // A child not started within 10 s leaves m_stopped false, so stopped() reports false.
    if (!m_process.waitForStarted(10000))
        return;
    waitForStop();
}

void StoppedChild::waitForStop()
{
    QElapsedTimer timer;
    timer.start();
    // Polls for at most 120 s; a child that ends, or never stops in that time, leaves m_stopped
    // false.
    while (m_process.state() == QProcess::Running && timer.elapsed() < 120000) {
        if (test::processState(m_process.processId()) == 'T') {
            m_stopped = true;
            return;
        }
        // The 20 ms wait both paces the poll and drains the pipe while the child runs.
        m_process.waitForReadyRead(20);
        m_output += m_process.readAll();
    }
    m_output += m_process.readAll();
}

bool StoppedChild::goOn()
{
    if (!m_stopped)
        return false;
    // Cleared before SIGCONT so that a child that ends instead of stopping again makes goOn()
    // return false.
    m_stopped = false;
    ::kill(pid_t(m_process.processId()), SIGCONT);
    waitForStop();
    return m_stopped;
}

StoppedChild::~StoppedChild()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.waitForFinished();
    }
}

void StoppedChild::letGo()
{
    if (m_stopped)
        ::kill(pid_t(m_process.processId()), SIGCONT);
    m_stopped = false;
}

ChildEnd StoppedChild::resume(int timeoutMs)
{
    ChildEnd end;
    if (m_stopped)
        ::kill(pid_t(m_process.processId()), SIGCONT);
    m_stopped = false;
    const bool ended = m_process.waitForFinished(timeoutMs);
    // A child still running after timeoutMs is killed, and the second wait reaps it.
    if (!ended)
        m_process.kill();
    m_process.waitForFinished();
    end.output = m_output + m_process.readAll() + (ended ? QByteArray() : QByteArray("\n(the child did not end in time: killed)"));
    // A crash or kill gives -1 rather than an exit code.
    end.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    return end;
}

int firstPlaceNamed(const QString &scenario, const QString &folder, const QStringList &args, const QString &name)
{
    // indexOf gives -1 when no place has the name, so the sum is 0; a match at index 0 is place 1.
    return int(pointsOf(scenario, folder, args).indexOf(name)) + 1;
}

} // namespace dk::test::crash
