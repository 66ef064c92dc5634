#pragma once

namespace dk::db { class Database; }

namespace dk::dosimport {

// The loaders the job-entry view runs as it loads: the table loads of
// dos/load (TableLoads), from the DOS folder the program knows, with the
// periodic refresh held off meanwhile (a tick while a load's transaction is
// open would wait on it). A failure shows one warning, "While
// loading <file>:  <number>-<description>", and leaves the table as it was;
// the caller goes on.
void loadJobLog(db::Database &db);   // JOBLOG from Job.log
void loadSalesmen(db::Database &db); // SALESMEN from Salesman.dat
void loadStock(db::Database &db);    // STOCK from Stock.dat, with progress on the main window
void setProd(db::Database &db);      // PROD from Product.dat

} // namespace dk::dosimport
