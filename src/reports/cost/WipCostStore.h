#pragma once

#include "WipCriteria.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace dk::db { class Database; }

namespace dk::cost {

// The work-in-process cost of the chosen jobs, kept in a view's result
// database: SUMCOST one row per job (material and labour cost and retail and
// their totals), SUMCOSTDETAIL one row per job and department (labour) and
// per job and stock item (material, with its stock category). Every figure
// comes from the cost module, so each job's totals are the sums of its
// detail rows.
class WipCostStore {
public:
    static void createTables(db::Database &result);

    // Refills both tables for the choices, in four stages, calling `step`
    // with each stage's status text.
    static void build(db::Database &main, db::Database &result, const WipCriteria &c,
                      const std::function<void(const QString &)> &step);

    // The grids' statements.
    static QString summarySql(int sort);
    static QString detailSql();
};

} // namespace dk::cost
