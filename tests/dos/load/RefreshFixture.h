#pragma once

#include "ImportFixture.h"

#include <QDate>

namespace dk::test {

// The refresh tests' shop: today is 27 August 2007.
class RefreshTest : public ImportTest {
protected:
    static QDate today() { return QDate(2007, 8, 27); }
    // The one row of the cross-station refresh lock.
    bool lockRow();
    // A job, its line of today in the day file and its detail file.
    void writeToday();
};

} // namespace dk::test
