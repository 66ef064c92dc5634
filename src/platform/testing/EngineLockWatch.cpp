#include "EngineLockWatch.h"

#include "platform/files/EngineFiles.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <execinfo.h>

namespace dk::test {

namespace {

std::function<void(const QString &)> *g_report = nullptr;
thread_local bool t_reporting = false;

void report(const QString &words)
{
    if (t_reporting || !g_report)
        return;
    t_reporting = true;
    (*g_report)(words);
    t_reporting = false;
}

} // namespace

void watchEngineLocks(std::function<void(const QString &)> reportTo)
{
    g_report = new std::function<void(const QString &)>(std::move(reportTo));
    files::onOpenOfEngineFile([](const QString &path) {
        report(QStringLiteral("The files layer was asked to open %1, which the database engine holds open in this process").arg(path));
    });
    files::onCloseKeptForEngine([](const files::KeptClose &kept) {
        if (t_reporting)
            return;
        // Where it was closed from, on the standard error, to find the closer by.
        if (kept.caller) {
            void *const caller = const_cast<void *>(kept.caller);
            ::backtrace_symbols_fd(&caller, 1, 2);
        }
        report(QStringLiteral("A descriptor of %1 was closed while the database engine holds the file open in this process "
                              "(kept open, so that the engine's locks on it stay): something in the program opened it")
                   .arg(kept.fd < 0 ? QStringLiteral("a file (not noted)") : kept.file));
    });
    // The closes held back are told on the main thread, whenever its event
    // loop is about to wait.
    if (QCoreApplication::instance())
        if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
            QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, loop, [] { files::tellClosesKeptForEngine(); });
}

} // namespace dk::test
