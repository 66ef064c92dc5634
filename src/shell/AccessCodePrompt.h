#pragma once

#include "viewkit/HelpedDialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dk::shell {

// The access-code prompt: one masked entry box, OK and Cancel. OK checks the
// typed code against the code as it is stored at that moment (read then,
// never before). A code that does not match beeps, selects the typed text
// and stays open, for as many attempts as the user makes; each wrong code
// makes the user wait longer before the next is checked (see
// AccessCodeWait). A stored code that cannot be read accepts nothing.
class AccessCodePrompt : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    // Reads the stored hash of the code asked for; "" when it cannot be
    // read (the reader has told why).
    using StoredCode = std::function<QString()>;

    // Shows the prompt modally; true when the user typed the code whose
    // hash storedCode gives when OK is pressed, false when the prompt was
    // cancelled or closed.
    static bool start(const StoredCode &storedCode, QWidget *parent = nullptr);

    explicit AccessCodePrompt(StoredCode storedCode, QWidget *parent = nullptr);
    bool answer() const { return m_answer; }

    QLineEdit *txtPassword = nullptr;
    QLabel *lblWrong = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void ok();
    void showRefusal(const QString &text);

    StoredCode m_storedCode;
    bool m_answer = false;
};

} // namespace dk::shell
