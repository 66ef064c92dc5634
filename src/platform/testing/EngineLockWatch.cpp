#include "EngineLockWatch.h"

#include "platform/files/EngineFiles.h"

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
    files::onCloseKeptForEngine([](int, const QString &file) {
        if (t_reporting)
            return;
        // Where it was closed, on the standard error, to find the closer by.
        void *stack[40];
        ::backtrace_symbols_fd(stack, ::backtrace(stack, 40), 2);
        report(QStringLiteral("A descriptor of %1 was closed while the database engine holds the file open in this process "
                              "(kept open, so that the engine's locks on it stay): something in the program opened it")
                   .arg(file));
    });
}

} // namespace dk::test
