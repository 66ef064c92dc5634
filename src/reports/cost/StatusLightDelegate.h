#pragma once

#include <QStyledItemDelegate>

namespace dk::cost {

// A job's status as a small round light in place of the number: green for
// an open job (0, and an empty status, which stands for 0), red for a
// closed one.
class StatusLightDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor openColour() { return QColor(40, 180, 60); }
    static QColor closedColour() { return QColor(210, 40, 40); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace dk::cost
