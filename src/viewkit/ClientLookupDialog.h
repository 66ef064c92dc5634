#pragma once

#include "HelpedDialog.h"
#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace dk::db { class Database; }

namespace dk::viewkit {

// Finds a job by its client's name: the name list holds the client name of
// every job, the grid the jobs of the name shown (all jobs while the name is
// empty). OK, Enter or a double-click returns the job number of the grid's
// current row.
class ClientLookupDialog : public HelpedDialog {
    Q_OBJECT
public:
    // Shows a new dialog modally; the job number chosen, or "" when nothing
    // was chosen (Cancel, Esc, the close box, or no job listed).
    static QString start(QWidget *parent = nullptr);

    explicit ClientLookupDialog(QWidget *parent = nullptr);
    ~ClientLookupDialog() override;
    QString job() const { return m_job; }

    void fillCustomers();
    void filterJobs();

    QLabel *Label1 = nullptr;
    QComboBox *cboCustomer = nullptr;
    QTableView *grdJobs = nullptr;
    std::array<QPushButton *, 2> btnAction{};

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void ok();

    QStandardItemModel *m_jobs = nullptr;
    QString m_job;
};

} // namespace dk::viewkit
