#pragma once

#include "viewkit/HelpedDialog.h"
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace dk::db { class Database; }
namespace dk::report { class ReportControl; }

namespace dk::cost {

class StatusReportComponent;

// The job status report selection dialog ("Job Status/Location Report"):
// the clients to report on (a check list narrowed by a pattern with * and
// ?), all start dates or a range, and whether only active jobs count; Run
// hands the choices to the status report and prints it.
class JobStatusReportDialog : public viewkit::HelpedDialog {
    Q_OBJECT
public:
    // Opens the dialog modally over parent, reading and reporting on db;
    // says so and opens nothing when the database's file is not there.
    // printer: the view's report control, whose printer set-up the report
    // uses (may be nullptr).
    static void start(db::Database &db, QWidget *parent, bool preview, report::ReportControl *printer);

    JobStatusReportDialog(db::Database &db, bool preview, report::ReportControl *printer, QWidget *parent = nullptr);

    // Refills the client list from CLIENT with the filter pattern.
    void fillClients();
    // The ids of the ticked entries, in list order.
    QStringList tickedClients() const;
    bool allClients() const { return m_allClients; }
    // Hands the choices to a component (the dialog's Run, in its order).
    void handTo(StatusReportComponent &component) const;
    // Run: checks, prints, closes. False when it stayed open.
    bool runReport();

    QLineEdit *txtFilter = nullptr;
    QToolButton *btnFilter = nullptr;
    QListWidget *lstClients = nullptr;
    QPushButton *btnSelectClients[2] = {};
    QRadioButton *optDates[2] = {};
    QDateEdit *txtDate[2] = {};
    QCheckBox *chkActive = nullptr;
    QPushButton *btnRun = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectAll(bool on);
    void datesChosen();

    db::Database &m_db;
    bool m_preview;
    report::ReportControl *m_printer;
    bool m_allClients = false;
    bool m_filling = false;
    QStringList m_clientIds;
};

} // namespace dk::cost
