#include "LookupControls.h"

#include "viewkit/WidgetUtils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace dk::viewkit {

bool completeLookupText(QComboBox *combo, QChar typed)
{
    QLineEdit *edit = combo ? combo->lineEdit() : nullptr;
    if (!edit)
        return false;
    if (edit->hasSelectedText() && edit->selectedText() == edit->text())
        edit->clear();
    const QString base = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
    if (completeComboText(combo, base + typed))
        return true;
    // The character goes in as the box takes any key: over the selected part
    // (what was filled in), so that the box holds what was typed; with
    // nothing selected, after the text it continues.
    if (!edit->hasSelectedText())
        edit->setCursorPosition(int(base.size()));
    return false;
}

LookupTypeAhead::LookupTypeAhead(QComboBox *combo, std::function<void()> after)
    : QObject(combo), m_combo(combo), m_after(std::move(after))
{
    combo->installEventFilter(this); // the keys come to the box, which hands them on to its line edit
}

bool LookupTypeAhead::eventFilter(QObject *watched, QEvent *e)
{
    if (!m_enabled || e->type() != QEvent::KeyPress)
        return false;
    auto *k = static_cast<QKeyEvent *>(e);
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = k->text();
    if (t.size() != 1 || t[0].unicode() < 32 || t[0].unicode() == 127)
        return false;
    if (!completeLookupText(m_combo, t[0]) && m_combo->lineEdit())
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
