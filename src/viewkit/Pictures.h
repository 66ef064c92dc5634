#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace dk::viewkit {

// The program's own pictures, drawn at run time.
namespace pictures {
QPixmap splash();                        // the splash and About picture
QPixmap groupBackground(const QSize &size); // behind every list-bar group
QPixmap home();                          // on the empty view panel
QIcon item(const QString &pictureKey);   // 32 by 32 list-bar item pictures
QIcon program();                         // the window icon
} // namespace pictures

} // namespace dk::viewkit
