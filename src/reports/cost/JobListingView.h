#pragma once

#include "JobListingCriteria.h"
#include "viewkit/ReportView.h"

#include <QStringList>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace dk::cost {

// The job listing: the shop's jobs in one read-only grid, all of them or
// only the open or the closed ones, for every client or for one, sorted by
// any column up or down; the same choice prints as the report "Job Listing"
// ("WIPList.rpt"). Grid and report both read the main database.
class JobListingView : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit JobListingView(QWidget *parent = nullptr);

    // What the boxes chose: the grid and the report are both made from it.
    JobListingCriteria criteria() const;
    // The grid's statement for the current choices; its values are appended
    // to params.
    QString listSql(QVariantList *params) const;
    // Runs the statement of listSql in the grid.
    void refreshView();

    // "JOBLOG." and the field of each grid column, in column order.
    QStringList sortFields() const { return m_sortFields; }

protected:
    bool prepareReport(report::ReportRun &run) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Shown again (brought back in front of another view): the jobs and the
    // clients as they are now, the choices kept.
    void showEvent(QShowEvent *event) override;

private:
    void buildHeader();
    void fillLists();
    void fillClients();
    // 0 open, 1 closed, -1 both.
    int statusChoice() const;
    // The chosen client's entry; -1 when the box's text is no entry of the list.
    int clientIndex() const;
    // The chosen sort entry: the entry last chosen in the sort box.
    int sortIndex() const;

    QComboBox *cboClient = nullptr;
    QComboBox *cboSort = nullptr;
    QCheckBox *chkOrder = nullptr;
    QRadioButton *optStatus[3] = {nullptr, nullptr, nullptr};

    QStringList m_sortFields;
    bool m_typeAhead = false;
    bool m_shown = false;
};

} // namespace dk::cost
