// Every header of one library that stands apart from widgets (the shop, the
// DOS loading), compiled and linked with nothing but that library's own link
// line (see CMakeLists.txt).
#include "ProbeHeaders.h"

#if defined(QT_WIDGETS_LIB) || defined(QWIDGET_H)
#error "The library brings in Qt Widgets."
#endif

int main()
{
    return 0;
}
