#pragma once

#include "shop/cost/CostRule.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace dk::cost {

// The choices of the work-in-process selection panel at one Apply: what the
// overdue and cost views build from, and what their reports name.
struct WipCriteria {
    enum Sort { ByDate = 0, ByJob = 1 };
    enum Status { Open = 0, Closed = 1, Both = 2 };

    bool dateRange = true;
    QDate first, last;       // both days included whole
    int sort = ByDate;
    int status = Open;
    bool jobRange = false;
    QString firstJob = QStringLiteral("00000000"), lastJob = QStringLiteral("00000000");

    // The defaults of Reset: today to today, by date, open jobs, all jobs.
    static WipCriteria defaults(const QDate &today);

    // The texts of the report's two formulas: DateRange, "Date Range: All
    // Dates" or "... mm/dd/yyyy to mm/dd/yyyy"; Criteria, "This Report
    // Includes: Open Jobs, Sorted by Date and for All Jobs".
    QString dateRangeText() const;
    QString criteriaText() const;

    // The bookings the cost module prices for these choices.
    CostScope costScope() const;

    // Conditions on JOBLOG for a statement (status, order-date range, job
    // range), each starting with " AND ", values appended to params. The
    // order-date range is left out when withDates is false.
    QString jobLogConditions(QVariantList *params, bool withStatus = true, bool withDates = true) const;
};

} // namespace dk::cost
