#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

namespace dk::report {

// The report templates the program ships (built in from reports/), by name.
QStringList reportTemplateNames();

// Copies the shipped templates into the data folder. A template that is
// already there is kept unless `replace` is set. Done, or the failure of the
// first template that could not be written.
Outcome installReportTemplates(const QString &dataDir, bool replace = false);

} // namespace dk::report
