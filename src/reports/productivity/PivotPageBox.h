#pragma once

#include <QComboBox>

namespace dk::productivity {

// The member choice of a page field. A page field may offer every client
// or job of the shop, and a combo box that fits its contents measures every
// item's text for its size hint and again for its minimum size hint, which
// come out the same; this box measures them once. It is given its items
// before it is first shown (a new box for every arrangement).
class PivotPageBox : public QComboBox {
    Q_OBJECT
public:
    explicit PivotPageBox(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
};

} // namespace dk::productivity
