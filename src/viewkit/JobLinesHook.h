#pragma once

#include <QString>
#include <functional>

namespace dk::viewkit {

// Opens the labour-line editor on a job's lines. The job-entry view offers it
// through this hook; the application installs the labour views' opener. Does
// nothing while none is installed.
using JobLinesOpener = std::function<void(const QString &job)>;

void setJobLinesOpener(JobLinesOpener opener);
bool canOpenJobLines();
void openJobLines(const QString &job);

} // namespace dk::viewkit
