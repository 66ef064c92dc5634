#pragma once

#include "platform/prompter/HelpPlace.h"

#include <QString>

class QAbstractItemView;
class QComboBox;
class QWidget;

// Small helpers for widgets that every view uses: combo type-ahead, the
// folder browser, window placement, the busy cursor and sounds.
namespace dk {

// Type-ahead for a combo box's key press: completes the text to the first
// list item that begins with what was typed (without regard to case) and
// selects the completed part. Returns the key code to keep (0 swallows it).
int comboAutoComplete(QComboBox *combo, int keyCode);
// Completes an editable combo box's text to its first item that begins with
// prefix (without regard to case): the item is chosen, its text shown and the
// part after the prefix selected. False, with nothing changed, when no item
// begins so.
bool completeComboText(QComboBox *combo, const QString &prefix);
// Installs comboAutoComplete on a combo box's key presses.
void installComboTypeAhead(QComboBox *combo);

// Asks for a folder through the prompter. Without allowEmpty a folder must be
// chosen: a cancelled browser asks "This will terminate this application."
// with Retry and Cancel, and Cancel ends the program (programEnd()). F1 on
// either opens help.
QString browseForFolder(const QString &title, const HelpPlace &help, bool allowEmpty = false);

// Selects the whole text of an entry box (a line edit, an editable list box,
// a spin or date box), so that the next key typed starts a new entry.
void selectAll(QWidget *control);

// The help topic F1 opens on a window and every control in it (the nearest
// window or parent that has one is asked, kHelpContextProperty). The
// shell's help key reads it.
void setHelpTopic(QWidget *window, int topic);

// Centres a window over its parent's window (a child widget in its parent),
// or on the screen when it has none.
void centerWindow(QWidget *window);
void setTopMost(QWidget *window, bool on);

// Waits while the user interface stays responsive.
void waitSeconds(double seconds);

// Plays a wave sound from memory when the machine can; silent otherwise.
void playWave(const QByteArray &wave);
// Full-row select, grid lines, check boxes and hover tracking on a list view; styles are only added.
void setListViewExStyle(QAbstractItemView *view, bool fullRowSelect, bool gridLines, bool checkBoxes, bool trackSelect);

// The mouse pointer shows the hourglass for the life of the object.
class cHourGlass {
public:
    cHourGlass();
    ~cHourGlass();
    cHourGlass(const cHourGlass &) = delete;
    cHourGlass &operator=(const cHourGlass &) = delete;

private:
    bool m_on = false;
};

} // namespace dk
