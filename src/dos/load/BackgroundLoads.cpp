#include "BackgroundLoads.h"
#include "DosLoader.h"

#include "platform/MemoryRunOut.h"
#include "platform/Outcome.h"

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
    m_running = true;
    m_landed = std::move(landed);
    m_result = {};
    QThread *thread = QThread::create([this, loads, memo] {
        BackgroundRun result;
        try {
            DosLoader c;
            c.DosDir = loads.dosDir;
            result.run = runRefreshLoads(c, loads, memo);
        } catch (const Error &e) {
            result.failed = true;
            result.errorNumber = e.number();
            result.errorDescription = e.description();
        } catch (const std::bad_alloc &) {
            const MemoryRunOut e(QStringLiteral("loading the data of the DOS files in %1").arg(loads.dosDir));
            result.failed = true;
            result.errorNumber = e.number();
            result.errorDescription = e.description();
        } catch (const std::exception &e) {
            result.failed = true;
            result.errorDescription = QString::fromLocal8Bit(e.what());
        }
        m_result = result;
    });
    m_thread = thread;
    connect(thread, &QThread::finished, this, &BackgroundLoads::land, Qt::QueuedConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished()) {
        // The system gave it no thread (no memory for its stack): the run
        // lands as a failure that says so, and the next may start.
        delete thread;
        const MemoryRunOut e(QStringLiteral("starting the refresh of the data of the DOS files in %1").arg(loads.dosDir));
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
    const Landed landed = std::move(m_landed);
    m_landed = nullptr;
    if (landed)
        landed(m_result);
}

} // namespace dk::dosimport
