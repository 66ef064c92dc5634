#pragma once

#include "viewkit/HelpedDialog.h"

class QLabel;
class QPushButton;

namespace dk::shell {

// The About box: picture, version, company and notices, and a button that
// starts the system information program. Modeless, above the main window;
// opening it again while it is open brings the same box forward.
class AboutBox : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget *owner = nullptr);

    // Opens the box (or brings the open one forward) over the owner.
    static AboutBox *open(QWidget *owner);
    static AboutBox *current();

    void startSysInfo();
    QPushButton *sysInfoButton() const { return m_sysInfo; }
    QPushButton *okButton() const { return m_ok; }
    QString sysInfoPath() const { return m_sysInfoPath; }

private:
    QPushButton *m_ok = nullptr;
    QPushButton *m_sysInfo = nullptr;
    QString m_sysInfoPath;
};

} // namespace dk::shell
