#include "BackgroundLoads.h"
#include "DosLoader.h"

#include "platform/MemoryRunOut.h"
#include "platform/Outcome.h"
#include "platform/ThreadRefused.h"

#include <cerrno>

namespace dk::dosimport {

BackgroundLoads::BackgroundLoads(QObject *parent) : QObject(parent) {}

BackgroundLoads::~BackgroundLoads()
{
    waitUntilLoaded();
}

bool BackgroundLoads::start(const RefreshLoads &loads, LoadMemo *memo, Landed landed)
{
    if (m_running)
        return false;
    m_result = {};
    // Made before anything of the run is set: memory run out making it
    // leaves the next run free to start.
    QThread *thread = QThread::create([this, loads, memo]() noexcept {
        // Nothing the loads meet ends the thread with an exception (which
        // would end the process): each failure lands as the run's.
        BackgroundRun result;
        try {
            try {
                DosLoader c;
                c.DosDir = loads.dosDir;
                result.run = runRefreshLoads(c, loads, memo);
            } catch (const Error &e) {
                result.failed = true;
                result.errorNumber = e.number();
                result.errorDescription = e.description();
            } catch (const std::bad_alloc &) {
                result.failed = true;
                result.errorNumber = MemoryRunOut::kNumber;
            } catch (const std::exception &e) {
                result.failed = true;
                result.errorDescription = QString::fromLocal8Bit(e.what());
            }
        } catch (...) {
            // Memory ran out again while the failure was being written down.
            result.failed = true;
            result.errorNumber = MemoryRunOut::kNumber;
            result.errorDescription.clear();
        }
        m_result = std::move(result);
    });
    m_running = true;
    m_landed = std::move(landed);
    m_thread = thread;
    connect(thread, &QThread::finished, this, &BackgroundLoads::land, Qt::QueuedConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_dosDir = loads.dosDir;
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // The system gave it no thread: the run lands as a failure that
        // says so, and the next may start.
        delete thread;
        const ThreadRefused e(QStringLiteral("starting the refresh of the data of the DOS files in %1").arg(loads.dosDir), EAGAIN);
        m_result.failed = true;
        m_result.errorNumber = e.number();
        m_result.errorDescription = e.description();
        QMetaObject::invokeMethod(this, &BackgroundLoads::land, Qt::QueuedConnection);
    }
    return true;
}

void BackgroundLoads::waitUntilLoaded()
{
    if (m_thread)
        m_thread->wait();
}

void BackgroundLoads::land()
{
    if (!m_running)
        return;
    m_running = false;
    // Memory run out on the loads' thread is put in words here, where
    // the memory the loads held is free again.
    if (m_result.failed && m_result.errorNumber == MemoryRunOut::kNumber && m_result.errorDescription.isEmpty())
        m_result.errorDescription =
            MemoryRunOut(QStringLiteral("loading the data of the DOS files in %1").arg(m_dosDir)).description();
    const Landed landed = std::move(m_landed);
    m_landed = nullptr;
    if (landed)
        landed(m_result);
}

} // namespace dk::dosimport
