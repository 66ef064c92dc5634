#pragma once

#include <QString>

namespace dk::labour {

// Registers the time card (list-bar key TIMECARD) and the job labour-line
// editor (JOB) with the view registry.
void registerLabourViews();

// Hosts the labour-line editor and shows a job's lines there (what the
// job-entry view offers through viewkit::openJobLines).
void openJobLinesEditor(const QString &job);

} // namespace dk::labour
