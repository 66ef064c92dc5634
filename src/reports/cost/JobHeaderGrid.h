#pragma once

#include <QString>
#include <Qt>

class QGridLayout;
class QLabel;
class QWidget;

namespace dk::cost {

// The labels of a job's register data in the header of the job views.
struct JobHeaderLabels {
    QLabel *desc, *client, *stock, *qty, *est, *date, *proof, *due;
};

// How a view's header writes them: the value labels it makes, where its
// captions stand in their cells, the name of the quantity's label and the
// columns the description and the stock span.
struct JobHeaderLook {
    QLabel *(*valueLabel)(const QString &name, QWidget *parent);
    Qt::Alignment captionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString qtyName = QStringLiteral("lblQty");
    int wideSpan = 3;
};

// Lays the job box (with its caption) and the job's values out in the
// header's grid, four rows of caption and value pairs:
//   Job No  Desc
//   Client  Stock
//   Qty     Est
//   Date    Proof  Due
// Columns 3 and 5 take the spare width.
JobHeaderLabels layOutJobHeader(QGridLayout *grid, QLabel *jobCaption, QWidget *jobBox, const JobHeaderLook &look);

} // namespace dk::cost
