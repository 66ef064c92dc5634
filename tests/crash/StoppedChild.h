#pragma once

#include "CrashHarness.h"

#include <QProcess>

namespace dk::test::crash {

// A scenario run in a child that stops (SIGSTOP) at one of its places,
// holding whatever it holds there, until the test lets it go on: what
// another station or program meets while the operation is under way.
class StoppedChild {
public:
    // Starts the scenario and waits until it has stopped at the place-th
    // place (counted as DRAVICK_CRASH_AT counts them).
    StoppedChild(const QString &scenario, const QString &folder, const QStringList &args, int place);
    // The same, stopping at each of the places in turn (goOn() leads from
    // one to the next).
    StoppedChild(const QString &scenario, const QString &folder, const QStringList &args, const QList<int> &places);
    ~StoppedChild();
    StoppedChild(const StoppedChild &) = delete;
    StoppedChild &operator=(const StoppedChild &) = delete;

    // Whether it stopped there (else it ended or failed first: output says how).
    bool stopped() const { return m_stopped; }
    qint64 pid() const { return m_process.processId(); }
    QByteArray output() const { return m_output; }
    // Lets it go on to its next place and waits until it has stopped there
    // (false when it ended or failed first).
    bool goOn();
    // Lets it go on without waiting for anything (resume() waits for its end).
    void letGo();
    // Lets it go on and waits for its end (killed after timeoutMs: a child
    // that hangs fails the test rather than holding it).
    ChildEnd resume(int timeoutMs = 300000);

private:
    void waitForStop();

    QProcess m_process;
    bool m_stopped = false;
    QByteArray m_output;
};

// The number of the first place of that name a scenario reaches (as
// DRAVICK_CRASH_AT counts them), run unkilled on a folder it may change; 0
// when it reaches none.
int firstPlaceNamed(const QString &scenario, const QString &folder, const QStringList &args, const QString &name);

} // namespace dk::test::crash
