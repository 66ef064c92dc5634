#pragma once

#include "platform/Outcome.h"

#include <QString>

namespace dk::db { class Database; }

namespace dk::dosimport {

// The loaders the job-entry view runs as it loads. Each works on the
// connection handed to it, creates its table when it is missing,
// and fills it from its DOS file (found in dosDir, or in the current folder
// while no DOS folder is known) only while the table is empty: the test and
// the load run in one write transaction, so of two stations loading at once
// one loads and the other finds the rows. A failure shows one warning,
// "While loading <file>:  <number>-<description>", and leaves the table as
// it was; the caller goes on.
void loadJobLog(db::Database &db);   // JOBLOG from Job.log
void loadSalesmen(db::Database &db); // SALESMEN from Salesman.dat
void loadStock(db::Database &db);    // STOCK from Stock.dat
void setProd(db::Database &db);      // PROD from Product.dat

// The stock file's load into db: done, or a failure in its own words: path +
// " or " + the database's path + " not found." when either file is missing;
// otherwise "While loading Stock.dat:  " with the error's number and
// description. clearFirst empties STOCK first, in the same transaction.
Outcome loadStockFile(const QString &path, db::Database &db, bool clearFirst);

} // namespace dk::dosimport
