// List-bar REFRESHITEMS: the chosen items reloaded from the DOS files.
#include "DosImport.h"
#include "MainWindowProgress.h"
#include "Refresh.h"
#include "RefreshDataDialog.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "dos/files/WriteBack.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/DosLoader.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/SettingsKeys.h"
#include "viewkit/Shell.h"
#include "viewkit/WidgetUtils.h"
#include "viewkit/FailureBox.h"

#include <QDir>
#include <QFileInfo>

namespace dk::dosimport {

namespace {
// Adds a trailing '/' to a folder that lacks one, so "/data/dos" becomes "/data/dos/". An empty
// folder stays empty, which is how callers still see "no folder".
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

// Returns whether state().dosDir now names a usable DOS folder. In compatible mode it only checks,
// and tells the user when no folder is known. Otherwise it takes the folder from the settings, and
// failing that asks until a folder holding costfile.dat is chosen or the user cancels.
bool makeSureOfDosFolder()
{
    auto &s = state();
    if (s.compatible()) {
        // Compatible mode turned on while the program ran stand-alone: the
        // folder is taken as the program starts.
        if (s.dosDir.isEmpty()) {
            prompter().message(dos::dosFolderUnknownText(), programTitle(), help::compatibleMode(), Prompter::Icon::Information,
                               Prompter::Buttons::Ok);
            return false;
        }
        return true;
    }
    // Outside compatible mode dosDir is overwritten from the setting on every call, so an empty
    // setting leaves dosDir empty until a folder is chosen below.
    s.dosDir = withSlash(viewkit::readSetting(viewkit::keys::OldMainDir));
    if (!s.dosDir.isEmpty())
        return true;
    // Asked for an action the user chose: Cancel leaves the action, and the
    // program goes on.
    for (;;) {
        const QString chosen = withSlash(browseForFolder(
            QStringLiteral("Running in compatible mode.  Need to know where the old Varnicle is located."), help::dosFolder(), true));
        // Cancel gives an empty path, which withSlash keeps empty, so the action ends with false
        // and dosDir still empty.
        if (chosen.isEmpty())
            return false;
        // A folder counts as the DOS data folder only when findDosFile finds costfile.dat in it.
        // Any other folder brings a warning, and the loop asks again.
        if (!findDosFile(chosen, QStringLiteral("costfile.dat")).isEmpty()) {
            s.dosDir = chosen;
            break;
        }
        prompter().message(QStringLiteral("The folder %1 holds no costfile.dat: it is not the DOS version's data folder.\n\n"
                                          "Please choose the folder that holds costfile.dat, or Cancel.")
                               .arg(chosen),
                           programTitle(), help::dosFolder(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
    }
    // The folder chosen serves this run; the next start finds it only in
    // the settings.
    if (const Outcome kept = viewkit::writeSetting(viewkit::keys::OldMainDir, s.dosDir); !kept)
        prompter().message(QStringLiteral("The DOS data folder %1 is taken for this run of Dravick, but it was not kept for the "
                                          "next start, which asks for it again. %2")
                               .arg(s.dosDir, kept.errorDescription()),
                           programTitle(), help::dosFolder(), Prompter::Icon::Warning, Prompter::Buttons::Ok);
    return true;
}

// Reloads the items chosen in the refresh dialog from the DOS files into the database. It reports
// either the errors or the success, along with what a kept journal holds back.
void refreshItems()
{
    QStringList items;
    {
        // The dialog lives only in this block, so it is gone before the refresh runs. A start()
        // result of 0 returns with nothing done.
        RefreshDataDialog dialog(viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr);
        if (dialog.start() == 0)
            return;
        items = dialog.checkedItems();
    }
    if (items.isEmpty())
        return;
    // The refresh also needs an open database. dosDir is tested again because makeSureOfDosFolder
    // can return true in compatible mode without changing it.
    if (!makeSureOfDosFolder() || state().dosDir.isEmpty() || !state().db)
        return;
    waitForPeriodicLoads();

    DosLoader c;
    setUpForMainWindow(c);
    DosLoader::ItemsRefreshed refreshed;
    try {
        // The hold and the busy state end with the try block, even when refreshItems throws, so
        // both are over before any failure box or message is shown.
        viewkit::RefreshHold hold;
        MainWindowBusy busy;
        refreshed = c.refreshItems(*state().db, items);
    } catch (const Error &e) {
        // Progress is cleared here on the failure path and at the end on the others, so it never
        // stays behind a message.
        clearMainWindowProgress();
        viewkit::showFailure(QStringLiteral("While refreshing the selected items the following error ocurred: \n\n%1-%2")
                                 .arg(e.number())
                                 .arg(e.description()),
                             viewkit::FailureKind::Error, help::refreshItems(), nullptr, programTitle(), Prompter::Icon::Critical);
        return;
    }
    // What a journal of DOS writes that stays holds back is told with the outcome.
    const QString held = refreshed.held.problems.join(QStringLiteral("\n\n"));
    if (!refreshed.errors.isEmpty()) {
        viewkit::showFailure(QStringLiteral("The following errors occurred while refreshing data:\n\n") + refreshed.errors +
                                 (held.isEmpty() ? QString() : QStringLiteral("\n\n") + held),
                             viewkit::FailureKind::Error, help::refreshItems(), nullptr, programTitle(), Prompter::Icon::Critical);
    } else {
        // Break codes are reloaded only when the refresh reported no errors.
        reloadBreakCodes();
        prompter().message(QStringLiteral("Data files refreshed.") + (held.isEmpty() ? QString() : QStringLiteral("\n\n") + held),
                           programTitle(), help::refreshItems(), held.isEmpty() ? Prompter::Icon::Information : Prompter::Icon::Warning,
                           Prompter::Buttons::Ok);
    }
    clearMainWindowProgress();
}

} // namespace dk::dosimport
