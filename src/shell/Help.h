#pragma once

#include "viewkit/HelpOf.h"

#include <QString>

class QObject;
class QWidget;

namespace dk::shell {

// Gives every control of a form the form's help topic, so that F1 on any of
// them opens that topic. The form itself keeps its own.
void setHelpContext(QWidget *form, int helpId);
// The help topic of a control, and the view it belongs to: the shell marks
// each hosted view with its list-bar key (kHelpViewProperty), so that F1 can
// open the view's own page of the help (the report views share one topic
// number).
using viewkit::helpContextOf;
using viewkit::helpViewOf;

// The help book's contents page beside the program; "" until start-up has named it.
QString helpFile();
// Opens the help book in the help window at its contents (topic 0), at a
// topic, or at the page of the view of viewKey when the book has one.
// Without a help book says "Help Not Available at this time." with the
// support sentence.
// anchor: the place of the help a box names (kHelpAnchorProperty), which
// comes first when the book has it.
void showHelp(int topic = 0, QWidget *parent = nullptr, const QString &viewKey = QString(), const QString &anchor = QString());
// The place of the help the box of a control names, or "".
using viewkit::helpAnchorOf;

// Makes F1 open the help topic of the control that has the focus (and the
// page of its view), in every window of the program. Installed once, by the
// main window.
void installHelpKey();

} // namespace dk::shell
