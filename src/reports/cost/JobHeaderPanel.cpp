#include "JobHeaderPanel.h"
#include "JobCostModel.h"
#include "JobPicker.h"

#include "viewkit/DateRange.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace dk::cost {

namespace {

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setStyleSheet(QStringLiteral("color: rgb(128, 64, 64);"));
    l->setMinimumWidth(60);
    return l;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString dateShown(const QDate &d)
{
    return d.isValid() ? viewkit::dateText(d) : QString();
}

} // namespace

JobHeaderPanel::JobHeaderPanel(QFrame *header, bool acceptOnLeave, const QString &stockSeparator)
    : QObject(header), m_picker(new JobPicker(acceptOnLeave, header)), m_separator(stockSeparator)
{
    auto *g = new QGridLayout(header);
    g->setContentsMargins(10, 6, 10, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);

    m_picker->setMinimumWidth(110);
    auto *jobCaption = caption(QStringLiteral("&Job No:"), header);
    jobCaption->setBuddy(m_picker);
    m_desc = valueLabel(QStringLiteral("lblJobDesc"), header);
    m_client = valueLabel(QStringLiteral("lblClient"), header);
    m_stock = valueLabel(QStringLiteral("lblStock"), header);
    m_qty = valueLabel(QStringLiteral("lblQty"), header);
    m_est = valueLabel(QStringLiteral("lblEstCost"), header);
    m_date = valueLabel(QStringLiteral("lblDate"), header);
    m_proof = valueLabel(QStringLiteral("lblProof"), header);
    m_due = valueLabel(QStringLiteral("lblDue"), header);

    g->addWidget(jobCaption, 0, 0);
    g->addWidget(m_picker, 0, 1);
    g->addWidget(caption(QStringLiteral("Desc:"), header), 0, 2);
    g->addWidget(m_desc, 0, 3, 1, 3);
    g->addWidget(caption(QStringLiteral("Client:"), header), 1, 0);
    g->addWidget(m_client, 1, 1);
    g->addWidget(caption(QStringLiteral("Stock:"), header), 1, 2);
    g->addWidget(m_stock, 1, 3, 1, 3);
    g->addWidget(caption(QStringLiteral("Qty:"), header), 2, 0);
    g->addWidget(m_qty, 2, 1);
    g->addWidget(caption(QStringLiteral("Est:"), header), 2, 2);
    g->addWidget(m_est, 2, 3);
    g->addWidget(caption(QStringLiteral("Date:"), header), 3, 0);
    g->addWidget(m_date, 3, 1);
    g->addWidget(caption(QStringLiteral("Proof:"), header), 3, 2);
    g->addWidget(m_proof, 3, 3);
    g->addWidget(caption(QStringLiteral("Due:"), header), 3, 4);
    g->addWidget(m_due, 3, 5);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
}

QString JobHeaderPanel::plainNumber(const QVariant &v)
{
    return v.isNull() ? QString() : JobCostModel::number(v.toDouble());
}

void JobHeaderPanel::show(const std::optional<JobHeader> &h)
{
    m_desc->setText(h ? h->desc : QString());
    m_client->setText(h ? h->acctName : QString());
    m_stock->setText(h ? h->stockId + m_separator + h->stockDesc : QString());
    m_qty->setText(h ? plainNumber(h->qty) : QString());
    m_est->setText(h ? QStringLiteral("$") + plainNumber(h->estCost) : QString());
    m_date->setText(h ? dateShown(h->start) : QString());
    m_proof->setText(h ? dateShown(h->proof) : QString());
    m_due->setText(h ? dateShown(h->due) : QString());
}

void JobHeaderPanel::fillJobs(db::Database *db)
{
    m_picker->setJobs(db ? JobCostStore(*db).jobNumbers() : QStringList());
}

} // namespace dk::cost
