#pragma once

#include "viewkit/ReportView.h"

namespace dk::productivity {

class PivotWidget;

// The pivot view: every labour entry of the terminal transactions as a
// pivot of charged, logged, attended and unattended hours, arranged by
// department, operation, employee, job, year, quarter, month and client.
// Layouts are saved to and opened from our own pivot layout files; the
// pivot previews and prints as "Job Cost Pivot" through the report layer.
class PivotView : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit PivotView(QWidget *parent = nullptr);
    ~PivotView() override;

    PivotWidget *pivot() const { return dcModa; }

    // Reads the entries again; with none the pivot is hidden (no message).
    void refreshView();
    void openPivot();
    void savePivot();
    // F3 (preview) and F4 (print).
    void printPivot(bool preview);

protected:
    bool prepareReport(report::ReportRun &run) override;
    Outcome buildResult(db::Database &result, int &step) override;
    bool overrideKey(QKeyEvent *event) override;
    bool claimsKey(const QKeyEvent *event) const override;
    void viewTool(const QString &name) override;

private:
    // Removes the print layout this view made, when there is one.
    void removePrintTemplate();

    PivotWidget *dcModa = nullptr;
    QString m_printTemplate; // the print layout made for the last print
    bool m_preview = true;
};

} // namespace dk::productivity
