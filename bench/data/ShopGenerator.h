#pragma once

#include <QString>

namespace dk::bench {

// Sizes of a generated shop. The defaults are a shop of realistic size with
// years of history.
struct ShopSize {
    int jobs = 10000;
    int jobLines = 1000000;   // JOB rows (labour lines and material pairs)
    int modaRows = 1000000;   // MODA rows
    int employees = 40;
    int departments = 8;
    int stockItems = 300;
    int clients = 800;
};

// Makes a new database at path (it must not exist) with every table the
// program reads and fills it with generated, consistent data. Deterministic:
// the same size gives the same data.
void generateShop(const QString &path, const ShopSize &size = {});

// Returns the path of a cached generated database of this size in the
// system's temporary folder, generating it on first use. Benchmarks copy it
// before changing it.
QString cachedShop(const ShopSize &size = {});

// A fresh copy of the cached shop under the given file name in the same
// folder, for a benchmark that changes it.
QString copyOfCachedShop(const QString &fileName, const ShopSize &size = {});

} // namespace dk::bench
