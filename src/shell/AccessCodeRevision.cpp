/*
 * Runs the modal dialog that changes the master and secondary access codes. The constructor builds
 * two identical rows of three masked boxes, each wired to updateOk, so OK is enabled only while
 * some row has all three boxes filled. ok walks both rows in order, checking each complete row's
 * original code against a fresh read of its stored hash and its new code against the retype. It
 * collects the new codes with the hashes it checked, and only when every complete row passes are
 * they handed to savePasswords in one call.
 */
#include "AccessCodeRevision.h"

#include "shop/shell/AccessCodeHash.h"
#include "AccessCodes.h"

#include "database/Messages.h"
#include "viewkit/WidgetUtils.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::shell {

namespace {

QString normalised(const QLineEdit *box)
{
    // New and retyped codes are compared and saved in this form, so " abc" and "ABC" count as the
    // same code; the original code is checked as typed.
    return box->text().trimmed().toUpper();
}

void warn(const QString &text, viewkit::HelpedDialog *about)
{
    prompter().message(text, programTitle(), about->helpPlace(), Prompter::Icon::Warning, Prompter::Buttons::Ok, about);
}

} // namespace

AccessCodeRevision::AccessCodeRevision(QWidget *parent) : HelpedDialog(HelpPlace::topic(23), parent)
{
    setObjectName(QStringLiteral("frmPasswords"));
    setWindowTitle(QStringLiteral("Access Code Revision"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    const QString captions[2] = {QStringLiteral("Master Code"), QStringLiteral("Secondary Code")};
    const QString labels[2][3] = {
        {QStringLiteral("O&riginal Code:"), QStringLiteral("&New Code:"), QStringLiteral("R&etype New Code:")},
        {QStringLiteral("Ori&ginal Code:"), QStringLiteral("Ne&w Code:"), QStringLiteral("Rety&pe New Code:")},
    };
    auto *rows = new QHBoxLayout;
    for (int r = 0; r < 2; ++r) {
        auto *frame = new QGroupBox(captions[r], this);
        auto *form = new QFormLayout(frame);
        // Pointers to the array slots let the one inner loop fill txtOrig, txtNew and txtRetype
        // for row r.
        std::array<QLineEdit **, 3> boxes = {&txtOrig[r], &txtNew[r], &txtRetype[r]};
        const char *names[3] = {"txtOrig", "txtNew", "txtRetype"};
        for (int b = 0; b < 3; ++b) {
            auto *edit = new QLineEdit(frame);
            // Names run from txtOrig0 to txtRetype1, the digit being the row.
            edit->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(names[b])).arg(r));
            edit->setEchoMode(QLineEdit::Password);
            edit->installEventFilter(this);
            connect(edit, &QLineEdit::textChanged, this, &AccessCodeRevision::updateOk);
            auto *label = new QLabel(labels[r][b], frame);
            label->setBuddy(edit);
            form->addRow(label, edit);
            *boxes[b] = edit;
        }
        rows->addWidget(frame);
    }

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &AccessCodeRevision::ok);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);
}

void AccessCodeRevision::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    centerWindow(this);
}

bool AccessCodeRevision::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::FocusIn)
        selectAll(qobject_cast<QWidget *>(watched));
    return QDialog::eventFilter(watched, e);
}

bool AccessCodeRevision::rowComplete(int row) const
{
    // Raw text is tested, so a box holding only spaces counts as filled; ok later refuses such a
    // new code as blank.
    return !txtOrig[row]->text().isEmpty() && !txtNew[row]->text().isEmpty() && !txtRetype[row]->text().isEmpty();
}

void AccessCodeRevision::updateOk()
{
    btnOK->setEnabled(rowComplete(0) || rowComplete(1));
}

void AccessCodeRevision::ok()
{
    QList<QPair<int, QString>> changes;
    QStringList checked;
    for (int r = 0; r < 2; ++r) {
        if (!rowComplete(r))
            continue;
        // The code as the file holds it now, which another station may have
        // changed since this one started; one that cannot be read (told by
        // the read) changes nothing.
        const QString stored = getPassword(r + 1);
        // getPassword has already shown why the read failed; the dialog stays open with its boxes
        // as typed.
        if (stored.isEmpty())
            return;
        if (!accessCodeMatches(stored, txtOrig[r]->text())) {
            warn(QStringLiteral("Incorrect Password"), this);
            // Clearing fires textChanged, so OK turns off again unless the other row is still
            // complete; nothing is saved, not even a row that already passed.
            txtOrig[r]->clear();
            txtNew[r]->clear();
            txtRetype[r]->clear();
            txtOrig[r]->setFocus();
            return;
        }
        // The retype is compared before the blank test, so a mismatch is reported first and only
        // matching all-space codes reach the blank message.
        if (normalised(txtRetype[r]) != normalised(txtNew[r])) {
            warn(QStringLiteral("New Password Don't Match"), this);
            txtRetype[r]->setFocus();
            txtRetype[r]->selectAll();
            return;
        }
        if (normalised(txtNew[r]).isEmpty()) {
            warn(QStringLiteral("New Password Can't Be Blank"), this);
            txtNew[r]->setFocus();
            txtNew[r]->selectAll();
            return;
        }
        // Row 0 saves id 1 and row 1 saves id 2; checked gets each stored hash in the same order,
        // so the save is refused if another station changed either code after this read.
        changes << qMakePair(r + 1, normalised(txtNew[r]));
        checked << stored;
    }
    // On a refusal or an error, savePasswords has shown the message and the dialog stays open for
    // another try.
    if (!savePasswords(changes, nullptr, checked))
        return;
    prompter().message(QStringLiteral("Passwords Successfully Saved"), programTitle(), helpPlace(), Prompter::Icon::Information,
                       Prompter::Buttons::Ok, this);
    accept();
}

void AccessCodeRevision::showDialog(QWidget *parent)
{
    AccessCodeRevision dlg(parent);
    dlg.exec();
}

} // namespace dk::shell
