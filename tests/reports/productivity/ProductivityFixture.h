#pragma once

#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportShopTest.h"

#include <QDate>
#include <QStringList>

namespace dk::viewkit { class ReportView; }

namespace dk::test {

// The report-view shop for the productivity views; today is Monday
// 08/27/2007.
class ProductivityTest : public ReportShopTest {
protected:
    // Books labour as the terminals do: a MODA row (and the employee's
    // minutes of the day). An end before the start runs past midnight.
    void book(const QDate &day, const QString &empl, const QString &in, const QString &out, const QString &job, const QString &code);
    void addEmployee(const QString &id, const QString &name, double hoursPerDay);
    void addDept(const QString &id, const QString &name, double hoursPerDay);
    void addOperation(const QString &dept, const QString &opn, const QString &desc, double percent);
    void addJob(const QString &job, const QString &client);

    // Prints the view's report into a PDF and returns its pages' text.
    QStringList printPdf(viewkit::ReportView &view);
};

} // namespace dk::test
