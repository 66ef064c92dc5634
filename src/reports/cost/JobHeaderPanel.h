#pragma once

#include "shop/cost/JobCostStore.h"
#include "JobHeaderGrid.h"

#include <QObject>
#include <optional>

class QFrame;

namespace dk::viewkit { class JobPicker; }

namespace dk::cost {

// The header of the job views: the job box ("&Job No:") and the job's
// register data (Desc, Client, Stock, Qty, Est, Date, Proof, Due), laid out
// in the given panel.
class JobHeaderPanel : public QObject {
    Q_OBJECT
public:
    // stockSeparator joins the stock id and description (" - " or "-").
    JobHeaderPanel(QFrame *panel, const QString &stockSeparator);

    viewkit::JobPicker *picker() const { return m_picker; }
    // Shows the job's data; none empties every value.
    void show(const std::optional<JobHeader> &h);
    // Fills the job box's list from the register (keeping its text); a
    // failure is thrown as db::DbError.
    void fillJobs(db::Database *db);

    static QString plainNumber(const QVariant &v);

private:
    viewkit::JobPicker *m_picker;
    QString m_separator;
    JobHeaderLabels m_values;
};

} // namespace dk::cost
