/*
 * Reads what the job status views and reports show: one job's labour lines, the operation it
 * stands open on in WIP_OPN, its register row, and for many jobs at once each one's latest labour
 * line and latest open operation. The kLabour and kOpen statements are shared; each caller appends
 * its own condition and order. locations prepares both once and runs them for each job, and
 * statusReportRows selects register rows by the report choice, then copies each job's location
 * into its row. The JOBSTAT and STATUSRPT work tables are defined once, created by the create
 * functions and filled from rows in their order. clients lists the clients that match a pattern of
 * * and ? wildcards.
 */
#include "JobStatusStore.h"

#include "database/ResultTable.h"
#include "platform/db/Database.h"
#include "platform/db/RowInserter.h"
#include "platform/db/Values.h"
#include "shop/DateRange.h"
#include "platform/text/HoursMinutes.h"

#include <QHash>

namespace dk::cost {

using namespace db;

namespace {

// The labour lines of a job with their department and operation. The job's
// own lines are read first (CROSS JOIN keeps that order), through the job
// index, never every line of an operation code.
const char *const kLabour =
    "SELECT JOB.DATE AS DATE, JOB.LOGINTIME AS LOGINTIME, JOB.LOGOUTTIME AS LOGOUTTIME, JOB.ELAPSED AS ELAPSED, "
    "DEPTS.DEPT AS DEPT, OPN.\"DESC\" AS OPDESC "
    "FROM JOB CROSS JOIN OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID "
    "WHERE JOB.JOB = ? AND JOB.CODE = OPN.DEPTID || OPN.OPN AND COALESCE(JOB.ORDERBY, 0) = 0 ";

// The open operations of a job. WIP_OPN is joined to OPN on both department and operation, and
// then to DEPTS, so an open row whose operation or department is missing is dropped. Like kLabour,
// it ends in a space and has no order, so callers append their own condition or ORDER BY.
const char *const kOpen =
    "SELECT WIP_OPN.DATE AS DATE, WIP_OPN.STARTTIME AS STARTTIME, DEPTS.DEPT AS DEPT, OPN.\"DESC\" AS OPDESC "
    "FROM WIP_OPN INNER JOIN OPN ON OPN.DEPTID = WIP_OPN.DEPTID AND OPN.OPN = WIP_OPN.OPN "
    "INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID "
    "WHERE WIP_OPN.JOB = ? ";

// The date becomes display text through shop::dateText, and the stored moments go through
// clockText; ELAPSED is kept as the stored text.
LabourEntry labourOf(const Row &r)
{
    LabourEntry e;
    e.date = shop::dateText(r.date(QStringLiteral("DATE")));
    e.timeIn = clockText(r.value(QStringLiteral("LOGINTIME")));
    e.timeOut = clockText(r.value(QStringLiteral("LOGOUTTIME")));
    e.elapsed = r.text(QStringLiteral("ELAPSED"));
    e.dept = r.text(QStringLiteral("DEPT"));
    e.desc = r.text(QStringLiteral("OPDESC"));
    return e;
}

// The selection's pattern as a LIKE pattern: * any run, ? any one
// character; the LIKE wildcards themselves are taken literally.
QString likePattern(const QString &pattern)
{
    // Each * becomes %, each ? becomes _, and a literal %, _ or backslash gets a backslash before
    // it, to match the ESCAPE clause in clients. For example "AB*_1?" becomes "AB%\_1_".
    QString out;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out;
}

OpenOperation openOf(const Row &r)
{
    OpenOperation o;
    o.date = shop::dateText(r.date(QStringLiteral("DATE")));
    o.timeIn = clockText(r.value(QStringLiteral("STARTTIME")));
    o.dept = r.text(QStringLiteral("DEPT"));
    o.desc = r.text(QStringLiteral("OPDESC"));
    return o;
}

} // namespace

QString clockText(const QVariant &stored)
{
    const QTime t = readTime(stored);
    return text::clockText(t);
}

QList<LabourEntry> JobStatusStore::labourEntries(const QString &job)
{
    QList<LabourEntry> out;
    // The job is bound once; lines come in date, login and logout order.
    m_db.forEach(QString::fromLatin1(kLabour) + QStringLiteral("ORDER BY JOB.DATE, JOB.LOGINTIME, JOB.LOGOUTTIME"), {job},
                 [&](const Row &r) {
                     out << labourOf(r);
                     return true;
                 });
    return out;
}

std::optional<OpenOperation> JobStatusStore::openOperation(const QString &job)
{
    // The job is bound twice, once for the outer WIP_OPN.JOB and once inside the subquery. Only
    // the latest day that has an open row counts, and of that day's rows the earliest start is
    // taken: rows Monday 08:00, Tuesday 10:00 and Tuesday 09:00 give Tuesday 09:00. locations
    // takes the latest start instead.
    const auto r = m_db.first(QString::fromLatin1(kOpen)
                                  + QStringLiteral("AND WIP_OPN.DATE = (SELECT MAX(W.DATE) FROM WIP_OPN W WHERE W.JOB = ?) "
                                                   "ORDER BY WIP_OPN.STARTTIME"),
                              {job, job});
    if (!r)
        return std::nullopt;
    return openOf(*r);
}

QString JobStatusStore::registerRowSql()
{
    // STATUS 1 reads Closed; any other value, NULL included, reads Open.
    return QStringLiteral("SELECT JOB, STARTDATE, PROOFDATE, DUEDATE, ACCTNAME, \"DESC\", "
                          "CASE WHEN STATUS = 1 THEN 'Closed' ELSE 'Open' END AS STATUSTEXT "
                          "FROM JOBLOG WHERE JOB = ?");
}

QStringList JobStatusStore::openJobs()
{
    QStringList jobs;
    // Only jobs whose STATUS is exactly 0, in job order.
    m_db.forEach(QStringLiteral("SELECT JOB FROM JOBLOG WHERE STATUS = 0 ORDER BY JOB"), {}, [&](const Row &r) {
        jobs << r.text(QStringLiteral("JOB"));
        return true;
    });
    return jobs;
}

QList<JobLocation> JobStatusStore::locations(const QStringList &jobs)
{
    // Both statements are prepared once and reused for every job. With LIMIT 1 each gives at most
    // one row: the latest labour line by date, login and logout, and the latest open operation by
    // date and start. A job that has neither keeps last and open empty.
    Statement last = m_db.prepare(QString::fromLatin1(kLabour)
                                  + QStringLiteral("ORDER BY JOB.DATE DESC, JOB.LOGINTIME DESC, JOB.LOGOUTTIME DESC LIMIT 1"));
    Statement open = m_db.prepare(QString::fromLatin1(kOpen) + QStringLiteral("ORDER BY WIP_OPN.DATE DESC, WIP_OPN.STARTTIME DESC LIMIT 1"));
    QList<JobLocation> out;
    for (const QString &job : jobs) {
        JobLocation l;
        l.job = job;
        const Rows labour = last.query({job});
        if (!labour.isEmpty())
            l.last = labourOf(labour.first());
        const Rows op = open.query({job});
        if (!op.isEmpty())
            l.open = openOf(op.first());
        out << l;
    }
    return out;
}

namespace {

const ResultTable &locationTable()
{
    auto text = [](const char *name) { return ResultTable::text(QString::fromLatin1(name)); };
    // JOB is required text of width 8 with a unique PrimaryKey index, so the rows filled may name
    // each job only once. Suffix 1 holds the last labour line and suffix 2 the open operation, in
    // the order fillLocationTable supplies them.
    static const ResultTable table(QStringLiteral("JOBSTAT"),
                                   {FieldDef::text(QStringLiteral("JOB"), 8).req(), text("DATE1"), text("DATE2"), text("TIMEIN1"),
                                    text("TIMEIN2"), text("TIMEOUT1"), text("TIMEOUT2"), text("ELAPSED1"), text("ELAPSED2"),
                                    text("DEPT1"), text("DEPT2"), text("DESC1"), text("DESC2")},
                                   {IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("JOB")}, true}});
    return table;
}

} // namespace

void JobStatusStore::createLocationTable(Database &result)
{
    locationTable().create(result);
}

void JobStatusStore::fillLocationTable(Database &result, const QList<JobLocation> &rows)
{
    const QVariant none;
    const QVariant dash = QStringLiteral("---");
    locationTable().fill(result, rows, [&](const JobLocation &l) {
        // done gives a field of the last labour line or null; in gives a field of the open
        // operation or "---". An open operation has no stop or elapsed time, so TIMEOUT2 and
        // ELAPSED2 are always "---".
        auto done = [&](const QString LabourEntry::*f) { return l.last ? QVariant((*l.last).*f) : none; };
        auto in = [&](const QString OpenOperation::*f) { return l.open ? QVariant((*l.open).*f) : dash; };
        // Where the job has no labour entry yet, a word says so.
        const QVariant dept1 = l.last ? done(&LabourEntry::dept)
                                      : QVariant(l.open ? QStringLiteral("None yet") : QStringLiteral("Not started"));
        // With no labour line, DEPT1 reads "None yet" when an open operation exists and "Not
        // started" when there is neither.
        return QVariantList{l.job, done(&LabourEntry::date), in(&OpenOperation::date), done(&LabourEntry::timeIn),
                            in(&OpenOperation::timeIn), done(&LabourEntry::timeOut), dash, done(&LabourEntry::elapsed), dash,
                            dept1, in(&OpenOperation::dept), done(&LabourEntry::desc), in(&OpenOperation::desc)};
    });
}

QList<StatusReportRow> JobStatusStore::statusReportRows(const StatusReportChoice &choice)
{
    QStringList where;
    QVariantList params;
    // Each condition is optional; those present are joined with AND.
    if (choice.activeOnly)
        where << QStringLiteral("JOBLOG.STATUS = 0");
    if (!choice.allDates) {
        // dateRangeSql appends its values to params, and the client values come after them, so the
        // values stay in the same order as their placeholders in the WHERE text.
        const QString dates = shop::dateRangeSql(QStringLiteral("JOBLOG.STARTDATE"), {choice.first, choice.last}, &params);
        if (!dates.isEmpty())
            where << dates;
    }
    if (!choice.allClients) {
        // A choice of particular clients with none chosen selects nothing, so the query does not
        // run.
        if (choice.clients.isEmpty())
            return {};
        for (const QString &c : choice.clients)
            params << c;
        where << QStringLiteral("JOBLOG.ACCTNO IN (%1)").arg(placeholders(int(choice.clients.size())));
    }
    // The CLIENT name is preferred, with the register's ACCTNAME used when there is no CLIENT row
    // or its name is NULL; rows come by account, then job.
    const QString sql = QStringLiteral("SELECT JOBLOG.JOB AS JOB, JOBLOG.ACCTNO AS ACCTNO, "
                                       "COALESCE(CLIENT.NAME, JOBLOG.ACCTNAME) AS ACCTNAME, JOBLOG.\"DESC\" AS JDESC, "
                                       "JOBLOG.STARTDATE AS STARTDATE, JOBLOG.DUEDATE AS DUEDATE, JOBLOG.STATUS AS STATUS "
                                       "FROM JOBLOG LEFT JOIN CLIENT ON CLIENT.CLIENTID = JOBLOG.ACCTNO")
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
        + QStringLiteral(" ORDER BY JOBLOG.ACCTNO, JOBLOG.JOB");
    QList<StatusReportRow> out;
    QStringList jobs;
    m_db.forEach(sql, params, [&](const Row &r) {
        out << StatusReportRow{.acctNo = r.text(QStringLiteral("ACCTNO")),
                               .acctName = r.text(QStringLiteral("ACCTNAME")),
                               .job = r.text(QStringLiteral("JOB")),
                               .desc = r.text(QStringLiteral("JDESC")),
                               .start = r.date(QStringLiteral("STARTDATE")),
                               .due = r.date(QStringLiteral("DUEDATE")),
                               .status = int(r.integer(QStringLiteral("STATUS")))};
        // The jobs are collected in row order for a single call to locations.
        jobs << out.last().job;
        return true;
    });
    // Each row gets the last labour line's date, department and description in its 1 fields and
    // the open operation's in its 2 fields; times are not copied.
    QHash<QString, JobLocation> where2;
    for (const JobLocation &l : locations(jobs))
        where2.insert(l.job, l);
    for (StatusReportRow &s : out) {
        const auto it = where2.constFind(s.job);
        if (it == where2.cend())
            continue;
        if (it->last) {
            s.date1 = it->last->date;
            s.dept1 = it->last->dept;
            s.desc1 = it->last->desc;
        }
        if (it->open) {
            s.date2 = it->open->date;
            s.dept2 = it->open->dept;
            s.desc2 = it->open->desc;
        }
    }
    return out;
}

namespace {

const ResultTable &statusReportTable()
{
    auto text = [](const char *n) { return ResultTable::text(QString::fromLatin1(n)); };
    static const ResultTable table(QStringLiteral("STATUSRPT"),
                                   {text("ACCTNO"), text("ACCTNAME"), text("JOB"), text("DESC"), ResultTable::date(QStringLiteral("STARTDATE")),
                                    ResultTable::date(QStringLiteral("DUEDATE")), ResultTable::whole(QStringLiteral("STATUS")), text("DATE1"),
                                    text("DEPT1"), text("DESC1"), text("DATE2"), text("DEPT2"), text("DESC2")});
    return table;
}

} // namespace

void JobStatusStore::createStatusReportTable(Database &result)
{
    statusReportTable().create(result);
}

void JobStatusStore::fillStatusReportTable(Database &result, const QList<StatusReportRow> &rows)
{
    statusReportTable().fill(result, rows, [](const StatusReportRow &s) {
        // An invalid start or due date is stored as NULL.
        return QVariantList{s.acctNo, s.acctName, s.job, s.desc, s.start.isValid() ? QVariant(s.start) : QVariant(),
                            s.due.isValid() ? QVariant(s.due) : QVariant(), s.status, s.date1, s.dept1, s.desc1, s.date2,
                            s.dept2, s.desc2};
    });
}

QList<ClientEntry> JobStatusStore::clients(QString pattern)
{
    // pattern is taken by value, so the appended * changes only the local copy.
    QString sql = QStringLiteral("SELECT CLIENTID, NAME FROM CLIENT ");
    QVariantList params;
    // An empty pattern or a lone * lists every client. Otherwise a trailing * is added so the
    // pattern matches as a prefix of either the id or the name: "AC" becomes "AC*", then "AC%";
    // "A?C" becomes "A_C%".
    if (!pattern.isEmpty() && pattern != QLatin1String("*")) {
        if (!pattern.endsWith(QLatin1Char('*')))
            pattern += QLatin1Char('*');
        sql += QStringLiteral("WHERE CLIENTID LIKE ? ESCAPE '\\' OR NAME LIKE ? ESCAPE '\\' ");
        params << likePattern(pattern) << likePattern(pattern);
    }
    sql += QStringLiteral("ORDER BY CLIENTID");
    QList<ClientEntry> out;
    m_db.forEach(sql, params, [&](const Row &r) {
        out << ClientEntry{r.text(QStringLiteral("CLIENTID")), r.text(QStringLiteral("NAME"))};
        return true;
    });
    return out;
}

} // namespace dk::cost
