#pragma once

#include <QDate>
#include <QString>

namespace dk::bench {

// Sizes of a generated DOS folder of a large shop.
struct DosShopSize {
    int stockItems = 10000;  // stock.dat (ids 0000 to 9999)
    int jobs = 20000;        // Job.log
    int dayLines = 10000;    // today's transaction file
    int jobsToday = 300;     // jobs with transactions today, each with its detail file
    int employees = 40;
    int departments = 8;
};

// Writes the DOS version's files of a shop into folder (made when missing):
// break codes, employees, departments with their operations and standards,
// products, salesmen, stock, the job register, the day file of `day` and the
// detail files of every job booked that day (with older lines too).
// Deterministic.
void generateDosFolder(const QString &folder, const QDate &day, const DosShopSize &size = {});

// A cached generated DOS folder in the system's temporary folder, made on
// first use. Ends in "/".
QString cachedDosFolder(const QDate &day, const DosShopSize &size = {});

} // namespace dk::bench
