#pragma once

#include <QString>
#include <functional>

namespace dk::dosimport {

// List-bar REFRESHITEMS: asks for the items in "Refresh Data", makes sure the
// DOS folder is known, and reloads the break codes and the chosen items in
// one transaction, with progress on the main window.
void refreshItems();

// Outside compatible mode: the DOS folder from the settings (OldMainDir), or
// asked for until a folder holding "costfile.dat" is chosen (a folder
// without it is named as such), then kept. False when the user cancelled the
// folder prompt: nothing is kept or written, and the action is left. In
// compatible mode the folder start-up took; with none (the mode turned on
// while the program ran stand-alone) the user is told that the next start
// takes it, and the answer is false.
bool makeSureOfDosFolder();

// List-bar IMPORT: the one-time full import behind access code 2 (askCode
// asks it and says whether it was given), a confirmation, exclusive use of
// the database (every other running copy keeps a shared hold on it), a
// verified numbered backup, the import in one transaction and a repair. A
// failure puts the backup back and says so.
void importDataFiles(const std::function<bool()> &askCode);

// The backup's name: dataDir + "hvdata." + the first free number of at least
// three digits.
QString importBackupPath(const QString &dataDir);

// The loaders of the job-entry view (JOBLOG, SALESMEN, STOCK, PROD), put
// into jobs::jobLoaders().
void installJobLoaders();

} // namespace dk::dosimport
