// Every header of the shop library, compiled and linked with nothing but the
// shop's own link line (see CMakeLists.txt).
#include "ShopHeaders.h"

#if defined(QT_WIDGETS_LIB) || defined(QWIDGET_H)
#error "The shop library brings in Qt Widgets."
#endif

int main()
{
    return 0;
}
