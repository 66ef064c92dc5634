/*
 * An editable combo of employee ids. fill() loads the list with m_filling raised, so any
 * activation during the load emits no picked. A key filter on the box turns Enter and each
 * character taken by the type-ahead into picked.
 */
#include "EmployeePicker.h"

#include "WidgetUtils.h"

#include "platform/db/DbError.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace dk::viewkit {

EmployeePicker::EmployeePicker(QWidget *parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("cboEmplID"));
    setEditable(true);
    // With no insertion and no completer, typed text never joins the list, and only
    // comboAutoComplete completes it.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(20);
    // The keys come to the box itself (its line edit passes the focus on to it).
    installEventFilter(this);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_filling)
            emit picked();
    });
}

Outcome EmployeePicker::fill(db::Database &db)
{
    m_filling = true;
    Outcome outcome;
    try {
        const QStringList ids = employeeIds(db);
        clear();
        addItems(ids);
        // An empty list leaves nothing selected.
        setCurrentIndex(ids.isEmpty() ? -1 : 0);
    } catch (const db::DbError &e) {
        outcome = Outcome::failed(e);
    }
    // Reset after the catch as well, so a failed fill does not leave picked silenced.
    m_filling = false;
    return outcome;
}

QString EmployeePicker::emplId() const
{
    return currentText().trimmed();
}

std::optional<EmployeeCard> EmployeePicker::card(db::Database &db) const
{
    return employeeCard(db, emplId());
}

bool EmployeePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched != this)
        return QComboBox::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Key combinations with Ctrl or Alt go on to their shortcuts untouched.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        emit picked();
        return true;
    }
    const QString text = key->text();
    // A printable key is used up by the type-ahead, found or not.
    if (text.size() != 1 || comboAutoComplete(this, text.at(0).unicode()) != 0)
        return false;
    emit picked();
    return true;
}

} // namespace dk::viewkit
