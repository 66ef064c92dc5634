// Renders every master-data view and dialog to PNG files, with the sample
// shop loaded, so that they can be looked at: masterdata_render <folder>.
#include "RenderShop.h"

#include "masterdata/BreakCodesDialog.h"
#include "masterdata/DepartmentsView.h"
#include "masterdata/EmployeesView.h"
#include "masterdata/OperationsView.h"
#include "masterdata/ProductsView.h"
#include "masterdata/StockMarkupDialog.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"

#include <QApplication>

using namespace dk;
using namespace dk::masterdata;

// Builds the sample shop through RenderShop. It then shoots each view once while browsing and once
// in edit mode, and shoots both dialogs as they open.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::RenderShop shop(argc, argv, QStringLiteral(DK_APP_DIR));
    // chopped(1) drops the last character of the path given for an empty name, and each picture
    // name below adds its own '/'.
    const QString out = shop.out(QString()).chopped(1);

    const QSize viewSize(820, 560);
    auto *prod = new ProductsView;
    test::shoot(prod, out + "/products.png", viewSize);
    prod->startEdit();
    test::shoot(prod, out + "/products-edit.png", viewSize);
    auto *empl = new EmployeesView;
    test::shoot(empl, out + "/employees.png", viewSize);
    empl->startEdit();
    test::shoot(empl, out + "/employees-edit.png", viewSize);
    auto *depts = new DepartmentsView;
    // moveNext() steps off the first record before the departments and operations pictures are
    // taken.
    depts->moveNext();
    test::shoot(depts, out + "/departments.png", viewSize);
    depts->startEdit();
    test::shoot(depts, out + "/departments-edit.png", viewSize);
    auto *ops = new OperationsView;
    ops->moveNext();
    test::shoot(ops, out + "/operations.png", viewSize);
    ops->startEdit();
    test::shoot(ops, out + "/operations-edit.png", viewSize);

    // Two extra break codes with RECNUM 6 and 7 are written straight to the database first, so the
    // break-codes dialog reads them when start() opens it.
    db::Database::open(state().dbPath)->exec(QStringLiteral("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('77001', 6), ('77002', 7)"));
    auto *concur = BreakCodesDialog::start();
    test::shoot(concur, out + "/breakcodes.png");
    auto *markup = StockMarkupDialog::start();
    test::shoot(markup, out + "/stockmarkup.png");
    return 0;
}
