#pragma once

#include <QObject>
#include <functional>

class QComboBox;
class QKeyEvent;
class QTableView;

namespace dk::viewkit {

// The type-ahead of the lookup dialogs on a combo box's character keys. For
// each typed character: a fully selected text is cleared first; the keys
// typed in front of the selection (or the whole text) plus the character
// are looked up among the items from the first, without regard to case.
// Found: that item is chosen, the part after the keys selected, and the key
// is used up. Not found: the box holds exactly the keys typed, in the case
// they were typed in (not the case of the entry they had completed), the
// cursor at their end; with nothing selected the character goes after the
// text it continues. After every handled key `after` runs; other keys are
// left alone.
class LookupTypeAhead : public QObject {
public:
    LookupTypeAhead(QComboBox *combo, std::function<void()> after);
    bool eventFilter(QObject *watched, QEvent *e) override;
    // A switched-off type-ahead leaves every key to the box.
    void setEnabled(bool on) { m_enabled = on; }

private:
    // One typed character; true when it completed an entry (the key used up).
    bool complete(QChar typed);
    // The box still shows the entry the last keys completed, its filled-in
    // part selected (or nothing filled in, the cursor at the end).
    bool showsCompletion() const;

    QComboBox *m_combo;
    std::function<void()> m_after;
    bool m_enabled = true;
    QString m_keys;      // the keys that completed the entry shown, as typed
    QString m_completed; // the entry they completed
};

// The editable, unsorted combo box the lookups use: items keep the order they
// are added, Enter adds nothing, and no completer of its own.
void prepareLookupCombo(QComboBox *combo);
// The read-only grid of the lookups: whole rows, one at a time.
void prepareLookupGrid(QTableView *grid);

} // namespace dk::viewkit
