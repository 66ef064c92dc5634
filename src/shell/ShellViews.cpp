#include "ShellViews.h"

#include "AboutBox.h"
#include "SettingsDialog.h"
#include "viewkit/Shell.h"
#include "ShellState.h"
#include "viewkit/ViewRegistry.h"
#include "database/Messages.h"
#include "database/Utils4.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/Prompter.h"

namespace dk::shell {

void registerShellViews(viewkit::ViewRegistry &registry)
{
    registry.addAction(QStringLiteral("ABOUT"), [] {
        AboutBox::open(viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr);
    });
    registry.addAction(QStringLiteral("SYSINFO"), [] {
        const QString path = sysInfoPath();
        QString why;
        if (path.isEmpty() || !launcher().start(path, {}, &why))
            prompter().message(QStringLiteral("The system information program could not be started.") +
                                   (why.isEmpty() ? QString() : QStringLiteral("\n\n") + why),
                               programTitle(), Prompter::Icon::Warning);
    });
    registry.addAction(QStringLiteral("SETTINGS"), [] { SettingsDialog::showModal(); });
}

} // namespace dk::shell
