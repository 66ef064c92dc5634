#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace dk::test {

// What a DOS folder holds of the employees' minutes, by employee and day
// ("05|2007-08-27"): the records of the minutes files ("<xx><empl>.emp") ...
QMap<QString, double> minutesFileDays(const QString &dosFolder);
// ... and the elapsed minutes of the labour lines of the day files
// ("moda0827.07" in either spelling; a material line, with its quantity,
// books none).
QMap<QString, double> dayFileMinutes(const QString &dosFolder);
// Each employee's day on which the two disagree, in words: "05|2007-08-27:
// the day file holds 50 minutes, the minutes file -10". Empty when they agree.
QStringList minutesAgainstDayFiles(const QString &dosFolder);

} // namespace dk::test
