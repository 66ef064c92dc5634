#pragma once

#include <functional>

namespace dk::db { class Database; }

namespace dk::jobs {

// The loaders the job-entry view runs as it loads, so that the tables it
// reads exist and are filled from the DOS version's files when they are
// empty, on the connection the view hands them. Each reports its own failure
// and returns; the view goes on. The DOS import installs them (app/ wires
// it); one left empty does nothing.
struct JobLoaders {
    std::function<void(db::Database &)> loadJobLog;   // JOBLOG, from Job.log
    std::function<void(db::Database &)> loadSalesmen; // SALESMEN, from Salesman.dat
    std::function<void(db::Database &)> loadStock;    // STOCK, from Stock.dat
    std::function<void(db::Database &)> setProd;      // PROD, from Product.dat
};

JobLoaders &jobLoaders();

} // namespace dk::jobs
