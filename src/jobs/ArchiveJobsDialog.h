#pragma once

#include "shop/jobs/JobArchive.h"

#include "viewkit/HelpedDialog.h"
#include <QHash>
#include <array>

class QComboBox;
class QListWidget;
class QPushButton;

namespace dk::jobs {

// The "Archive Job" dialog: the jobs of every client or of one, closed jobs
// ticked already; "&Archive" moves the ticked jobs to the archive tables, one
// transaction per job, stops at the first failure, and says which jobs were
// archived and which were not. A job's line keeps the tick the user left on
// it whenever the list is filled again (another client chosen, after a
// run): only a job not listed before takes the rule, closed jobs ticked.
class ArchiveJobsDialog : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    explicit ArchiveJobsDialog(QWidget *parent = nullptr);

    // Shows the dialog modally over the main window.
    static void start();

    // The client list, the client shown kept (none: "<All>").
    void fillClientCombo(const QString &client = QStringLiteral("<All>"));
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
    // The tick each job's line showed when the list was last filled or left.
    QHash<QString, Qt::CheckState> m_ticks;
};

} // namespace dk::jobs
