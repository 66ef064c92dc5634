#pragma once

#include "LoadMemo.h"
#include "PeriodicLoads.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>

namespace dk::dosimport {

// What a run of the refresh loads on a thread of its own gave back: the
// run, or the database error it threw.
struct BackgroundRun {
    RefreshRun run;
    bool failed = false;
    int errorNumber = 0;
    QString errorDescription;
};

// Runs the refresh loads on a thread of its own, one run at a time, so that
// the thread this object lives on (the window's) goes on with its events.
// The loads open their own connection, and take the refresh lock and their
// write transaction there, as they do on any thread. When they end, landed
// is called on this object's thread, from its event loop.
class BackgroundLoads : public QObject {
public:
    using Landed = std::function<void(const BackgroundRun &)>;

    explicit BackgroundLoads(QObject *parent = nullptr);
    ~BackgroundLoads() override; // waits for a run that is going

    // True from start until the run has landed.
    bool running() const { return m_running; }
    // Starts the loads unless a run is going (false then). The memo is the
    // run's until it has ended: the caller leaves it alone meanwhile.
    bool start(const RefreshLoads &loads, LoadMemo *memo, Landed landed);
    // Waits until the loads of a run that is going have ended and their
    // connection is closed; the run still lands from the event loop.
    void waitUntilLoaded();

private:
    void land();

    QPointer<QThread> m_thread;
    bool m_running = false;
    BackgroundRun m_result;
    QString m_dosDir; // the DOS folder of the run going
    Landed m_landed;
};

} // namespace dk::dosimport
