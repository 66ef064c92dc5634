// Renders every master-data view and dialog to PNG files, with the sample
// shop loaded, so that they can be looked at: masterdata_render <folder>.
#include "masterdata/frmConcur.h"
#include "masterdata/frmDepts.h"
#include "masterdata/frmEmpl.h"
#include "masterdata/frmOps.h"
#include "masterdata/frmProd.h"
#include "masterdata/frmStockMarkup.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;
using namespace dk::masterdata;

namespace {
void shoot(QWidget *w, const QString &file, QSize size = {})
{
    if (size.isValid())
        w->resize(size);
    w->show();
    QTest::qWait(50);
    w->grab().save(file);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir tmp;
    Settings settings(tmp.filePath(QStringLiteral("settings.ini")));
    installSettings(&settings);
    test::ScriptedPrompter prompter;
    installPrompter(&prompter);
    state().gDBPath = tmp.filePath(QStringLiteral("hvdata.mdb"));
    CreateNewDatabase(state().gDBPath);
    FillSampleShop(state().gDBPath);
    LoadBreakCodes(state().gDBPath);

    const QSize viewSize(820, 560);
    auto *prod = new frmProd;
    shoot(prod, out + "/products.png", viewSize);
    prod->startEdit();
    shoot(prod, out + "/products-edit.png", viewSize);
    auto *empl = new frmEmpl;
    shoot(empl, out + "/employees.png", viewSize);
    empl->startEdit();
    shoot(empl, out + "/employees-edit.png", viewSize);
    auto *depts = new frmDepts;
    depts->moveNext();
    shoot(depts, out + "/departments.png", viewSize);
    depts->startEdit();
    shoot(depts, out + "/departments-edit.png", viewSize);
    auto *ops = new frmOps;
    ops->moveNext();
    shoot(ops, out + "/operations.png", viewSize);
    ops->startEdit();
    shoot(ops, out + "/operations-edit.png", viewSize);

    db::Database::open(state().gDBPath)->exec(QStringLiteral("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('77001', 6), ('77002', 7)"));
    auto *concur = frmConcur::Start();
    shoot(concur, out + "/breakcodes.png");
    auto *markup = frmStockMarkup::Start();
    shoot(markup, out + "/stockmarkup.png");
    return 0;
}
