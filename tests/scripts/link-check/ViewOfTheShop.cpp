// A source of a view library that includes a header of its own library, a
// header beside it, and a header of the DOS files library.
#include "ViewOfTheShop.h"
#include "shop/jobs/JobStore.h"
#include "dos/files/DosFile.h"
#include <QString>
