#include "EmailSettingsDialog.h"

namespace dk::shell {

EmailSettingsDialog::EmailSettingsDialog(QWidget *parent) : QDialog(parent)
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
