/*
 * Registers the four master-data views and the two dialog actions with the view registry, each
 * with a list-bar item under DataFiles. It also hooks the dialogs into the shell's hiding and
 * closing of windows. Each view is created by the lambda given for it, which returns a new
 * instance on every call.
 */
#include "MasterDataViews.h"

#include "BreakCodesDialog.h"
#include "DepartmentsView.h"
#include "EmployeesView.h"
#include "OperationsView.h"
#include "ProductsView.h"
#include "StockMarkupDialog.h"

#include "viewkit/ViewRegistry.h"

namespace dk::masterdata {

void registerMasterDataViews()
{
    namespace lb = viewkit::listbar;
    auto &r = viewkit::ViewRegistry::instance();
    // Master data show no jobs or labour: the refresh of open views passes them by.
    r.addView({QStringLiteral("PROD"), QStringLiteral("Products"), -1, [] { return new ProductsView; }, {lb::DataFiles, 3, QStringLiteral("Products"), QStringLiteral("PRODUCTS")}});
    r.addView({QStringLiteral("EMPL"), QStringLiteral("Employees"), -1, [] { return new EmployeesView; }, {lb::DataFiles, 2, QStringLiteral("Employees"), QStringLiteral("EMPLOYEES")}});
    r.addView({QStringLiteral("DEPTS"), QStringLiteral("Departments"), -1, [] { return new DepartmentsView; }, {lb::DataFiles, 0, QStringLiteral("Departments"), QStringLiteral("DEPTS")}});
    r.addView({QStringLiteral("OPN"), QStringLiteral("Operations"), -1, [] { return new OperationsView; }, {lb::DataFiles, 1, QStringLiteral("Operations"), QStringLiteral("OPS")}});
    // These two are actions, not views; StockMarkupDialog::start shows the single dialog, creating
    // it only when none exists.
    r.addAction(QStringLiteral("CONCUR"), [] { BreakCodesDialog::start(); }, {lb::DataFiles, 10, QStringLiteral("Break Codes"), QStringLiteral("CONCUR")});
    r.addAction(QStringLiteral("MARKUP"), [] { StockMarkupDialog::start(); }, {lb::DataFiles, 6, QStringLiteral("Stock Markup"), QStringLiteral("MARKUP")});
    // Closing runs each dialog's own close steps (the break codes are numbered and written).
    r.addWindowHooks(hideMasterDataDialogs, [] {
        // instance() gives null once a dialog is gone, so a dialog that is not open is skipped.
        if (auto *d = BreakCodesDialog::instance())
            d->close();
        if (auto *d = StockMarkupDialog::instance())
            d->close();
    });
}

void hideMasterDataDialogs()
{
    // Only the break-code dialog is hidden; the stock-markup dialog is left as it is.
    if (auto *d = BreakCodesDialog::instance())
        d->hide();
}

} // namespace dk::masterdata
