/*
 * Gives the refresh tests two helpers: one reads the refresh lock's flag from the database, and
 * one writes a job, its day-file line and its detail record into the DOS folder.
 */
#include "RefreshFixture.h"

namespace dk::test {

bool RefreshTest::lockRow()
{
    return db().scalar(QStringLiteral("SELECT REFRESHING FROM REFRESHING")).toBool();
}

void RefreshTest::writeToday()
{
    JobFields j;
    writeDos(QStringLiteral("job.log"), lastRecordHeader(2, 255) + jobLogRecord(j));
    // The name moda0827.07 and the detail's date 08/27/07 both match today(), 27 August 2007.
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"));
    writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001"));
}

} // namespace dk::test
