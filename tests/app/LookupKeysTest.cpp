// The program's lookup dialogs answered as a user answers them, the keys
// sent where the focus is: Print Pick Slip, chosen in the list bar, and the
// searches of Order Entry, opened with their buttons. OK acts on the row
// the dialog's box names, and a box that names none keeps the dialog up;
// after such a refused OK the keys go on in the box.
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"
#include "shell/ShellActions.h"
#include "viewkit/HostedView.h"
#include "viewkit/LookupDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace dk;
using test::WidgetDriver;

namespace {

class LookupKeys : public test::ProgramAtDefaultSize {
protected:
    enum class Lookup { PickSlip, JobSearch, ClientSearch };

    void SetUp() override
    {
        ProgramAtDefaultSize::SetUp();
        shell::actionHooks().printPickSlip = [this](const QString &, const QString &job) { m_printed << job; };
    }

    // Opens the lookup as a user opens it and runs drive on the dialog once
    // it is up; what the lookup then did: the pick slip's job printed, the
    // job Order Entry shows, or the account number its client search put in.
    QString runLookup(Lookup lookup, const std::function<void(viewkit::LookupDialog *)> &drive)
    {
        m_printed.clear();
        test::whenModal([drive](QWidget *dlg) { drive(static_cast<viewkit::LookupDialog *>(dlg)); }, "dk::viewkit::LookupDialog", w);
        if (lookup == Lookup::PickSlip) {
            m_accessAnswers.push_back(true); // the Order Entry group asks for the master access code
            clickListItem(w, QStringLiteral("PICKSLIP"));
            reactivate();
            return m_printed.join(QLatin1Char('|'));
        }
        QWidget *view = orderEntry();
        if (!view)
            return QStringLiteral("(no Order Entry)");
        QWidget *before = QApplication::focusWidget();
        QTest::mouseClick(view->findChild<QToolButton *>(lookup == Lookup::JobSearch ? QStringLiteral("btnSearch4") : QStringLiteral("btnSearch0")),
                          Qt::LeftButton);
        reactivate();
        // The keys go on where the user typed them.
        EXPECT_EQ(QApplication::focusWidget(), before);
        if (lookup == Lookup::JobSearch)
            return view->findChild<QLabel *>(QStringLiteral("lblJobNo"))->text();
        return view->findChild<QLineEdit *>(QStringLiteral("txtAcctNo"))->text();
    }

    // Order Entry, in front: browsing for the job search, editing its job
    // (F2) for the client search.
    QWidget *orderEntry()
    {
        if (!m_orderEntry) {
            m_accessAnswers.push_back(true);
            m_orderEntry = choose(QStringLiteral("ORDERS"));
        }
        return m_orderEntry;
    }

    static void clickOption(viewkit::LookupDialog *d, int option)
    {
        QTest::mouseClick(d->optSearchBy[option], Qt::LeftButton, {}, QPoint(8, d->optSearchBy[option]->height() / 2));
    }
    static void clickOk(viewkit::LookupDialog *d) { QTest::mouseClick(d->btnAction[0], Qt::LeftButton); }
    // A double-click on the row the dialog's grid highlights.
    static void doubleClickRow(viewkit::LookupDialog *d)
    {
        const QPoint at = d->grdView->visualRect(d->grdView->currentIndex()).center();
        QTest::mouseClick(d->grdView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d->grdView->viewport(), Qt::LeftButton, {}, at);
    }

    QStringList m_printed;
    viewkit::HostedView *m_orderEntry = nullptr;
};

// A key that names no row, then OK or a double-click: the dialog stays up,
// the focus back in its box with the key selected, so that the keys typed
// next replace it (Space no longer presses OK again); OK then takes the row
// they name.
TEST_F(LookupKeys, AfterARefusedOkTheKeysGoOnInTheBox)
{
    waitForTheSplashToGo();
    enum class Refused { Ok, DoubleClick };
    const struct {
        const char *name;
        Lookup lookup;
        const char *typed; // names no row
        Refused refused;
        const char *then;   // typed next, then OK
        const char *chosen; // what the lookup did
    } cases[] = {
        {"Print Pick Slip, OK", Lookup::PickSlip, "9999", Refused::Ok, "1005", "00001005"},
        {"Print Pick Slip, a double-click", Lookup::PickSlip, "00009999", Refused::DoubleClick, "1006", "00001006"},
        {"Order Entry's job search, OK", Lookup::JobSearch, "9999", Refused::Ok, "1005", "00001005"},
        {"Order Entry's job search, a double-click", Lookup::JobSearch, "9999", Refused::DoubleClick, "1007", "00001007"},
        {"Order Entry's client search, OK", Lookup::ClientSearch, "ZZZ", Refused::Ok, "Har", "HARBOR"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lookup == Lookup::ClientSearch) {
            ASSERT_TRUE(orderEntry());
            WidgetDriver::press(Qt::Key_F2); // the job shown is edited
        }
        bool stayedUp = false;
        QString focus, selected;
        const QString chosen = runLookup(c.lookup, [&](viewkit::LookupDialog *d) {
            WidgetDriver::typeHere(QString::fromLatin1(c.typed));
            if (c.refused == Refused::Ok)
                clickOk(d);
            else
                doubleClickRow(d);
            WidgetDriver::settle();
            stayedUp = d->isVisible();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
            selected = d->cboSearch[0]->lineEdit()->selectedText();
            WidgetDriver::press(Qt::Key_Space);
            WidgetDriver::press(Qt::Key_Backspace);
            WidgetDriver::typeHere(QString::fromLatin1(c.then));
            clickOk(d);
            WidgetDriver::settle();
            if (d->isVisible())
                WidgetDriver::press(Qt::Key_Escape);
        });
        EXPECT_TRUE(stayedUp);
        EXPECT_EQ(focus.toStdString(), "cboSearch0");
        EXPECT_EQ(selected.toStdString(), c.typed);
        EXPECT_EQ(chosen.toStdString(), c.chosen);
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
    }
}

// OK acts on the row the box names when the lookup is searched by
// description: a job without a description is listed as "Description N/A
// for Job" and its number, picked in the list or completed from the keys
// typed, and OK takes that job, not the one highlighted before. An empty
// box (the number typed named no job) names none: OK is refused, the dialog
// stays up and nothing is printed.
TEST_F(LookupKeys, OkByDescriptionTakesTheRowTheBoxNames)
{
    waitForTheSplashToGo();
    state().db->exec(QStringLiteral("UPDATE JOBLOG SET \"DESC\" = NULL WHERE JOB = '00001006'"));
    const QString noDescription = QStringLiteral("Description N/A for Job 00001006");
    enum class Named { Picked, Completed, Emptied };
    const struct {
        const char *name;
        Lookup lookup;
        Named named;
        const char *chosen; // what the lookup did
    } cases[] = {
        {"Print Pick Slip, the job picked in the list", Lookup::PickSlip, Named::Picked, "00001006"},
        {"Print Pick Slip, the job completed from D", Lookup::PickSlip, Named::Completed, "00001006"},
        {"Print Pick Slip, the box emptied", Lookup::PickSlip, Named::Emptied, ""},
        {"Order Entry's job search, the box emptied", Lookup::JobSearch, Named::Emptied, "00001001"}, // the job it showed
        {"Order Entry's job search, the job picked in the list", Lookup::JobSearch, Named::Picked, "00001006"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool stayedUp = false;
        QString held, focus;
        const QString chosen = runLookup(c.lookup, [&](viewkit::LookupDialog *d) {
            // Job 00001005 highlighted by its number, then the search by description.
            WidgetDriver::typeHere(QString::fromLatin1(c.named == Named::Emptied ? "00009999" : "1005"));
            WidgetDriver::press(Qt::Key_Return);
            clickOption(d, 1);
            switch (c.named) {
            case Named::Picked: WidgetDriver::pickInList(d->cboSearch[1], noDescription); break;
            case Named::Completed:
                WidgetDriver::clickInto(d->cboSearch[1]);
                WidgetDriver::press(Qt::Key_A, Qt::ControlModifier);
                WidgetDriver::typeHere(QStringLiteral("D"));
                break;
            case Named::Emptied: break;
            }
            held = d->cboSearch[1]->currentText();
            clickOk(d);
            WidgetDriver::settle();
            stayedUp = d->isVisible();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
            if (stayedUp)
                WidgetDriver::press(Qt::Key_Escape);
        });
        EXPECT_EQ(held, c.named == Named::Emptied ? QString() : noDescription);
        EXPECT_EQ(chosen.toStdString(), c.chosen);
        EXPECT_EQ(stayedUp, c.named == Named::Emptied);
        if (stayedUp)
            EXPECT_EQ(focus.toStdString(), "cboSearch1");
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
    }
}

} // namespace
