/*
 * Creates and sets up a named editable combo box; its parent owns it, or the caller when the
 * parent is null.
 */
#include "ListCombo.h"

#include <QComboBox>

namespace dk::viewkit {

QComboBox *listCombo(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setMaxVisibleItems(20);
    return box;
}

} // namespace dk::viewkit
