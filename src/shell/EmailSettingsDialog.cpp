/*
 * Builds the E-Mail Settings dialog as an empty, fixed 320 by 160 window that uses the main
 * window's help place; showDialog runs it modally on the stack.
 */
#include "EmailSettingsDialog.h"
#include "platform/prompter/HelpPlaces.h"

namespace dk::shell {

EmailSettingsDialog::EmailSettingsDialog(QWidget *parent) : HelpedDialog(help::mainWindow(), parent)
{
    setObjectName(QStringLiteral("frmEmailSettings"));
    setWindowTitle(QStringLiteral("E-Mail Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(320, 160);
}

void EmailSettingsDialog::showDialog(QWidget *parent)
{
    EmailSettingsDialog dlg(parent);
    dlg.exec();
}

} // namespace dk::shell
