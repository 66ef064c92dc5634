#pragma once

#include <QDate>
#include <QString>

namespace dk::db { class Database; }

namespace dk {

// Fills a new database with a small, consistent sample shop: departments with
// operations and standards, employees, products, stock with markups, clients,
// salesmen, break codes, a dozen jobs and a few days of labour and material.
// Dates run up to today.
void fillSampleShop(const QString &path, const QDate &today);
// The sample's terminal transactions of today, for the shift screens.
void fillSampleShift(db::Database &db, const QDate &today);
// Links the sample shop's labour lines to their transactions in MODA (by
// key, as the time card does).
void linkSampleLabour(db::Database &db);

// The sample shop's finished jobs with their labour and material (called by
// fillSampleShop inside its transaction).
void fillSampleJobCost(db::Database &db, const QDate &today);

} // namespace dk
