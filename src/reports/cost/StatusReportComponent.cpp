#include "StatusReportComponent.h"
#include "shop/cost/JobStatusStore.h"

#include "database/ProgramState.h"
#include "database/ResultTable.h"
#include "database/TempDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/RowInserter.h"
#include "platform/report/ReportControl.h"
#include "platform/report/ReportRun.h"
#include "shop/DateRange.h"
#include "viewkit/FailureBox.h"
#include "viewkit/Shell.h"

#include <QHash>

namespace dk::cost {

using namespace db;

QList<StatusReportRow> StatusReportComponent::rows() const
{
    QStringList where;
    QVariantList params;
    if (m_activeOnly)
        where << QStringLiteral("JOBLOG.STATUS = 0");
    if (!m_allDates) {
        const QString dates = shop::dateRangeSql(QStringLiteral("JOBLOG.STARTDATE"), {m_first, m_last}, &params);
        if (!dates.isEmpty())
            where << dates;
    }
    if (!m_allClients) {
        if (m_clients.isEmpty())
            return {};
        for (const QString &c : m_clients)
            params << c;
        where << QStringLiteral("JOBLOG.ACCTNO IN (%1)").arg(db::placeholders(int(m_clients.size())));
    }
    const QString sql = QStringLiteral("SELECT JOBLOG.JOB AS JOB, JOBLOG.ACCTNO AS ACCTNO, "
                                       "COALESCE(CLIENT.NAME, JOBLOG.ACCTNAME) AS ACCTNAME, JOBLOG.\"DESC\" AS JDESC, "
                                       "JOBLOG.STARTDATE AS STARTDATE, JOBLOG.DUEDATE AS DUEDATE, JOBLOG.STATUS AS STATUS "
                                       "FROM JOBLOG LEFT JOIN CLIENT ON CLIENT.CLIENTID = JOBLOG.ACCTNO")
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
        + QStringLiteral(" ORDER BY JOBLOG.ACCTNO, JOBLOG.JOB");
    QList<StatusReportRow> out;
    QStringList jobs;
    m_db.forEach(sql, params, [&](const Row &r) {
        StatusReportRow s;
        s.job = r.text(QStringLiteral("JOB"));
        s.acctNo = r.text(QStringLiteral("ACCTNO"));
        s.acctName = r.text(QStringLiteral("ACCTNAME"));
        s.desc = r.text(QStringLiteral("JDESC"));
        s.start = r.date(QStringLiteral("STARTDATE"));
        s.due = r.date(QStringLiteral("DUEDATE"));
        s.status = int(r.integer(QStringLiteral("STATUS")));
        out << s;
        jobs << s.job;
        return true;
    });
    QHash<QString, JobLocation> where2;
    for (const JobLocation &l : JobStatusStore(m_db).locations(jobs))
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

// The report's work table: one row per job.
const ResultTable &statusTable()
{
    auto text = [](const char *n) { return ResultTable::text(QString::fromLatin1(n)); };
    static const ResultTable table(QStringLiteral("STATUSRPT"),
                                   {text("ACCTNO"), text("ACCTNAME"), text("JOB"), text("DESC"), ResultTable::date(QStringLiteral("STARTDATE")),
                                    ResultTable::date(QStringLiteral("DUEDATE")), ResultTable::whole(QStringLiteral("STATUS")), text("DATE1"),
                                    text("DEPT1"), text("DESC1"), text("DATE2"), text("DEPT2"), text("DESC2")});
    return table;
}

} // namespace

Outcome StatusReportComponent::run()
{
    try {
        const QList<StatusReportRow> data = rows();
        if (data.isEmpty())
            return Outcome::refused(QStringLiteral("No jobs match the clients, dates and status chosen."));
        TempReportDatabase temp;
        if (const Outcome made = temp.ensure(); !made) {
            viewkit::showFailure(made, viewkit::FailureKind::Error, nullptr, suiteTitle());
            return Outcome::refused(QStringLiteral("Could not create temporary data file for Job Status Report."));
        }
        auto result = temp.open();
        statusTable().create(*result);
        statusTable().fill(*result, data, [](const StatusReportRow &s) {
            return QVariantList{s.acctNo, s.acctName, s.job, s.desc, s.start.isValid() ? QVariant(s.start) : QVariant(),
                                s.due.isValid() ? QVariant(s.due) : QVariant(), s.status, s.date1, s.dept1, s.desc1, s.date2,
                                s.dept2, s.desc2};
        });
        report::ReportControl own;
        report::ReportControl &control = m_printer ? *m_printer : own;
        report::ReportRun run;
        run.dataDir = state().dataDir;
        run.reportName = QStringLiteral("JobStatusClients.rpt");
        run.windowTitle = m_title;
        run.preview = m_preview;
        run.dataFiles.insert(0, temp.path());
        run.connection = result.get();
        QWidget *main = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
        run.mainWindow = main ? main : m_parent.data();
        run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), m_rangeText}
                     << report::FormulaAssignment{QStringLiteral("Criteria"), m_activeOnly ? QStringLiteral("Active jobs only") : QStringLiteral("All jobs")};
        // The dialog shows the report's failure as it stands, without the support request.
        const Outcome printed = report::runReport(control, run);
        if (!printed.ok())
            return Outcome::refused(printed.message());
        return Outcome::done();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

} // namespace dk::cost
