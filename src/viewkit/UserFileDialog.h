#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace dk::viewkit {

// The name a file the user saves (a job ticket's PDF, a pivot file) goes
// under, asked in the save dialog: titled title, listing filter, offering
// fileName in the user's folders (files::offeredUserFile), never in the
// shop's. named: the name the program writes for the name chosen (an ending
// added), the name itself when not given. A name the program will not
// write is refused first (files::userFileName; writing: what is saved, "a
// report"), as a choice to make again with F1 on where the help says such
// files can be saved; then only a name the program will write, when a file
// stands there, is asked about ("NAME already exists. Do you want to
// replace it?", No first). "" when the dialog is cancelled, the name
// refused or the file there kept.
QString userFileToSave(const QString &title, const QString &fileName, const QString &filter, const QString &writing,
                       QWidget *parent, const std::function<QString(const QString &)> &named = {});

} // namespace dk::viewkit
