#pragma once

#include "shop/cost/JobCostStore.h"
#include "JobReportView.h"

#include "shop/DateRange.h"

#include <QList>

class QLabel;

namespace dk::viewkit { class DateRangeRow; }

namespace dk::cost {

class JobCostModel;

// The job cost view: one job's register data, its labour per department and
// material per stock item priced by the cost rule over a date range, and
// their totals; prints the job cost report ("Dravick.rpt"). In its
// invoicing face ("Integrated Invoicing") it also posts the job's priced
// lines to the posted-jobs database and closes the job.
class JobCostView : public JobReportView {
    Q_OBJECT
public:
    explicit JobCostView(bool invoicing, QWidget *parent = nullptr);

    bool invoicing() const { return m_invoicing; }
    // Re-reads header, detail and totals for the job box and the date boxes.
    void refreshView();
    // Fills the preset list and selects "<All>".
    void fillCombos();
    // The Post tool.
    void postJob();

    shop::DateRange dateRange() const;
    const QList<JobCostRow> &detailRows() const { return m_rows; }
    JobCostTotals totals() const { return m_totals; }
    QString postedDbPath() const { return m_postedDbPath; }

    void reentered() override;

protected:
    bool prepareReport(report::ReportRun &run) override;
    void showJob() override { refreshView(); }
    void viewTool(const QString &name) override;
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;

private:
    void buildFooter();
    void startFresh();
    void showTotals();

    bool m_invoicing;
    QString m_postedDbPath;
    QString m_reportJob; // the job the report prints; "" for every job
    QList<JobCostRow> m_rows;
    JobCostTotals m_totals;

    QLabel *lblSummary[5] = {};
    viewkit::DateRangeRow *m_dates = nullptr;
    JobCostModel *m_model = nullptr;
};

} // namespace dk::cost
