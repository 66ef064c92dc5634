#include "LookupControls.h"

#include "viewkit/WidgetUtils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace dk::viewkit {

LookupTypeAhead::LookupTypeAhead(QComboBox *combo, std::function<void()> after)
    : QObject(combo), m_combo(combo), m_after(std::move(after))
{
    combo->installEventFilter(this); // the keys come to the box, which hands them on to its line edit
}

bool LookupTypeAhead::showsCompletion() const
{
    const QLineEdit *edit = m_combo->lineEdit();
    if (m_completed.isEmpty() || edit->text() != m_completed)
        return false;
    if (m_keys.size() == m_completed.size())
        return !edit->hasSelectedText() && edit->cursorPosition() == m_completed.size();
    return edit->selectionStart() == m_keys.size() && edit->selectedText() == m_completed.mid(m_keys.size());
}

bool LookupTypeAhead::complete(QChar typed)
{
    QLineEdit *edit = m_combo->lineEdit();
    const bool completion = showsCompletion();
    if (edit->hasSelectedText() && edit->selectedText() == edit->text())
        edit->clear();
    const QString base = completion ? m_keys : edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
    m_keys = base + typed;
    if (completeComboText(m_combo, m_keys)) {
        m_completed = edit->text();
        return true;
    }
    m_completed.clear();
    // The character goes in as the box takes any key: after the keys typed
    // in front of the completed rest, in their own case; over a part the
    // user selected; with nothing selected, after the text it continues.
    if (completion)
        edit->setText(base);
    else if (!edit->hasSelectedText())
        edit->setCursorPosition(int(base.size()));
    return false;
}

bool LookupTypeAhead::eventFilter(QObject *watched, QEvent *e)
{
    if (!m_enabled || e->type() != QEvent::KeyPress || !m_combo->lineEdit())
        return false;
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = k->text();
    if (t.size() != 1 || t[0].unicode() < 32 || t[0].unicode() == 127)
        return false;
    if (!complete(t[0]))
        static_cast<QObject *>(m_combo->lineEdit())->event(e); // the character goes in at the caret
    if (m_after)
        m_after();
    return true;
}

void prepareLookupCombo(QComboBox *combo)
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setDuplicatesEnabled(true);
    if (combo->lineEdit())
        combo->lineEdit()->setCompleter(nullptr);
}

void prepareLookupGrid(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->hide();
}

} // namespace dk::viewkit
