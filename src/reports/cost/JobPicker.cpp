/*
 * An editable combo box of job numbers that turns typed text into a chosen job. Keystrokes in its
 * line edit set m_typing. accept runs on Enter, or on losing focus when acceptOnLeave is set; it
 * pads a numeric entry through typedJobNumber and selects the matching list entry. It emits
 * jobChosen only when that number is in the list, and otherwise beeps. setJobs and putJob change
 * the box under a signal blocker, so refilling the list does not look like a choice. The second
 * namespace block sends the client lookup to an installable function and falls back to the
 * standard customer lookup dialog.
 */
#include "JobPicker.h"

#include "database/JobNumbers.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace dk::cost {

JobPicker::JobPicker(bool acceptOnLeave, QWidget *parent) : QComboBox(parent), m_acceptOnLeave(acceptOnLeave)
{
    setObjectName(QStringLiteral("cboJob2"));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // With no insertion and no completer, typed text is matched only by accept, not by Qt's own
    // completion.
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    lineEdit()->installEventFilter(this);
    // A pick from the list while typed keys are pending emits nothing; accept decides instead.
    connect(this, &QComboBox::activated, this, [this] {
        if (!m_typing)
            emit jobChosen();
    });
}

void JobPicker::setJobs(const QStringList &jobs)
{
    const QString text = currentText();
    // Blocked so that the refill emits no index or text changes; index -1 and then the saved text
    // put back exactly what the user had in the box.
    const QSignalBlocker block(this);
    clear();
    addItems(jobs);
    setCurrentIndex(-1);
    setEditText(text);
}

void JobPicker::putJob(const QString &job)
{
    // Compared before the change, so putting in the job that is already shown emits nothing.
    const bool changed = job != currentText();
    {
        const QSignalBlocker block(this);
        // MatchFixedString matches without regard to case; -1 when the job is not in the list,
        // which leaves only the text.
        const int i = findText(job, Qt::MatchFixedString);
        setCurrentIndex(i);
        setEditText(job);
    }
    if (changed && !m_typing)
        emit jobChosen();
}

void JobPicker::selectAllText()
{
    lineEdit()->selectAll();
}

void JobPicker::accept(bool byEnter)
{
    const QString text = currentText();
    // An empty Enter is refused with a beep; an empty focus-out falls through and beeps below
    // because it is not numeric.
    if (byEnter && text.trimmed().isEmpty()) {
        QApplication::beep();
        return;
    }
    // Non-numeric text yields no value, so padText stays equal to the text as typed.
    const std::optional<QString> typed = typedJobNumber(text);
    const bool numeric = typed.has_value();
    const QString padText = typed.value_or(text);
    if (numeric) {
        m_typing = true;
        if (padText != text) {
            const QSignalBlocker block(this);
            setEditText(padText);
        }
        m_typing = false;
        if (isListed(padText)) {
            const QSignalBlocker block(this);
            setCurrentIndex(findText(padText, Qt::MatchFixedString));
        }
    } else if (!byEnter) {
        m_typing = false;
    }
    // Only a numeric entry that is in the list emits; every other case beeps and selects the text
    // for retyping.
    if (numeric && isListed(padText)) {
        selectAllText();
        emit jobChosen();
        return;
    }
    QApplication::beep();
    selectAllText();
}

bool JobPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                accept(true);
                return true;
            }
            // Any key that produces text, and Backspace and Delete, mark the text as typed; arrows
            // and other keys do not.
            if (!key->text().isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
                m_typing = true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void JobPicker::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // Leaving the box accepts what it holds; not when its own list takes the focus.
    if (m_acceptOnLeave && event->reason() != Qt::PopupFocusReason && (m_typing || !isListed(currentText())))
        accept(false);
}

} // namespace dk::cost

#include "viewkit/ClientLookupDialog.h"

namespace dk::cost {

namespace {
JobByClientLookup &jobByClient()
{
    // A function-local static, created on first use and shared by installJobByClientLookup and
    // lookUpJobByClient.
    static JobByClientLookup lookup;
    return lookup;
}
} // namespace

void installJobByClientLookup(JobByClientLookup lookup)
{
    jobByClient() = std::move(lookup);
}

QString lookUpJobByClient(QWidget *parent)
{
    // When no lookup has been installed, the standard customer lookup dialog is used.
    if (jobByClient())
        return jobByClient()(parent);
    return viewkit::frmCustLookup::Start(parent);
}

} // namespace dk::cost
