#pragma once

#include <QString>

class QObject;
class QWidget;

namespace dk::shell {

// Gives every control of a form the form's help topic, so that F1 on any of
// them opens that topic. The form itself keeps its own.
void SetHelpContext(QWidget *form, int helpId);
// The help topic of a control: its own, or the nearest one of its parents; 0 when none.
int helpContextOf(const QWidget *control);

// The help file beside the program; "" until start-up has named it.
QString helpFile();
// Opens the help file at its contents (topic 0) or at a topic. Without a help
// file says "Help Not Available at this time." with the support sentence.
void showHelp(int topic = 0, QWidget *parent = nullptr);

// Makes F1 open the help topic of the control that has the focus, in every
// window of the program. Installed once, by the main window.
void installHelpKey();

} // namespace dk::shell
