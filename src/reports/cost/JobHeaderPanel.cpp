/*
 * Builds and fills the header strip of the job views. The constructor gives the header frame a
 * grid and makes the job picker, with a "&Job No:" caption whose shortcut moves the focus to it.
 * It hands both to layOutJobHeader and keeps the value labels that call returns. show then writes
 * one job's register fields into those labels or blanks them all, and fillJobs loads the picker's
 * list of job numbers from a database. The panel is a QObject child of the header frame, so Qt
 * deletes it together with that frame.
 */
#include "JobHeaderPanel.h"
#include "JobCostModel.h"
#include "JobHeaderGrid.h"
#include "viewkit/JobPicker.h"

#include "platform/db/Values.h"
#include "shop/DateRange.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace dk::cost {

namespace {

// Every value label in this header is made here: the text can be selected with the mouse so it can
// be copied, it is tinted, and it is at least 60 pixels wide so that an empty label still keeps
// its column.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setStyleSheet(QStringLiteral("color: rgb(128, 64, 64);"));
    l->setMinimumWidth(60);
    return l;
}

} // namespace

JobHeaderPanel::JobHeaderPanel(QFrame *header, const QString &stockSeparator)
    : QObject(header), m_picker(new viewkit::JobPicker(header)), m_separator(stockSeparator)
{
    auto *g = new QGridLayout(header);
    g->setContentsMargins(10, 6, 10, 6);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);

    m_picker->setMinimumWidth(110);
    auto *jobCaption = new QLabel(QStringLiteral("&Job No:"), header);
    jobCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    jobCaption->setBuddy(m_picker);
    // Only valueLabel and the caption alignment are given here; qtyName and wideSpan keep their
    // JobHeaderLook defaults, "lblQty" and 3.
    m_values = layOutJobHeader(g, jobCaption, m_picker,
                               {.valueLabel = valueLabel, .captionAlignment = Qt::AlignRight | Qt::AlignVCenter});
}

QString JobHeaderPanel::plainNumber(const QVariant &v)
{
    // A null value shows as empty rather than as 0; any other value is read as a double and
    // formatted by JobCostModel::number.
    return v.isNull() ? QString() : JobCostModel::number(db::readDouble(v));
}

void JobHeaderPanel::show(const std::optional<JobHeader> &h)
{
    m_values.desc->setText(h ? h->desc : QString());
    m_values.client->setText(h ? h->acctName : QString());
    // The stock reads as id, separator, description: "P100" with " - " and "Gloss" gives "P100 -
    // Gloss".
    m_values.stock->setText(h ? h->stockId + m_separator + h->stockDesc : QString());
    m_values.qty->setText(h ? plainNumber(h->qty) : QString());
    // The "$" is added even when plainNumber returns empty for a null estimate, so that job shows
    // "$" alone.
    m_values.est->setText(h ? QStringLiteral("$") + plainNumber(h->estCost) : QString());
    m_values.date->setText(h ? shop::dateText(h->start) : QString());
    m_values.proof->setText(h ? shop::dateText(h->proof) : QString());
    m_values.due->setText(h ? shop::dateText(h->due) : QString());
}

void JobHeaderPanel::fillJobs(db::Database *db)
{
    // Without a database the list becomes empty; a DbError from jobNumbers is not caught here and
    // passes to the caller.
    m_picker->setJobs(db ? JobCostStore(*db).jobNumbers() : QStringList());
}

} // namespace dk::cost
