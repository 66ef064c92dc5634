// List-bar REFRESHITEMS: the chosen items reloaded from the DOS files.
#include "DosImport.h"
#include "MainWindowProgress.h"
#include "Refresh.h"
#include "RefreshDataDialog.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "dos/files/UndoJournal.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/DosLoader.h"
#include "platform/Services.h"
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
QString withSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

void makeSureOfDosFolder()
{
    auto &s = state();
    if (s.compatible())
        return;
    s.dosDir = withSlash(viewkit::readSetting(viewkit::keys::OldMainDir, QString()));
    if (!s.dosDir.isEmpty())
        return;
    while (s.dosDir.isEmpty()) {
        const QString chosen = withSlash(browseForFolder(QStringLiteral("Running in compatible mode.  Need to know where the old Varnicle is located.")));
        if (chosen.isEmpty())
            return; // the program is ending
        if (!findDosFile(chosen, QStringLiteral("costfile.dat")).isEmpty())
            s.dosDir = chosen;
    }
    viewkit::writeSetting(viewkit::keys::OldMainDir, s.dosDir);
}

void refreshItems()
{
    QStringList items;
    {
        RefreshDataDialog dialog(viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr);
        if (dialog.start() == 0)
            return;
        items = dialog.checkedItems();
    }
    if (items.isEmpty())
        return;
    makeSureOfDosFolder();
    if (state().dosDir.isEmpty() || !state().db)
        return;
    waitForPeriodicLoads();

    DosLoader c;
    setUpForMainWindow(c);
    const QString dos = state().dosDir;
    db::Database &db = *state().db;
    QString errors;
    try {
        viewkit::RefreshHold hold;
        MainWindowBusy busy;
        db::Transaction t(db);
        JoinedTexts j;
        // The DOS writes of saves cut short before their commit are taken
        // back first, so that no load reads them.
        if (const Outcome undone = dos::undoAbandonedSaves(db, dos); !undone.ok()) {
            j.add(undone);
        } else {
            j.add(c.importBreakCodes(dos + QStringLiteral("concur.brk"), db, true, true));
            // The list's order, whatever order they were checked in.
            for (const QString &item : items) {
                const QString key = item.toUpper();
                if (key == QLatin1String("CUSTOMERS"))
                    j.add(c.importCustomers(dos + QStringLiteral("halvorst.cli"), db, true, true));
                else if (key == QLatin1String("EMPLOYEES"))
                    j.add(c.importEmployees(dos + QStringLiteral("Employee.dat"), db, true, true));
                else if (key == QLatin1String("STOCK"))
                    j.add(c.importStock(dos + QStringLiteral("stock.dat"), db, true, true));
            }
        }
        errors = j.text();
        // Nothing is held open while a message waits for the user.
        if (errors.isEmpty())
            t.commit();
        else
            t.rollback();
    } catch (const Error &e) {
        clearMainWindowProgress();
        viewkit::showFailure(QStringLiteral("While refreshing the selected items the following error ocurred: \n\n%1-%2")
                                 .arg(e.number())
                                 .arg(e.description()),
                             viewkit::FailureKind::Error, nullptr, programTitle(), Prompter::Icon::Critical);
        return;
    }
    if (!errors.isEmpty()) {
        viewkit::showFailure(QStringLiteral("The following errors occurred while refreshing data:\n\n") + errors,
                             viewkit::FailureKind::Error, nullptr, programTitle(), Prompter::Icon::Critical);
    } else {
        reloadBreakCodes();
        prompter().message(QStringLiteral("Data files refreshed."), programTitle(), Prompter::Icon::Information, Prompter::Buttons::Ok);
    }
    clearMainWindowProgress();
}

} // namespace dk::dosimport
