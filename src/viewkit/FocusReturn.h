#pragma once

#include <Qt>

class QEvent;
class QLineEdit;
class QWidget;

// How a box takes the focus: entered, or given back. A box entered (by Tab,
// a key, a click, a view coming to the front) shows its whole text selected,
// so that the first key starts a new entry. A box the focus is given back
// to (its window active again once a dialog has gone, a pop-up closed, a
// leave or an act the user was refused) shows what the user left in it,
// the caret where it was and nothing selected: the keys typed next go on
// where they went before, and never replace a text the user filled in.
namespace dk::viewkit {

// The reason the focus is given back with: the one a box gets when its
// window is active again after a dialog.
inline constexpr Qt::FocusReason kFocusGivenBack = Qt::ActiveWindowFocusReason;

// Whether a focus-in event enters its box (false when it gives the focus back).
bool entersBox(const QEvent *focusIn);

// For a focus-in event of the box: when it enters the box, selects the
// box's whole text once the event that moved the focus has run (a mouse
// press places the caret first). A box that has lost the focus by then is
// left unselected, so that no box draws itself focused without the focus.
void selectOnEntry(QLineEdit *box, const QEvent *focusIn);

// Selects the box's whole text, for the next keys to replace, while the
// box has the focus; a box without the focus shows no selection.
void selectWhileFocused(QLineEdit *box);

// Gives the focus back to the box the user was in, as it was left.
void giveFocusBack(QWidget *box);

} // namespace dk::viewkit
