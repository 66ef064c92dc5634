#pragma once

#include "WipCriteria.h"

#include <QDate>
#include <QString>

namespace dk::db { class Database; }

namespace dk::cost {

// The overdue work-in-process list, kept in a view's result database:
// MAXJOBS holds each job's last working moment (its last booking that is no
// lunch, break or shift code "88..."), WIPDUE one row per overdue job and
// each place and person of its last working day.
class WipDueStore {
public:
    // The work tables of a new result database.
    static void createTables(db::Database &result);

    // Refills MAXJOBS and WIPDUE from the main database for the choices:
    // jobs of the chosen status due today or earlier, within the order-date
    // and job ranges, with at least one booking. `step` is called before
    // each of the two stages with its status text.
    static void build(db::Database &main, db::Database &result, const WipCriteria &c, const QDate &today,
                      const std::function<void(const QString &)> &step);

    // The grid's statement over WIPDUE in the chosen order.
    static QString selectSql(int sort);

    // "mm/dd/yy h:mm am": the actual start as the list writes it.
    static QString startText(const QDateTime &t);
};

} // namespace dk::cost
