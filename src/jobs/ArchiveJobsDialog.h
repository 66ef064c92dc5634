#pragma once

#include "shop/jobs/JobArchive.h"

#include <QDialog>
#include <array>

class QComboBox;
class QListWidget;
class QPushButton;

namespace dk::jobs {

// The "Archive Job" dialog: the jobs of every client or of one, closed jobs
// ticked already; "&Archive" moves the ticked jobs to the archive tables, one
// transaction per job, and stops at the first failure, saying which job.
class ArchiveJobsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ArchiveJobsDialog(QWidget *parent = nullptr);

    // Shows the dialog modally over the main window.
    static void start();

    void fillClientCombo();
    void fillJobList();
    void archiveTicked();
    void selectAll(bool on);
    QStringList tickedJobs() const;

    QComboBox *cboClientID = nullptr;
    QComboBox *cboJobNo = nullptr;
    QListWidget *lstJob = nullptr;
    std::array<QPushButton *, 4> btnAction{}; // Archive, Close, Select All, Deselect All

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void findJob(const QString &text, bool beep);
    bool m_filling = false;
};

} // namespace dk::jobs
