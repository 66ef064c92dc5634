#include "JobPicker.h"
#include "HelpOf.h"
#include "AcceleratorSettle.h"
#include "ClickSwallower.h"
#include "FocusReturn.h"

#include "database/JobNumbers.h"
#include "database/Messages.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace dk::viewkit {

JobPicker::JobPicker(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cboJob2"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    // A job chosen in the list, with the mouse, the arrow keys or the wheel,
    // is the user's choice: keys typed before it are dropped. While the box
    // holds the job shown, the choice is refused as a typed number is.
    connect(this, &QComboBox::activated, this, [this] {
        if (refusedWhileHeld())
            return;
        m_typing = false;
        m_shown = currentText();
        emit jobChosen();
    });
    // Any edit of the text by the user is typing, whether by keys or with the
    // mouse (Paste, Cut, Undo or Delete of the box's context menu): Post and
    // Print accept it first. Text the code puts in (setEditText) is no edit.
    connect(lineEdit(), &QLineEdit::textEdited, this, &JobPicker::edited);
    // An accelerator of a button a click gives the focus to settles the box
    // first, and does nothing when the number is not on file.
    settleOnAccelerators(this, [this] { return settle(); });
}

void JobPicker::edited()
{
    m_typing = true;
    refusedWhileHeld();
}

bool JobPicker::refusedWhileHeld()
{
    if (!m_holds || !m_holds())
        return false;
    QApplication::beep();
    putBackShownJob();
    selectAllText();
    return true;
}

void JobPicker::setJobs(const QStringList &jobs)
{
    // Refilling the list empties the line edit: what it held goes back as it
    // was, with its cursor and selection, so that a number being typed goes
    // on where the user left it.
    QLineEdit *edit = lineEdit();
    const QString text = m_typing ? edit->text() : m_shown;
    const int cursor = edit->cursorPosition();
    const int selected = edit->selectionLength();
    const int selectionStart = edit->selectionStart();
    const QSignalBlocker block(this);
    clear();
    addItems(jobs);
    setCurrentIndex(findText(m_shown, Qt::MatchFixedString));
    setEditText(text);
    if (selected == 0)
        edit->setCursorPosition(cursor);
    else if (cursor == selectionStart) // selected leftwards (Shift+Home): the cursor stays at its start
        edit->setSelection(selectionStart + selected, -selected);
    else
        edit->setSelection(selectionStart, selected);
}

void JobPicker::putJob(const QString &job)
{
    // Keys typed before it are dropped: the box, the figures and whatever
    // the view does next (a post, a print) are all on this job.
    const bool changed = job != m_shown;
    if (!changed && !m_typing)
        return; // the box shows it already, as the user left it
    m_typing = false;
    m_shown = job;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(findText(job, Qt::MatchFixedString));
        setEditText(job);
    }
    if (changed)
        emit jobChosen();
}

void JobPicker::selectAllText()
{
    // A box the focus has left (a click elsewhere settled it) shows no
    // selection: the next keys go where the focus is, and it must look so.
    selectWhileFocused(lineEdit());
}

bool JobPicker::settle()
{
    return !m_typing || accept();
}

bool JobPicker::accept()
{
    if (m_accepting)
        return false;
    const QString text = currentText();
    const std::optional<QString> typed = typedJobNumber(text);
    const QString padText = typed.value_or(text);
    if (typed && isListed(padText)) {
        m_typing = false;
        {
            const QSignalBlocker block(this);
            setCurrentIndex(findText(padText, Qt::MatchFixedString));
            setEditText(padText);
        }
        m_shown = padText;
        selectAllText();
        emit jobChosen();
        return true;
    }
    // Not a job of the list: the box goes back to the job the view shows, so
    // that the number in it and the figures below belong to the same job.
    m_accepting = true;
    QApplication::beep();
    putBackShownJob();
    if (!text.trimmed().isEmpty()) {
        if (m_notOnFile)
            m_notOnFile(padText.trimmed());
        else
            prompter().message(QStringLiteral("Job %1 is not on file.").arg(padText.trimmed()), programTitle(), helpOf(this),
                               Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
    }
    selectAllText();
    m_accepting = false;
    return false;
}

void JobPicker::putBackShownJob()
{
    const QSignalBlocker block(this);
    setCurrentIndex(findText(m_shown, Qt::MatchFixedString));
    setEditText(m_shown);
    m_typing = false;
}

// The keys come to the box itself: its line edit is only what it shows.
void JobPicker::keyPressEvent(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        m_typing = true;
    QComboBox::keyPressEvent(key);
}

void JobPicker::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Leaving the box settles what was typed. The box is not left when its
    // own list or another window (the client lookup, say) takes the focus.
    const QWidget *now = QApplication::focusWidget();
    const bool toTheList = now && (now == view() || view()->isAncestorOf(now));
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason || toTheList)
        return;
    if (settle() || event->reason() != Qt::MouseFocusReason)
        return;
    // The click that left a number not on file in the box does nothing
    // more: no button pressed, no row chosen, no view switched. The focus
    // comes back into the box, the job it shows selected, for the keys
    // typed next.
    new ClickSwallower;
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !isEnabled())
            return;
        setFocus(Qt::OtherFocusReason);
        lineEdit()->selectAll();
    });
}

} // namespace dk::viewkit
