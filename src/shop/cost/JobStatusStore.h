#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace dk::db { class Database; }

namespace dk::cost {

// A labour entry of a job as the job status views show it ("Completed").
struct LabourEntry {
    QString date;     // "mm/dd/yyyy"
    QString timeIn;   // "hh:nn"
    QString timeOut;  // "hh:nn"
    QString elapsed;  // as stored, "hh:mm"
    QString dept;     // "" when the department has no name
    QString desc;     // "" when the operation has no description
};

// An operation open for a job on the shop-floor terminals ("In-Process").
struct OpenOperation {
    QString date;     // "mm/dd/yyyy"
    QString timeIn;   // "hh:nn"
    QString dept;
    QString desc;
};

// Where one job stands: its last labour entry and its open operation.
struct JobLocation {
    QString job;
    std::optional<LabourEntry> last;
    std::optional<OpenOperation> open;
};

// A client of CLIENT as the status report's selection lists it.
struct ClientEntry {
    QString id;
    QString name;
};

// One job of the job status report of chosen clients.
struct StatusReportRow {
    QString acctNo, acctName, job, desc;
    QDate start, due;
    int status = 0;
    QString date1, dept1, desc1; // the last labour entry
    QString date2, dept2, desc2; // the operation open on the shop floor
};

// The jobs that report covers: of every client or of the clients listed,
// started in the range (first and last, an invalid one open) or at any
// date, and only the open ones when asked.
struct StatusReportChoice {
    bool activeOnly = true;
    bool allClients = false;
    QStringList clients;
    bool allDates = true;
    QDate first, last;
};

// The reads of the job status view and its reports. Only labour lines whose
// operation code is an operation of OPN of a department in DEPTS count.
class JobStatusStore {
public:
    explicit JobStatusStore(db::Database &db) : m_db(db) {}

    // Every labour entry of the job, by date, then time in, then time out.
    QList<LabourEntry> labourEntries(const QString &job);
    // The view's open operation: of the job's latest day on the terminals,
    // the one started first.
    std::optional<OpenOperation> openOperation(const QString &job);

    // The job list grid's statement: the job's register row (JOB, dates,
    // ACCTNAME, DESC, and STATUSTEXT "Open" or "Closed"); the job is bound.
    static QString registerRowSql();

    // The open jobs (status 0), in job order.
    QStringList openJobs();
    // For the location report: every job given, each with its latest labour
    // entry (latest date, then time in, then time out) and its latest open
    // operation (latest date, then start time) when it has them.
    QList<JobLocation> locations(const QStringList &jobs);

    // The work table "JOBSTAT" of the job status view's result database,
    // which the location report reads: one row per job, the last labour
    // entry (DATE1 ... DESC1) and the open operation (DATE2 ... DESC2).
    // "---" stands where no operation is open; a job without a labour entry
    // says "Not started" (or "None yet" while an operation is open) in its
    // department.
    static void createLocationTable(db::Database &result);
    static void fillLocationTable(db::Database &result, const QList<JobLocation> &rows);

    // The status report's jobs, by client and job, each with where it stands
    // (locations); none when no client is chosen and not all are.
    QList<StatusReportRow> statusReportRows(const StatusReportChoice &choice);
    // The status report's work table "STATUSRPT" in its result database:
    // one row per job.
    static void createStatusReportTable(db::Database &result);
    static void fillStatusReportTable(db::Database &result, const QList<StatusReportRow> &rows);

    // The clients whose id or name matches the pattern, by id: * stands for
    // any run of characters and ? for any one, and the pattern is a prefix
    // (a * is added at its end); "" and "*" give every client.
    QList<ClientEntry> clients(QString pattern);

private:
    db::Database &m_db;
};

// A time of day stored as date-time text as "hh:nn" ("" for none).
QString clockText(const QVariant &stored);

} // namespace dk::cost
