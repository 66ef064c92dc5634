#pragma once

#include "QtPrinters.h"
#include "ShopTest.h"
#include "WidgetDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace dk::test {

// A fresh database with the sample shop, the program state pointing at it,
// stand-alone mode, an empty DOS folder and the build's program folder.
class LabourTest : public ShopTest, public WidgetDriver {
protected:
    LabourTest() : WidgetDriver(QSize(820, 600)) {}
    void SetUp() override;

    int count(const QString &table) { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
    // A DOS file's bytes ("" when it is missing).
    QByteArray dosFile(const QString &name) const;
    // The row counts of every table a booking writes.
    QString counts();
};

} // namespace dk::test
