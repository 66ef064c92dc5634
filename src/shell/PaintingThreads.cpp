#include "PaintingThreads.h"

#include "platform/ThreadRefused.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>

namespace dk::shell {

namespace {

// The stack of each painting thread: far more than a fill takes (its
// buffers come to some tens of kilobytes), far less than the system's
// default of megabytes.
constexpr qsizetype kStackBytes = 1024 * 1024;

// What a thread takes from the heap as it begins (its name, its event
// dispatcher) and the first steps of a fill, with room to spare.
constexpr size_t kFirstBytes = 64 * 1024;

// Whether the system gives a thread of that stack now, and memory for it to
// begin with (error: its error number when it does not). The stack of the
// thread that ended is kept by the system's thread library, and so is the
// heap it took from: the pool's next thread takes both. A thread of the
// pool that meets no memory as it begins ends the process (Qt's thread
// start has no way to refuse), so the memory is asked for here first.
bool systemGivesAThread(int *error)
{
    pthread_attr_t attr;
    if (const int rc = ::pthread_attr_init(&attr); rc != 0) {
        *error = rc;
        return false;
    }
    ::pthread_attr_setstacksize(&attr, size_t(kStackBytes));
    pthread_t thread;
    static int given = 0;
    const int rc = ::pthread_create(
        &thread, &attr,
        [](void *) -> void * {
            void *block = std::malloc(kFirstBytes);
            std::free(block);
            return block ? &given : nullptr;
        },
        nullptr);
    ::pthread_attr_destroy(&attr);
    if (rc != 0) {
        *error = rc;
        return false;
    }
    void *began = nullptr;
    ::pthread_join(thread, &began);
    if (!began) {
        *error = ENOMEM;
        return false;
    }
    return true;
}

// Set when Qt says a thread it asked for was refused (the pool then counts
// a thread that never runs, and its waits never end).
bool g_refusedToQt = false;
QtMessageHandler g_previousHandler = nullptr;

void noteRefusal(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QThread::start:")))
        g_refusedToQt = true;
    g_previousHandler(type, context, message);
}

} // namespace

QString keepPaintingThreads()
{
    static bool kept = false;
    if (kept)
        return {};
    QThreadPool *pool = QThreadPool::globalInstance();
    if (!pool)
        return {};
    pool->setExpiryTimeout(-1);
    pool->setStackSize(uint(kStackBytes));
    const int wanted = std::clamp(QThread::idealThreadCount(), 1, 4);
    // Each thread made holds on to its task until all are made, so that the
    // pool makes a new one for the next task rather than handing it to one
    // that is free.
    QSemaphore running;
    QSemaphore letGo;
    QSemaphore ended;
    int made = 0;
    int error = 0;
    g_previousHandler = qInstallMessageHandler(noteRefusal);
    while (made < wanted && systemGivesAThread(&error)) {
        pool->start([&running, &letGo, &ended] {
            running.release();
            letGo.acquire();
            ended.release();
        });
        if (g_refusedToQt)
            break;
        running.acquire();
        ++made;
    }
    qInstallMessageHandler(g_previousHandler);
    // No more threads than were made: the pool hands a fill's parts to
    // those, and never asks for another.
    pool->setMaxThreadCount(std::max(made, 1));
    letGo.release(made);
    ended.acquire(made);
    if (g_refusedToQt) {
        // The system refused the pool a thread after it gave the one asked
        // for just before: the pool now counts a thread that never runs,
        // waits for it at the program's end, and may hand a fill's part to
        // it. Nothing is open yet; the program ends here, in words.
        const QString words = ThreadRefused(QStringLiteral("making ready to draw its windows"), EAGAIN).description();
        std::fprintf(stderr, "%s\n", words.toLocal8Bit().constData());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (made == 0)
        return ThreadRefused(QStringLiteral("making ready to draw its windows"), error).description();
    kept = true;
    return {};
}

} // namespace dk::shell
