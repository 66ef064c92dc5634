#pragma once

#include <QIcon>
#include <QString>

namespace dk::viewkit {

// The picture of a toolbar tool. A picture that names an image file in the
// program folder ("preview.png") is read from there; otherwise the built-in
// pictures are drawn by name: PREVIEW, PRINTER, RUN, SETUP, BYJOB, BYCUST,
// CLIENT, OPEN, SAVE, POST, and the navigation bar's and terminal list's pictures
// (REFRESH among them). Any other name gives no picture (the tool shows its caption).
QIcon toolPicture(const QString &picture);

} // namespace dk::viewkit
