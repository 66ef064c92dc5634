#pragma once

#include "platform/Outcome.h"
#include "platform/db/Row.h"

#include <QString>

class QComboBox;

namespace dk::viewkit {

// Fills a combo box from rows: each item is field1, trimmed, followed by
// field2, trimmed, when field2 is given. With clearFirst the list is emptied
// first (also when there are no rows); otherwise the items follow those there.
// After a fill the first item of the list is selected. Done, or the failure
// that stopped the fill; the items added before it stay.
Outcome fillCombo(QComboBox *combo, const db::Rows &rows, const QString &field1, const QString &field2 = {},
                  bool clearFirst = true);

} // namespace dk::viewkit
