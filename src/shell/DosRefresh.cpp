#include "DosRefresh.h"

#include "database/ErrorLog.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"

#include <QDir>

namespace dk::shell {

namespace {
DosRefresh *g_refresh = nullptr;
}

DosRefresh *dosRefresh()
{
    return g_refresh;
}

void installDosRefresh(DosRefresh *refresh)
{
    g_refresh = refresh;
}

void startExportTool(const QString &source)
{
    const QString dir = state().programDir;
    const QString program = dir.isEmpty() ? QStringLiteral("Brimwell.exe") : QDir(dir).filePath(QStringLiteral("Brimwell.exe"));
    // One run at a time: a tool still busy with its previous run is left to finish it.
    if (launcher().isRunning(program))
        return;
    const Outcome started = launcher().start(program, {QStringLiteral("/s")});
    if (!started)
        writeErrorLog(state().errorLog, 53, started.message().isEmpty() ? QStringLiteral("File not found: ") + program : started.message(), source);
}

} // namespace dk::shell
