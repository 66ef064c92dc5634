#pragma once

#include "platform/Outcome.h"
#include "shop/cost/JobStatusStore.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace dk::db { class Database; }
namespace dk::report { class ReportControl; }

namespace dk::cost {

// The job status report of the selection dialog: the jobs of the chosen
// clients (or of all), whose start date lies in the range (or any), only
// the open ones when asked, each with where it stands now; printed through
// the report layer as "JobStatusClients.rpt". Made anew for each run; the
// dialog hands it its choices, then runs it.
class StatusReportComponent {
public:
    explicit StatusReportComponent(db::Database &db) : m_db(db) {}

    void setActiveOnly(bool on) { m_choice.activeOnly = on; }
    void setAllClients(bool on) { m_choice.allClients = on; }
    void setAllDates(bool on) { m_choice.allDates = on; }
    bool allDates() const { return m_choice.allDates; }
    void setTitle(const QString &title) { m_title = title; }
    // The client ids; read only when not all clients.
    void setClients(const QStringList &ids) { m_choice.clients = ids; }
    void setLastDate(const QDate &d) { m_choice.last = d; }
    void setDateRangeText(const QString &text) { m_rangeText = text; }
    void setFirstDate(const QDate &d) { m_choice.first = d; }
    void setParentForm(QWidget *parent) { m_parent = parent; }
    // Whether each page repeats the column headings (on from the dialog).
    void setHeadingsOnEveryPage(bool on) { m_headings = on; }
    // The report control whose printer set-up the report uses (the view's);
    // without one the component uses its own.
    void setPrinter(report::ReportControl *control) { m_printer = control; }
    void setPreview(bool on) { m_preview = on; }

    // The rows the report prints (JobStatusStore::statusReportRows).
    QList<StatusReportRow> rows() const;
    // Builds the report's data and prints it. Refused when no job matches;
    // failed when the data or the report cannot be made.
    Outcome run();

private:
    StatusReportChoice m_choice;
    bool m_headings = true;
    bool m_preview = true;
    QString m_title;
    db::Database &m_db;
    QString m_rangeText;
    QPointer<QWidget> m_parent;
    report::ReportControl *m_printer = nullptr;
};

} // namespace dk::cost
