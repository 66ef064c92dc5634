#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QWidget;

namespace dk {

// A duration as whole hours zero-padded to width, ":" and two-digit minutes.
// unit: 0 hours, 1 minutes, 2 days (any other unit gives zero). The total
// minutes are rounded first, so 59.5 minutes or more carry into the hour.
QString FormatHours(double value, int width, int unit = 0);

// Type-ahead for a combo box's key press: completes the text to the first
// list item that begins with what was typed (without regard to case) and
// selects the completed part. Returns the key code to keep (0 swallows it).
int ComboAutoComplete(QComboBox *combo, int keyCode);
// Completes an editable combo box's text to its first item that begins with
// prefix (without regard to case): the item is chosen, its text shown and the
// part after the prefix selected. False, with nothing changed, when no item
// begins so.
bool completeComboText(QComboBox *combo, const QString &prefix);
// Installs ComboAutoComplete on a combo box's key presses.
void installComboTypeAhead(QComboBox *combo);

// Asks for a folder through the prompter. Without allowEmpty a folder must be
// chosen: a cancelled browser asks "This will terminate this application."
// with Retry and Cancel, and Cancel ends the program (programEnd()).
QString BrowseForFolder(const QString &title, bool allowEmpty = false);

// Ends the program at once. Tests replace the handler.
void programEnd();
void setProgramEndHandler(std::function<void()> handler);

QString Quote(const QString &text);
void SelectAll(QWidget *control);
// Trims, cuts before the first NUL, trims again.
QString TrimNull(const QString &text);
// Centres a window in its parent, or on the screen when it has none.
void CenterWindow(QWidget *window);
void SetTopMost(QWidget *window, bool on);
void SleepSeconds(double seconds);
// Waits while the user interface stays responsive.
void WaitSeconds(double seconds);
// The system information program, or "" when there is none.
QString GetMsInfoPath();
// Resource data of the resource bundle ("DKRes"): empty when it is not loaded
// or holds no such resource.
QByteArray GetResourceData(int number, const QString &type);
bool loadResourceBundle(const QString &appDir);
void unloadResourceBundle();
// Plays a wave sound from memory when the machine can; silent otherwise.
void playWave(const QByteArray &wave);
// Full-row select, grid lines, check boxes and hover tracking on a list view; styles are only added.
void SetListViewExStyle(QAbstractItemView *view, bool fullRowSelect, bool gridLines, bool checkBoxes, bool trackSelect);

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
