#pragma once

#include "viewkit/HelpedDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace dk::shell {

// The System Settings dialog: screen, run-mode, refresh and default-markup
// settings. "Close" (and Esc) stores every setting shown; the window's close
// box stores nothing.
class SettingsDialog : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);

    QCheckBox *chkMaximize = nullptr;
    QCheckBox *chkCenter = nullptr;
    QCheckBox *chkSave = nullptr;
    QCheckBox *chkMode = nullptr;
    QLabel *lblRefresh2 = nullptr;
    QLabel *lblRefresh = nullptr;
    QSlider *sldRefresh = nullptr;
    QLineEdit *txtMarkup = nullptr;
    QPushButton *btnAction = nullptr;

    // Shows the dialog modally.
    static void showModal();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void modeClicked();
    void refreshMoved(int minutes);
    void markupLostFocus();
    void closeAndStore();
    void tellOfDosFolder();
};

} // namespace dk::shell
