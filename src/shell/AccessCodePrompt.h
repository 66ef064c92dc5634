#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dk::shell {

// The access-code prompt: one masked entry box, OK and Cancel. OK with a
// code that does not match beeps, selects the typed text and stays open, for
// as many attempts as the user makes; each wrong code makes the user wait
// longer before the next is checked (see AccessCodeWait).
class AccessCodePrompt : public QDialog {
    Q_OBJECT
public:
    // Shows the prompt modally; true when the user typed the code whose
    // stored hash is expectedHash and pressed OK, false when the prompt was
    // cancelled or closed. An empty hash (a code that could not be read)
    // accepts nothing.
    static bool start(const QString &expectedHash, QWidget *parent = nullptr);

    explicit AccessCodePrompt(const QString &expectedHash, QWidget *parent = nullptr);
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

    QString m_expected;
    bool m_answer = false;
};

} // namespace dk::shell
