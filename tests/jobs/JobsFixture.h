#pragma once

#include "QtPrinters.h"
#include "RecordingShell.h"
#include "ShopTest.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include <QTest>
#include <memory>

class QLineEdit;

namespace dk::test {

// The sample shop in a temporary folder, stand-alone mode, a DOS folder,
// the build's program folder, no loaders installed and a recording shell.
class JobsTest : public ShopTest, public WidgetDriver {
protected:
    JobsTest() : WidgetDriver(QSize(760, 560)) {}
    void SetUp() override;
    void TearDown() override;

    // A job register in the DOS folder holding these jobs (records of the database's rows).
    void writeDosJobLog(const QStringList &jobs);
    // The job numbers in the DOS job register, in order.
    QStringList dosJobLog();

    // Text typed into a box: the box is tabbed into, cleared and the text typed.
    void type(QWidget *w, const QString &box, const QString &text);

    std::unique_ptr<RecordingShell> m_shell;
};

} // namespace dk::test
