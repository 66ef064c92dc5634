#pragma once

#include <QStringList>

class QWidget;

namespace dk::test {

// Every text shown under root that is cut: a label, button, box or list
// heading narrower than its text, a wrapped label shorter than its lines, a
// widget reaching past the edge of the one it sits in. Each is named by its
// class, object name and text, with the room it has and the room it needs.
// Texts inside a scrolled area's contents are judged by their own width
// only (scrolling shows the rest).
QStringList cutTexts(QWidget *root);

} // namespace dk::test
