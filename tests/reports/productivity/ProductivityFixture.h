#pragma once

#include "PdfText.h"
#include "TestServices.h"
#include "platform/db/Database.h"
#include "viewkit/Shell.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dk::viewkit { class ReportView; }

namespace dk::test {

// The main window's services as the views use them; status and progress
// are noted.
class ProductivityShell : public viewkit::Shell {
public:
    QStringList log;
    QWidget window;

    void setStatus(const QString &text) override { log << QStringLiteral("status:") + text; }
    void setProgressMin(int) override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void host(const QString &) override {}
    bool isOpen(const QString &) const override { return false; }
    viewkit::HostedView *openView(const QString &) const override { return nullptr; }
    void refreshOpenViews() override {}
    void hideViews() override {}
    void unloadAllForms() override {}
    QWidget *mainWindow() override { return &window; }
    QRect mainWindowGeometry() const override { return window.frameGeometry(); }
    bool mainWindowMaximized() const override { return window.isMaximized(); }
};

// A data folder with a new database (the sample shop, or an empty shop with
// the standard break codes), the report templates and the toolbar layouts;
// today is Monday 08/27/2007.
class ProductivityTest : public ServicesTest {
protected:
    void SetUp() override { setUpShop(true); }
    void TearDown() override;
    void setUpShop(bool sample);

    QString dataDir() const { return path(QStringLiteral("data/")); }
    QString dbPath() const { return dataDir() + QStringLiteral("hvdata.mdb"); }
    db::Database &db();

    // Books labour as the terminals do: a MODA row (and the employee's
    // minutes of the day). An end before the start runs past midnight.
    void book(const QDate &day, const QString &empl, const QString &in, const QString &out, const QString &job, const QString &code);
    void addEmployee(const QString &id, const QString &name, double hoursPerDay);
    void addDept(const QString &id, const QString &name, double hoursPerDay);
    void addOperation(const QString &dept, const QString &opn, const QString &desc, double percent);
    void addJob(const QString &job, const QString &client);

    // Prints the view's report into a PDF and returns its pages' text.
    QStringList printPdf(viewkit::ReportView &view);

    ProductivityShell m_shell;
};

} // namespace dk::test
