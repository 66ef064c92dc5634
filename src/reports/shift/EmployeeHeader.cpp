/*
 * Builds the employee picker for a shift screen's header grid row: an editable id list and the
 * picked employee's name beside it. The signal picked is emitted when the user activates an entry,
 * presses Enter, or types a character that type-ahead accepts. While fill reloads the list,
 * m_filling suppresses the activation path.
 */
#include "EmployeeHeader.h"
#include "ShiftStore.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Row.h"
#include "viewkit/FillCombo.h"
#include "viewkit/ListCombo.h"
#include "viewkit/WidgetUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace dk::shift {

EmployeeHeader::EmployeeHeader(QWidget *parent, QGridLayout *layout, int row) : QObject(parent)
{
    m_picker = viewkit::listCombo(QStringLiteral("cboEmplID"), parent);
    m_picker->setMinimumWidth(80);
    m_picker->setMaximumWidth(110);
    // The filter goes on the line edit because that is where an editable combo's key presses
    // arrive.
    m_picker->lineEdit()->installEventFilter(this);
    auto *caption = new QLabel(QStringLiteral("&Empl ID:"), parent);
    caption->setBuddy(m_picker);
    m_name = new QLabel(parent);
    m_name->setObjectName(QStringLiteral("lblName"));
    m_name->setMinimumWidth(120);
    layout->addWidget(caption, row, 0);
    layout->addWidget(m_picker, row, 1);
    layout->addWidget(m_name, row, 2, 1, 2);
    connect(m_picker, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!m_filling)
            emit picked();
    });
}

QString EmployeeHeader::emplId() const
{
    return m_picker->currentText().trimmed();
}

QString EmployeeHeader::fill(db::Database &db)
{
    // m_filling is cleared after the try/catch, so a database error during filling cannot leave
    // activation muted.
    m_filling = true;
    QString error;
    try {
        error = viewkit::FillCombo(m_picker, employeeIds(db), QStringLiteral("EMPLID"), QString(), true);
    } catch (const db::DbError &e) {
        error = e.text();
    }
    m_filling = false;
    return error;
}

void EmployeeHeader::showName(db::Database &db)
{
    const auto row = employeeCard(db, emplId());
    m_name->setText(row ? row->text(QStringLiteral("NAME")) : QString());
}

bool EmployeeHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl and Alt combinations are passed on unhandled, which leaves shortcuts and mnemonics
    // working.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // Enter emits picked and is consumed, so it re-announces the current text even when it has not
    // changed.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        emit picked();
        return true;
    }
    const QString text = key->text();
    // Only a single printable ASCII character, codes 32 to 127, goes to type-ahead; anything else
    // gets the combo's default handling.
    if (text.size() != 1 || text.at(0).unicode() < 32 || text.at(0).unicode() > 127)
        return false;
    // Type-ahead: a character that continues an id picks it; one that does
    // not is swallowed and the text stays as it was.
    if (ComboAutoComplete(m_picker, text.at(0).unicode()) == 0) {
        emit picked();
        return true;
    }
    return false;
}

} // namespace dk::shift
