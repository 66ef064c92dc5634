#pragma once

#include "viewkit/HelpedDialog.h"

namespace dk::shell {

// "E-Mail Settings": the mail server, the sender and the login are settings
// ("Dravick/EMail/..."), not fields of this dialog; it shows its caption only.
class EmailSettingsDialog : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    explicit EmailSettingsDialog(QWidget *parent = nullptr);
    // Shows the dialog modally over parent.
    static void showDialog(QWidget *parent);
};

} // namespace dk::shell
