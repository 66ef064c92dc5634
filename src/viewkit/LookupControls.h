#pragma once

#include <QObject>
#include <functional>

class QComboBox;
class QKeyEvent;
class QTableView;

namespace dk::viewkit {

// The type-ahead of the lookup dialogs, for one typed character in an
// editable combo box: a fully selected text is cleared first; the text in
// front of the selection (or the whole text) plus the character is looked up
// among the items from the first, without regard to case. Found: that item is
// chosen and the part after the typed text selected; the key is consumed
// (true). Not found: the key is left to the box (false), which puts it over
// the selected part (what was filled in), or after the whole text when
// nothing is selected, so that the box holds exactly what was typed.
bool completeLookupText(QComboBox *combo, QChar typed);

// Installs that type-ahead on a combo box's character keys; after every
// handled key (whether it completed or went into the box) `after` runs.
// Other keys are left alone.
class LookupTypeAhead : public QObject {
public:
    LookupTypeAhead(QComboBox *combo, std::function<void()> after);
    bool eventFilter(QObject *watched, QEvent *e) override;
    // A switched-off type-ahead leaves every key to the box.
    void setEnabled(bool on) { m_enabled = on; }

private:
    QComboBox *m_combo;
    std::function<void()> m_after;
    bool m_enabled = true;
};

// The editable, unsorted combo box the lookups use: items keep the order they
// are added, Enter adds nothing, and no completer of its own.
void prepareLookupCombo(QComboBox *combo);
// The read-only grid of the lookups: whole rows, one at a time.
void prepareLookupGrid(QTableView *grid);

} // namespace dk::viewkit
