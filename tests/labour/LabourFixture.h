#pragma once

#include "QtPrinters.h"
#include "ShopTest.h"
#include "WidgetDriver.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace dk::labour { class JobLinesView; }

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

    // Data Files - Jobs opened as the shell hosts it.
    labour::JobLinesView *openJobLines();
    // A new line of Data Files - Jobs filled in as a user fills it, from the
    // Empl ID box that has the focus, the day's date kept: employee,
    // operation, start and end ("hhmm").
    static void fillJobLine(const QString &empl, const QString &code, const QString &start, const QString &end);
};

} // namespace dk::test
