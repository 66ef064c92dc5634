/*
 * Runs the modal access-code prompt. start builds the dialog, runs it modally and reports whether
 * OK accepted a matching code. The constructor lays out the masked entry, a hidden refusal line
 * and the buttons. ok first consults the run-wide wait in accessCodes(), then reads the stored
 * hash through the StoredCode callback and compares it; it either accepts, or records a wrong code
 * and shows the refusal. showEvent and eventFilter keep the entry focused and its text selected,
 * so each new attempt overwrites the last.
 */
#include "AccessCodePrompt.h"

#include "shop/shell/AccessCodeHash.h"
#include "AccessCodes.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "viewkit/WidgetUtils.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace dk::shell {

bool AccessCodePrompt::start(const StoredCode &storedCode, QWidget *parent)
{
    // The dialog lives on the stack and answer is read after exec returns; it stays false unless
    // ok reached accept.
    AccessCodePrompt dlg(storedCode, parent);
    dlg.exec();
    return dlg.answer();
}

AccessCodePrompt::AccessCodePrompt(StoredCode storedCode, QWidget *parent)
    : HelpedDialog(HelpPlace::topic(28), parent), m_storedCode(std::move(storedCode))
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("A C C E S S   C O D E"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *label = new QLabel(QStringLiteral("Access code required for this feature:"), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setToolTip(QStringLiteral("Access Code"));
    txtPassword->installEventFilter(this);
    label->setBuddy(txtPassword);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnOK->setDefault(true);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &AccessCodePrompt::ok);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Shown after a wrong code, for machines without sound.
    lblWrong = new QLabel(QStringLiteral("That access code is not right."), this);
    lblWrong->setObjectName(QStringLiteral("lblWrong"));
    lblWrong->setStyleSheet(QStringLiteral("color: rgb(176, 0, 0);"));
    // The label is kept at least as wide as the longest wait text, so switching between refusals
    // never widens the fixed-size dialog.
    lblWrong->setMinimumWidth(lblWrong->fontMetrics().horizontalAdvance(QStringLiteral("Wait 30 seconds before trying again.")));
    QSizePolicy keepRoom = lblWrong->sizePolicy();
    // Keeping the hidden label's room means the fixed size set below already includes its row, so
    // showing it later does not move the buttons.
    keepRoom.setRetainSizeWhenHidden(true);
    lblWrong->setSizePolicy(keepRoom);
    lblWrong->hide();

    auto *entry = new QVBoxLayout;
    entry->addWidget(label);
    entry->addWidget(txtPassword);
    entry->addWidget(lblWrong);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(entry, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The laid-out size, grown to at least 300 by 120 pixels when smaller.
    setFixedSize(sizeHint().expandedTo(QSize(300, 120)));
}

void AccessCodePrompt::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centerWindow(this);
    // Focus goes to the entry after centring so typing can start at once.
    txtPassword->setFocus();
}

bool AccessCodePrompt::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == txtPassword && e->type() == QEvent::FocusIn)
        txtPassword->selectAll();
    return QDialog::eventFilter(watched, e);
}

void AccessCodePrompt::ok()
{
    // Codes cannot be tried one after another without pause: after a wrong
    // one the next is not even checked until the pause is over.
    AccessCodeWait &wait = accessCodes().wait;
    const qint64 now = clock().steadyMilliseconds();
    // The wait is checked before the code is read or compared, so a try during the pause neither
    // reads the store nor counts as another wrong code; for example, 1500 ms left rounds up to
    // "Wait 2 seconds".
    if (const int seconds = wait.secondsLeft(now); seconds > 0) {
        showRefusal(seconds == 1 ? QStringLiteral("Wait a second before trying again.")
                                 : QStringLiteral("Wait %1 seconds before trying again.").arg(seconds));
        return;
    }
    // The code as every station shares it now: another station may have
    // changed it since this one started.
    const QString stored = m_storedCode ? m_storedCode() : QString();
    // An unreadable code refuses without calling wrongCode, so a read failure never lengthens the
    // pause.
    if (stored.isEmpty()) {
        showRefusal(QStringLiteral("The access code could not be read."));
        return;
    }
    if (accessCodeMatches(stored, txtPassword->text())) {
        // Clears the wrong count and the pause for every later prompt of the run.
        wait.rightCode();
        m_answer = true;
        accept();
        return;
    }
    // now is the reading taken before the wait check, so the new pause runs from this attempt.
    wait.wrongCode(now);
    showRefusal(QStringLiteral("That access code is not right."));
}

void AccessCodePrompt::showRefusal(const QString &text)
{
    QApplication::beep();
    lblWrong->setText(text);
    lblWrong->show();
    txtPassword->setFocus();
    txtPassword->selectAll();
}

} // namespace dk::shell
