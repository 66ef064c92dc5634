#include "MasterDataViews.h"

#include "frmConcur.h"
#include "frmDepts.h"
#include "frmEmpl.h"
#include "frmOps.h"
#include "frmProd.h"
#include "frmStockMarkup.h"

#include "viewkit/ViewRegistry.h"

namespace dk::masterdata {

void registerMasterDataViews()
{
    namespace lb = viewkit::listbar;
    auto &r = viewkit::ViewRegistry::instance();
    // Master data show no jobs or labour: the refresh of open views passes them by.
    r.addView({QStringLiteral("PROD"), QStringLiteral("Products"), -1, [] { return new frmProd; }, {lb::DataFiles, 3, QStringLiteral("Products"), QStringLiteral("PRODUCTS")}});
    r.addView({QStringLiteral("EMPL"), QStringLiteral("Employees"), -1, [] { return new frmEmpl; }, {lb::DataFiles, 2, QStringLiteral("Employees"), QStringLiteral("EMPLOYEES")}});
    r.addView({QStringLiteral("DEPTS"), QStringLiteral("Departments"), -1, [] { return new frmDepts; }, {lb::DataFiles, 0, QStringLiteral("Departments"), QStringLiteral("DEPTS")}});
    r.addView({QStringLiteral("OPN"), QStringLiteral("Operations"), -1, [] { return new frmOps; }, {lb::DataFiles, 1, QStringLiteral("Operations"), QStringLiteral("OPS")}});
    r.addAction(QStringLiteral("CONCUR"), [] { frmConcur::Start(); }, {lb::DataFiles, 10, QStringLiteral("Break Codes"), QStringLiteral("CONCUR")});
    r.addAction(QStringLiteral("MARKUP"), [] { frmStockMarkup::Start(); }, {lb::DataFiles, 6, QStringLiteral("Stock Markup"), QStringLiteral("MARKUP")});
    // Closing runs each dialog's own close steps (the break codes are numbered and written).
    r.addWindowHooks(hideMasterDataDialogs, [] {
        if (auto *d = frmConcur::instance())
            d->close();
        if (auto *d = frmStockMarkup::instance())
            d->close();
    });
}

void hideMasterDataDialogs()
{
    if (auto *d = frmConcur::instance())
        d->hide();
}

} // namespace dk::masterdata
