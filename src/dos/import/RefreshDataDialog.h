#pragma once

#include "viewkit/HelpedDialog.h"

#include <QStringList>

class QListWidget;
class QPushButton;

namespace dk::dosimport {

// "Refresh Data": the items to reload from the DOS version's files, each
// with a check box, sorted (Customers, Employees, Stock).
class RefreshDataDialog : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    explicit RefreshDataDialog(QWidget *owner = nullptr);

    // Shows the dialog modally: 1 after Refresh, 0 after Cancel, Esc or the close box.
    int start();
    // The checked entries, in list order.
    QStringList checkedItems() const;

    QListWidget *lstData = nullptr;
    QPushButton *bntAction[4] = {};

private:
    void action(int index);
    int m_result = 0;
};

} // namespace dk::dosimport
