// A dialog a view asks for comes up over the program's window, wherever that
// window stands on the screen, not where the view stands inside it.
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"

#include <QDialog>
#include <QScreen>

using namespace dk;

namespace {

using DialogPlacement = test::ProgramAtDefaultSize;

TEST_F(DialogPlacement, TheClientLookupComesUpCentredOverTheMainWindow)
{
    // The main window in the middle of the screen.
    const QRect screen = w->screen()->availableGeometry();
    w->move(w->pos() + screen.center() - w->frameGeometry().center());
    settle();
    ASSERT_LE((w->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    for (const char *key : {"DRAVICKSINGLE", "INTINV", "ACTSINGLE", "JOBSTATUS"}) {
        SCOPED_TRACE(key);
        viewkit::HostedView *view = choose(QString::fromLatin1(key));
        ASSERT_TRUE(view);
        QRect placed;
        test::whenModal(
            [&placed](QWidget *dlg) {
                placed = dlg->frameGeometry();
                static_cast<QDialog *>(dlg)->reject();
            },
            "dk::viewkit::ClientLookupDialog", view);
        test::WidgetDriver::press(Qt::Key_F, Qt::ControlModifier);
        reactivate();
        ASSERT_TRUE(placed.isValid()) << "the lookup did not come up";
        const QRect window = w->frameGeometry();
        EXPECT_TRUE(window.contains(placed))
            << "the lookup at " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        EXPECT_LE((placed.center() - window.center()).manhattanLength(), 4)
            << "the lookup's centre " << placed.center().x() << "," << placed.center().y() << ", the window's "
            << window.center().x() << "," << window.center().y();
    }
}

} // namespace
