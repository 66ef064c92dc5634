#pragma once

#include "HelpedDialog.h"
#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace dk::viewkit {

// Asks whether a report covers the item chosen on the calling screen or all
// items. OK (Enter) and the window's close box answer with the option chosen;
// Cancel (Esc) answers -1.
class PrintScopeDialog : public HelpedDialog {
    Q_OBJECT
public:
    enum Scope { Cancelled = -1, SelectedItem = 0, AllItems = 1 };

    // Empty arguments keep the dialog's own texts: caption "Select", options
    // "Selected Item" and "All Items", no brackets, instructions "Print for:".
    // Returns 0 (the selected item), 1 (all items) or -1 (cancelled).
    static int start(const QString &vsCaption, const QString &vsVariable, const QString &vsVariables,
                     const QString &vsSelected, const QString &vsInstructions, QWidget *parent = nullptr);

    PrintScopeDialog(const QString &vsCaption, const QString &vsVariable, const QString &vsVariables,
              const QString &vsSelected, const QString &vsInstructions, QWidget *parent = nullptr);
    int scope() const { return m_scope; }

    QLabel *lblInstructions = nullptr;
    std::array<QRadioButton *, 2> optSel{};
    std::array<QPushButton *, 2> btnAction{};

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void cancel();

    int m_scope = SelectedItem;
};

} // namespace dk::viewkit
