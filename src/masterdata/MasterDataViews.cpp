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
    auto &r = viewkit::ViewRegistry::instance();
    // Master data show no jobs or labour: the refresh of open views passes them by.
    r.addView({QStringLiteral("PROD"), QStringLiteral("Products"), -1, [] { return new frmProd; }});
    r.addView({QStringLiteral("EMPL"), QStringLiteral("Employees"), -1, [] { return new frmEmpl; }});
    r.addView({QStringLiteral("DEPTS"), QStringLiteral("Departments"), -1, [] { return new frmDepts; }});
    r.addView({QStringLiteral("OPN"), QStringLiteral("Operations"), -1, [] { return new frmOps; }});
    r.addAction(QStringLiteral("CONCUR"), [] { frmConcur::Start(); });
    r.addAction(QStringLiteral("MARKUP"), [] { frmStockMarkup::Start(); });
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
