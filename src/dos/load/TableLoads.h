#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <functional>

namespace dk::db { class Database; }

namespace dk::dosimport {

// What a table's load says of its progress: it starts (the records it will
// read, the status text), rows added so far, it ended (loaded or not).
struct TableLoadProgress {
    std::function<void(int records, const QString &status)> start;
    std::function<void(int added)> step;
    std::function<void()> end;
};

// The tables the job-entry view reads, filled from the DOS version's files
// while they are empty. Each works on the connection handed to it, creates
// its table when it is missing, and fills it from its DOS file (found in
// dosFolder, or in the current folder while no DOS folder is known) only
// while the table is empty: the test and the load run in one write
// transaction, so of two stations loading at once one loads and the other
// finds the rows. Done (a missing or empty file loads nothing), or failed
// with "While loading <file>:  <number>-<description>" and the table as it
// was.
Outcome loadJobLogTable(db::Database &db, const QString &dosFolder);   // JOBLOG from Job.log
Outcome loadSalesmenTable(db::Database &db, const QString &dosFolder); // SALESMEN from Salesman.dat
Outcome loadProdTable(db::Database &db, const QString &dosFolder);     // PROD from Product.dat
// STOCK from Stock.dat, with its progress. Where the table is missing it
// fails with dosFolder + "Stock.dat or " + the database's path + " not
// found." when either file is missing.
Outcome loadStockTable(db::Database &db, const QString &dosFolder, const TableLoadProgress &progress);

} // namespace dk::dosimport
