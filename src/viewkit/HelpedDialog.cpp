/*
 * Stores the help place and marks it on the dialog; setHelp keeps the two in step.
 */
#include "HelpedDialog.h"

namespace dk::viewkit {

HelpedDialog::HelpedDialog(const HelpPlace &help, QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setHelp(help);
}

void HelpedDialog::setHelp(const HelpPlace &help)
{
    m_help = help;
    help.markOn(this);
}

} // namespace dk::viewkit
