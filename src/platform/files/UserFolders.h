#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace dk::files {

// Where a dialog that saves the user's own file (a job ticket's PDF, a
// report printed to a file, a pivot file) opens: in the user's folders,
// never in the shop's. It is the folder the user last saved such a file in
// during this run, whichever dialog it was (one folder for every kind of
// file: the user finds each next to the last); before the first save, the
// user's Documents folder as the desktop knows it (its user-dirs), when it
// is there; else the home folder. A folder that is no longer there, and one
// of the shop's folders (setShopFolders), is passed over.
QString userSaveFolder();
// A file's name in that folder: what the dialog offers first (the folder
// alone for no name).
QString offeredUserFile(const QString &fileName);

// A file written for the user under that name: its folder is offered next.
void userFileSaved(const QString &path);
// The run's last folder forgotten: the next dialog opens as at the start.
void forgetUserFileSaved();

// The shop's folders (the data folder, the database file's, the DOS
// folder), which no such dialog opens in, whatever path names them; handed
// in by the program's start. Returns the rule set before.
using ShopFoldersRule = std::function<QStringList()>;
ShopFoldersRule setShopFolders(ShopFoldersRule rule);

} // namespace dk::files
