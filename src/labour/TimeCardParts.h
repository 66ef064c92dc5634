#pragma once

#include <QString>

class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces the time card's panels are built of.
namespace dk::labour::timecard {

// A bold caption, right-aligned, for the box it names.
QLabel *caption(const QString &text, QWidget *buddy);
// A label that shows what a box's code stands for (or a figure).
QLabel *valueLabel(const QString &name);
// A code picker of the given width.
QComboBox *picker(const QString &name, int width);
// A masked "hh:mm" box.
QLineEdit *timeBox(const QString &name);
// A panel and the grid its boxes go in.
QFrame *panel(const QString &name, QGridLayout **grid);
// A box at row and column col + 1 of a panel's grid, its caption to the left.
void addCaptioned(QGridLayout *g, const QString &captionText, QWidget *box, int row, int col);
// An entry panel's first row: the code picker with its caption, and the
// label that says what the code stands for (or, in red, what is wrong with
// it), on as many lines as it needs.
void codeRow(QGridLayout *g, const QString &captionText, QComboBox *picker, QLabel *label, int labelSpan);
// An entry panel's Save and Cancel, named btn<prefix>0 and btn<prefix>1, at
// the right of the row returned, and before them the label lbl<prefix>For
// that says whom and what job the booking goes to.
QHBoxLayout *saveAndCancel(const QString &prefix, QPushButton *&save, QPushButton *&cancel, QLabel *&bookedFor);

} // namespace dk::labour::timecard
