#include "BackgroundLoads.h"
#include "DosLoader.h"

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
