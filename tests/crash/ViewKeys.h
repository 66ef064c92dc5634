#pragma once

// A user at a view of the child program: keys and typing go where the
// focus is, as they do at the keyboard.
#include "Scenarios.h"

#include <QList>
#include <QString>
#include <Qt>
#include <functional>
#include <memory>

class QWidget;

namespace dk::viewkit { class MaintenanceView; }

namespace dk::crashchild {

// A station that opens a view, as the main window hosts it, and saves on
// it in turn once the count of places is armed: each save the keys of one
// save ending in its F10; all of them, or as many as the scenario's first
// argument says (what a station leaves when it stops after that many). 0
// when each was saved. beforeArm, when given, runs once the view is open,
// before the count is armed; afterSaves after the last save (false: the
// scenario failed).
using ViewSave = std::function<void(viewkit::MaintenanceView *)>;
int saveInTurn(const ChildArgs &a, const std::function<std::unique_ptr<viewkit::MaintenanceView>()> &open, const QList<ViewSave> &saves,
               const std::function<void()> &beforeArm = {}, const std::function<bool()> &afterSaves = {});

// Shows the view, active, at the smallest size the program runs at.
void showView(QWidget *view);
// A key pressed where the focus is (the view when the focus is elsewhere).
void pressKey(QWidget *view, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
// A click into the view's named box, then text typed over what it holds.
void typeInto(QWidget *view, const QString &box, const QString &text);
// Text typed where the focus is.
void typeHere(const QString &text);

} // namespace dk::crashchild
