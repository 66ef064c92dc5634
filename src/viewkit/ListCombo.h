#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace dk::viewkit {

// The editable list box of the report headers (a client, an employee, a
// department): Enter adds nothing to the list, no completer of its own
// (a view adds its own type-ahead), and twenty items shown when it drops down.
QComboBox *listCombo(const QString &name, QWidget *parent);

} // namespace dk::viewkit
