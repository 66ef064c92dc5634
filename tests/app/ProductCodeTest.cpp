// A user's day in compatible mode: a product added in Data Files -
// Products with a one-digit ID, then named by a job in Order Entry. The
// product is one record in both stores, and the job's code finds it.
#include "ProgramFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

using namespace dk;

namespace {

using ProductCode = test::ProgramAtDefaultSize;
using test::WidgetDriver;

TEST_F(ProductCode, AProductAddedAsEightIsTheProductOfAJobWhoseProdCodeIsEight)
{
    QDir(dir()).mkpath(QStringLiteral("dos"));
    state().mode = 1;
    state().dosDir = path(QStringLiteral("dos")) + QLatin1Char('/');

    // Data Files - Products: Ins, 8, Tab, the description, F10.
    ASSERT_TRUE(choose(QStringLiteral("PROD")));
    WidgetDriver::press(Qt::Key_Insert);
    WidgetDriver::typeHere(QStringLiteral("8"));
    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::typeHere(QStringLiteral("Walk cards"));
    WidgetDriver::press(Qt::Key_F10);
    ASSERT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(state().db->scalar(QStringLiteral("SELECT PRODUCTID FROM PROD WHERE \"DESC\" = 'Walk cards'")).toString(), QStringLiteral("08"));
    QFile products(state().dosDir + QStringLiteral("Product.dat"));
    ASSERT_TRUE(products.open(QIODevice::ReadOnly));
    EXPECT_EQ(products.readAll().mid(43), QByteArray("08 Walk cards").leftJustified(43, ' '));

    // Order Entry: Ins, Alt+P to Prod Code, 8, Tab: the product's name shows.
    viewkit::HostedView *orders = choose(QStringLiteral("ORDERS"));
    ASSERT_TRUE(orders);
    WidgetDriver::press(Qt::Key_Insert);
    WidgetDriver::press(Qt::Key_P, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtProdCode"));
    WidgetDriver::typeHere(QStringLiteral("8"));
    WidgetDriver::press(Qt::Key_Tab);
    EXPECT_EQ(WidgetDriver::label(orders, QStringLiteral("lblProdDesc")), QStringLiteral("Walk cards"));
    WidgetDriver::press(Qt::Key_F10);
    ASSERT_EQ(m_prompter.messages(), QStringList());
    // The job saved names the product by the code PROD holds it under.
    EXPECT_EQ(state().db->scalar(QStringLiteral("SELECT P.\"DESC\" FROM JOBLOG J JOIN PROD P ON P.PRODUCTID = J.PRODCODE "
                                                "WHERE J.rowid = (SELECT MAX(rowid) FROM JOBLOG)"))
                  .toString(),
              QStringLiteral("Walk cards"));
}

} // namespace
