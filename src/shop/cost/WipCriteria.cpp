/*
 * Holds the choices of the selection panel and turns them into what the reports need: heading
 * texts, a CostScope for the cost queries, and SQL conditions on JOBLOG with their bound values.
 * The flags dateRange and jobRange decide whether the stored day and job bounds are applied; when
 * a flag is off, its bounds are ignored. The Both status adds no condition at all.
 */
#include "WipCriteria.h"

#include "shop/DateRange.h"

namespace dk::cost {

WipCriteria WipCriteria::defaults(const QDate &today)
{
    // Fields not set here keep their member initializers: by date, open jobs, no job range.
    WipCriteria c;
    c.first = today;
    c.last = today;
    return c;
}

QString WipCriteria::dateRangeText() const
{
    if (!dateRange)
        return QStringLiteral("Date Range: All Dates");
    return QStringLiteral("Date Range: ") + shop::dateText(first) + QStringLiteral(" to ") + shop::dateText(last);
}

QString WipCriteria::criteriaText() const
{
    QString text = QStringLiteral("This Report Includes: ");
    switch (status) {
    case Open: text += QStringLiteral("Open Jobs, "); break;
    case Closed: text += QStringLiteral("Closed Jobs, "); break;
    case Both: text += QStringLiteral("Open & Closed Jobs, "); break;
    default: break;
    }
    text += sort == ByDate ? QStringLiteral("Sorted by Date and ") : QStringLiteral("Sorted by Job Number and ");
    // For example, a job range from 00001234 to 00001234 gives "for Job 00001234 only".
    if (!jobRange)
        text += QStringLiteral("for All Jobs");
    else if (firstJob != lastJob)
        text += QStringLiteral("Jobs from ") + firstJob + QStringLiteral(" to ") + lastJob;
    else
        text += QStringLiteral("for Job ") + firstJob + QStringLiteral(" only");
    return text;
}

CostScope WipCriteria::costScope() const
{
    CostScope s;
    if (dateRange) {
        s.from = first;
        s.to = last;
    }
    if (jobRange) {
        s.jobFrom = firstJob;
        s.jobTo = lastJob;
    }
    // With Both, neither flag is set, so open and closed jobs are both priced.
    s.openJobsOnly = status == Open;
    s.closedJobsOnly = status == Closed;
    return s;
}

QString WipCriteria::jobLogConditions(QVariantList *params, bool withStatus, bool withDates) const
{
    QString sql;
    // The status is bound as its enum number, 0 for Open or 1 for Closed.
    if (withStatus && (status == Open || status == Closed)) {
        sql += QStringLiteral(" AND JOBLOG.STATUS = ?");
        *params << status;
    }
    if (withDates && dateRange) {
        const QString c = shop::dateRangeSql(QStringLiteral("JOBLOG.STARTDATE"), {first, last}, params);
        // An empty condition from dateRangeSql adds nothing to the statement.
        if (!c.isEmpty())
            sql += QStringLiteral(" AND ") + c;
    }
    if (jobRange) {
        // Both bounds are included and compared as text.
        sql += QStringLiteral(" AND JOBLOG.JOB >= ? AND JOBLOG.JOB <= ?");
        *params << firstJob << lastJob;
    }
    return sql;
}

} // namespace dk::cost
