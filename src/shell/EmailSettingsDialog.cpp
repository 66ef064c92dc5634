#include "EmailSettingsDialog.h"

namespace dk::shell {

frmEmailSettings::frmEmailSettings(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmailSettings"));
    setWindowTitle(QStringLiteral("E-Mail Settings"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(320, 160);
}

void frmEmailSettings::Show(QWidget *parent)
{
    frmEmailSettings dlg(parent);
    dlg.exec();
}

} // namespace dk::shell
