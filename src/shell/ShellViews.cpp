/*
 * Registers the list-bar actions the shell handles itself with the view registry: the About box,
 * the system information program, the System Settings dialog and the two DOS refresh items. Each
 * item names its list-bar group, position, caption and key.
 */
#include "ShellViews.h"

#include "AboutBox.h"
#include "DosRefresh.h"
#include "SettingsDialog.h"
#include "viewkit/Shell.h"
#include "ShellState.h"
#include "viewkit/ViewRegistry.h"
#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

namespace dk::shell {

void registerShellViews(viewkit::ViewRegistry &registry)
{
    namespace lb = viewkit::listbar;
    registry.addAction(QStringLiteral("ABOUT"), [] {
        AboutBox::open(viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr);
    }, {lb::Main, 0, QStringLiteral("About Tamberlund Dravick"), QStringLiteral("ABOUT")});
    registry.addAction(QStringLiteral("SYSINFO"), [] {
        const QString path = sysInfoPath();
        // With no program found, the launch counts as failed with an empty message, so the warning
        // shows only its first sentence. When the launcher fails with a message, that message
        // follows after a blank line.
        const Outcome started = path.isEmpty() ? Outcome::failed(QString()) : launcher().start(path, {});
        if (!started)
            prompter().message(QStringLiteral("The system information program could not be started.") +
                                   (started.message().isEmpty() ? QString() : QStringLiteral("\n\n") + started.message()),
                               programTitle(), help::mainWindow(), Prompter::Icon::Warning);
    }, {lb::Main, 1, QStringLiteral("System Information"), QStringLiteral("SYSINFO")});
    registry.addAction(QStringLiteral("SETTINGS"), [] { SettingsDialog::showModal(); },
                       {lb::Main, 3, QStringLiteral("System Settings"), QStringLiteral("SETTINGS")});
    // The DOS refresh is installed by the application; until then the items do nothing.
    registry.addAction(QStringLiteral("IMPORT"), [] {
        // dosRefresh() is looked up each time the item is chosen rather than at registration, so a
        // refresh installed after registration is still reached.
        if (DosRefresh *r = dosRefresh())
            r->importDataFiles();
    }, {lb::DataFiles, 7, QStringLiteral("Import Data Files"), QStringLiteral("IMPORT")});
    registry.addAction(QStringLiteral("REFRESHITEMS"), [] {
        if (DosRefresh *r = dosRefresh())
            r->refreshItems();
    }, {lb::DataFiles, 8, QStringLiteral("Refresh Selected Data Items"), QStringLiteral("REFRESHITEMS")});
}

} // namespace dk::shell
