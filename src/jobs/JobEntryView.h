#pragma once

#include "shop/jobs/JobLookups.h"
#include "shop/jobs/JobRecord.h"
#include "shop/jobs/JobStore.h"
#include "JobTicket.h"

#include "platform/report/ReportControl.h"
#include "viewkit/MaintenanceView.h"

#include <array>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace dk::viewkit { class LookupDialog; class ToolbarLayout; }

namespace dk::jobs {

class CalendarBuddy;

// "No jobs on file", "1 job on file", "1,234 jobs on file".
QString jobCounterText(qint64 n);

// The job-entry view ("Order Entry"): one job of JOBLOG at a time in job-number
// order, a variant of the record-maintenance view. Its header holds eight
// buttons (first, previous, new, cancel, save, delete, next, last) whose
// states follow the mode, and the count of jobs on file; dates are typed as
// mm/dd/yyyy with a calendar beside each; the client, product, CSR and stock
// codes show their names from lookups read once when the view loads; the
// toolbar prints the job ticket.
//
// Every key that stands for a header button acts only while that button is
// enabled (disabled: the key is swallowed): F2 edit, Home, PgUp, PgDn, End
// moves, Ins new, Esc cancel, F10 save, Alt+D delete. F4 printer set-up, F5
// job ticket, F6 preview, F7 printer, F11 the form.
class JobEntryView : public viewkit::MaintenanceView {
    Q_OBJECT
public:
    explicit JobEntryView(QWidget *parent = nullptr);
    ~JobEntryView() override;

    bool mayHost() override;
    void reentered() override;
    void refreshOpenView() override;
    void deleteCurrent() override;

    // The toolbar's tools and the job ticket.
    void toolClicked(const QString &name);
    Outcome printJobTicket(TicketDestination destination, const QString &pdfFile = QString());
    bool ticketToPreview() const;
    viewkit::ToolbarLayout *toolbar() const { return m_toolbar; }
    report::ReportControl &reportControl() { return m_report; }

    // The search buttons: 0 client, 1 product, 2 CSR, 3 stock, 4 job.
    void search(int index);
    const JobLookups &lookups() const { return m_lookups; }
    QString counterText() const;

protected:
    QStringList requiredFields() const override { return {}; }
    void beforeCheck() override;
    QString duplicateText(const shop::Values &row) const override;
    QString validateRow(const shop::Values &row) override;
    Outcome writeRow(db::Database &db, const shop::Values &row, bool isNew, qint64 &rid) override;
    Outcome writeDos(const dos::Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding) override;
    void currentRowChanged() override;
    void modeChanged(bool browse) override;
    QString recordNoun() const override { return QStringLiteral("job"); }
    QString recordName(const db::Row &row) const override;
    shop::Values memberValues() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class KeyAction { NotMine, Swallow, PassOn };
    KeyAction jobKey(QKeyEvent *e, bool act);
    void buildForm();
    QLineEdit *box(const QString &column) const;
    QString text(const QString &column) const;
    void showLookups();
    void clientChanged();
    void applyEntryRules();
    void jobNumberExitRule();
    Outcome record(const shop::Values &row, JobRecord *job) const;
    QString storedJob() const;
    viewkit::LookupDialog *dialog(int index);

    JobLookups m_lookups;
    report::ReportControl m_report;
    viewkit::ToolbarLayout *m_toolbar = nullptr;
    QToolButton *m_btnEdit = nullptr;
    QLabel *lblNumJobs = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblProdDesc = nullptr;
    QLabel *lblCSR = nullptr;
    QLabel *lblStockDesc = nullptr;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *txtDescription = nullptr;
    QCheckBox *chkStatus = nullptr;
    std::array<QToolButton *, 5> btnSearch{};
    std::array<viewkit::LookupDialog *, 5> m_dialogs{};
    QList<CalendarBuddy *> m_calendars;
    QString m_lastAcct;
    bool m_inExitRule = false;
    qint64 m_writtenRid = -1; // the row the save's write step wrote, for its DOS step
};

} // namespace dk::jobs
