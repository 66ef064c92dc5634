/*
 * Builds the eight value labels of a job header through the caller's label factory and places them
 * in a four-row grid, together with captions, the job caption and the job box. The caller keeps
 * the returned labels to fill them later.
 */
#include "JobHeaderGrid.h"

#include <QGridLayout>
#include <QLabel>

namespace dk::cost {

JobHeaderLabels layOutJobHeader(QGridLayout *g, QLabel *jobCaption, QWidget *jobBox, const JobHeaderLook &look)
{
    // Labels are parented to the layout's widget, so the layout must already be installed on the
    // header.
    QWidget *header = g->parentWidget();
    JobHeaderLabels v;
    v.desc = look.valueLabel(QStringLiteral("lblJobDesc"), header);
    v.client = look.valueLabel(QStringLiteral("lblClient"), header);
    v.stock = look.valueLabel(QStringLiteral("lblStock"), header);
    v.qty = look.valueLabel(look.qtyName, header);
    v.est = look.valueLabel(QStringLiteral("lblEstCost"), header);
    v.date = look.valueLabel(QStringLiteral("lblDate"), header);
    v.proof = look.valueLabel(QStringLiteral("lblProof"), header);
    v.due = look.valueLabel(QStringLiteral("lblDue"), header);
    // A long description or stock name takes a second line rather than being cut.
    for (QLabel *l : {v.desc, v.stock})
        l->setWordWrap(true);

    auto caption = [&](const char *text) {
        auto *l = new QLabel(QString::fromLatin1(text), header);
        l->setAlignment(look.captionAlignment);
        return l;
    };
    g->addWidget(jobCaption, 0, 0);
    g->addWidget(jobBox, 0, 1);
    g->addWidget(caption("Desc:"), 0, 2);
    // Description and stock span look.wideSpan columns starting at column 3; JobActivityView
    // passes 5, so they reach column 7.
    g->addWidget(v.desc, 0, 3, 1, look.wideSpan);
    g->addWidget(caption("Client:"), 1, 0);
    g->addWidget(v.client, 1, 1);
    g->addWidget(caption("Stock:"), 1, 2);
    g->addWidget(v.stock, 1, 3, 1, look.wideSpan);
    g->addWidget(caption("Qty:"), 2, 0);
    g->addWidget(v.qty, 2, 1);
    g->addWidget(caption("Est:"), 2, 2);
    g->addWidget(v.est, 2, 3);
    g->addWidget(caption("Date:"), 3, 0);
    g->addWidget(v.date, 3, 1);
    g->addWidget(caption("Proof:"), 3, 2);
    g->addWidget(v.proof, 3, 3);
    g->addWidget(caption("Due:"), 3, 4);
    g->addWidget(v.due, 3, 5);
    // Columns 3 and 5 hold value labels and share the spare width.
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    return v;
}

} // namespace dk::cost
