#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

namespace dk::labour {

// The jobs on file, in order; a database error is shown over owner and
// gives none.
QStringList jobsOnFile(QWidget *owner);
// Refills a job picker with the jobs on file, keeping the text typed in it
// with no item chosen and raising no signal; a database error is shown over
// owner and leaves the list empty.
void loadJobList(QComboBox *picker, QWidget *owner);

} // namespace dk::labour
