#pragma once

#include "platform/prompter/HelpPlace.h"

#include <QString>

class QWidget;

namespace dk::viewkit {

// What F1 in a control opens, read from the help properties of the control
// and its parents (HelpPlace.h), each as the help key reads it:
// The topic: the control's own, or the nearest one of its parents; a view
// not yet hosted answers with the topic it declares. 0 when none.
int helpContextOf(const QWidget *control);
// The view the control belongs to (a dialog over a view is not the view):
// its list-bar key; "" outside a view.
QString helpViewOf(const QWidget *control);
// The place of its own the control's window (a box, a dialog) names; "".
QString helpAnchorOf(const QWidget *control);
// All three: the help of a window or control, for a box about it.
HelpPlace helpOf(const QWidget *control);

} // namespace dk::viewkit
