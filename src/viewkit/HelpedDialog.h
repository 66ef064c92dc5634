#pragma once

#include "platform/prompter/HelpPlace.h"

#include <QDialog>

namespace dk::viewkit {

// Every dialog of the program is one of these: a dialog that names, as it
// is made, the part of the help that explains it, which F1 anywhere in it
// opens (a dialog over a view opens its own help, not the view's).
class HelpedDialog : public QDialog {
    Q_OBJECT
public:
    HelpedDialog(const HelpPlace &help, QWidget *parent, Qt::WindowFlags flags = {});

    HelpPlace helpPlace() const { return m_help; }
    // A dialog that serves several callers (a lookup) takes the help of
    // the one it serves now.
    void setHelp(const HelpPlace &help);

private:
    HelpPlace m_help;
};

} // namespace dk::viewkit
