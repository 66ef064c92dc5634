// dravick: the program. Starts up (one copy per user), shows the main window
// and runs until it closes.
#include "ProgramRun.h"

#include "database/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/files/SystemCause.h"
#include "platform/prompter/QtPrompter.h"
#include "shell/ProgramApplication.h"

int main(int argc, char **argv)
{
    dk::files::keepRunningAtFileSizeLimit();
    dk::shell::ProgramApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halvorsten"));
    QApplication::setApplicationName(QStringLiteral("Dravick"));
    dk::QtPrompter dialogs;
    dk::installPrompter(&dialogs);

    // Ending the program leaves the event loop (or, during start-up, makes
    // start-up return); the clean-up after it runs in every case.
    dk::setProgramEndHandler([] { QCoreApplication::exit(0); });
    return dk::app::runProgram();
}
