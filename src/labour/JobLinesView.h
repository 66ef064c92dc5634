#pragma once

#include "shop/labour/LabourLineStore.h"

#include "viewkit/JobPicker.h"
#include "viewkit/MaintenanceView.h"

class QLabel;
class QLineEdit;

namespace dk::labour {

// The job labour-line editor: one job's lines of JOB, one at a time, on the
// record-maintenance pattern. The job is chosen in the job box of the
// header above the lines (its number typed and Enter, or chosen from the
// list); a number typed or pasted without Enter is taken as Enter takes it
// before a line is added, saved or deleted, and a number not on file is
// said in the header's note. While a line is open (being added or
// corrected) the box holds the line's job: a number typed or pasted there,
// or another job chosen in the box's list (by the mouse, the arrow keys or
// the wheel), is refused, and the note says why. A line's save, by the Save button, F10 or
// leaving the line by any road, and its delete are the labour-line store's
// (LabourLineStore::save and remove): the line with its transaction in MODA
// and the employee's minutes, and in compatible mode the DOS files (the
// detail file, the day file and the minutes file) inside the same
// transaction.
class JobLinesView : public viewkit::MaintenanceView {
    Q_OBJECT
public:
    explicit JobLinesView(QWidget *parent = nullptr);

    void refreshOpenView() override;
    void afterHosted() override;

    // Shows a job's header and lines (after leaving an edited line); false
    // when the line being edited could not be left.
    bool showJob(const QString &job);
    QString currentJob() const { return m_job; }
    viewkit::JobPicker *jobPicker() const { return m_cboJob2; }

protected:
    QStringList requiredFields() const override;
    QStringList uniqueKey() const override { return {}; }
    QString duplicateText(const shop::Values &) const override { return {}; }
    // A line is saved and deleted by the labour-line store's own save and
    // delete.
    Outcome storeRecord(db::Database &db, const shop::Values &typed, const shop::Values &row, const shop::Values &stored,
                        qint64 &rid, const std::optional<db::Row> &read, shop::RecordEditor::Step &stoppedAt) override;
    Outcome removeRecord(db::Database &db, qint64 rid, const shop::Values &stored, const std::optional<db::Row> &read,
                         shop::RecordEditor::Step &stoppedAt) override;
    bool offerDiscardOnLeave() const override { return true; }
    QString recordNoun() const override { return QStringLiteral("line"); }
    QString recordName(const db::Row &row) const override;
    // The job's header and lines, keeping the line shown.
    void readRowsAgain() override { readLines(); }
    void currentRowChanged() override;
    void modeChanged(bool browse) override;
    bool canAdd() override;
    bool settleChoice() override;

private:
    void buildHeader();
    // Reads the header and the lines of the job shown again, from its first line.
    void showLines();
    // The same, keeping the line shown (the nearest one when it is gone).
    void readLines();
    void showHeader(const std::optional<db::Row> &header);
    LineValues typedLine() const;
    LabourLine storedLine() const;
    void timesEdited();
    QString lineOpenNote() const;

    viewkit::JobPicker *m_cboJob2 = nullptr;
    QLabel *m_lblClient = nullptr;
    QLabel *m_lblDesc = nullptr;
    QLabel *m_lblStock = nullptr;
    QLabel *m_lblStartDate = nullptr;
    QLabel *m_lblProofDate = nullptr;
    QLabel *m_lblDueDate = nullptr;
    QLabel *m_lblQty = nullptr;
    QLabel *m_lblCost = nullptr;
    QLabel *m_lblNote = nullptr;
    QString m_job;
    // The job shown was on file when its header was read: a line saved to
    // it rests on it being there still.
    bool m_jobOnFile = false;
};

} // namespace dk::labour
