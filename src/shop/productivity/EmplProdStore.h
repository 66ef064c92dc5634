#pragma once

#include "platform/db/Row.h"
#include "shop/DateRange.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace dk::db { class Database; }

namespace dk::productivity {

// The statements of the employee production hours: the minutes each
// employee worked per day, from EMPL_SUMMARY (one row per employee and day;
// further rows of a day add up), days with more than 0 minutes only.
class EmplProdStore {
public:
    // The grid: EMPLNO, DATE, MIN and CUMMIN, the running total of MIN from
    // the first row of the result through this one, in the result's order
    // (ascending by day). The employee id and the dates are bound values.
    static QString gridSql(const QString &emplId, const shop::DateRange &range, QVariantList *params);

    // The report's query EmplProd over every employee and day: EMPLNO, NAME,
    // DATE, MIN. It lives in the view's own result database, over links to
    // EMPL_SUMMARY and EMPLOYEES.
    static QString reportQuerySql();
    static void defineReportQuery(db::Database &result);
};

} // namespace dk::productivity
