// A view chosen in the list bar takes the keys at once: the focus goes into
// it (its job box, its employee box, its first entry box), and the keys a
// user presses next, sent where the focus is, do what they say.
#include "PdfText.h"
#include "ProgramFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/report/TemplateInstall.h"
#include "reports/cost/JobPicker.h"
#include "reports/cost/JobReportView.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/ReportView.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/ViewRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

using namespace dk;

namespace {

class ViewFocus : public test::ProgramTest {
protected:
    void prepareProgramFolder() override { putToolbarLayouts(); }

    void SetUp() override
    {
        ProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        w->resize(626, 480);
        QApplication::setActiveWindow(w);
        settle();
    }

    // The view of the key, chosen in the list bar with the mouse.
    viewkit::HostedView *choose(const QString &key)
    {
        clickListItem(w, key);
        settle();
        // On a slow machine a passing window (the list bar's tool tip, shown
        // while a view is still being made) can take the activation for a
        // moment; when it goes, a window manager gives it back to the main
        // window, which the offscreen platform does not. The focus inside
        // the window is what is checked.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(w);
        return w->openView(key);
    }

    static std::string focusName()
    {
        const QWidget *f = QApplication::focusWidget();
        return f ? f->objectName().toStdString() : std::string("(no focus)");
    }
};

TEST_F(ViewFocus, EveryViewOfTheListBarPutsTheFocusIntoItsFirstBox)
{
    const struct {
        const char *key;
        const char *focus; // the widget that has the focus once the view is in front
    } views[] = {
        {"TERMSTATUS", "lstTerms"},   {"TIMECARD", "cboEmplID"},     {"ORDERS", "frmJobLog"},  // the record view's own keys
        {"WIPLIST", "cboClient"},     {"ACTSINGLE", "cboJob2"},      {"DRAVICKSINGLE", "cboJob2"},
        {"PIVOT", "page_Client"},     {"DEPTS", "frmDepts"},         {"OPN", "txtDeptID"},
        {"EMPL", "frmEmpl"},          {"PROD", "frmProd"},           {"JOB", "cboJob2"},
        {"EMPLPROD", "cboEmplID"},    {"SHIFT", "cboEmplID"},        {"SUMSHIFT", "cboEmplID"},
        {"TIMECLOCK", "cboEmplID"},   {"PRODANALYSIS", "grdView"},   {"DEPTPRODUCTION", "cboDept"},
        {"WIPDRAVICK", "grdView"},    {"WIPDUE", "grdView"},         {"JOBSTATUS", "cboJob2"},
        {"INTINV", "cboJob2"},
    };
    QStringList listed;
    for (int g = 0; g < w->listBar()->groupCount(); ++g)
        for (const QString &k : w->listBar()->itemKeys(g))
            if (viewkit::ViewRegistry::instance().view(k))
                listed << k;
    QStringList named;
    for (const auto &v : views)
        named << QString::fromLatin1(v.key);
    EXPECT_EQ(listed, named) << "every view of the list bar has its focus named here";

    for (const auto &v : views) {
        SCOPED_TRACE(v.key);
        viewkit::HostedView *view = choose(QString::fromLatin1(v.key));
        ASSERT_TRUE(view);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(focus == view || view->isAncestorOf(focus));
        EXPECT_EQ(focusName(), v.focus);
        EXPECT_TRUE(focus->isVisible() && focus->isEnabled());
    }
    // Chosen again from behind another view: the focus comes back into it.
    choose(QStringLiteral("TIMECLOCK"));
    choose(QStringLiteral("EMPLPROD"));
    EXPECT_EQ(focusName(), "cboEmplID");
    EXPECT_TRUE(w->openView(QStringLiteral("EMPLPROD"))->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(ViewFocus, F5AndTabWorkAtOnceInTheViewsAUserFoundDeaf)
{
    ASSERT_EQ(report::installReportTemplates(state().dataDir).message(), QString());
    viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeSelected); });
    const struct {
        const char *key;
        const char *title; // printed at the head of the report
    } views[] = {
        {"EMPLPROD", "Employee Production Hours"},
        {"TIMECLOCK", "Employee Time Clock"},
    };
    for (const auto &v : views) {
        SCOPED_TRACE(v.key);
        auto *view = qobject_cast<viewkit::ReportView *>(choose(QString::fromLatin1(v.key)));
        ASSERT_TRUE(view);
        const QString pdf = path(QStringLiteral("%1.pdf").arg(QLatin1String(v.key)));
        view->reportControl().printer()->setOutputFileName(pdf);
        // F4 sends the report to the printer, F5 runs it.
        test::WidgetDriver::press(Qt::Key_F4);
        test::WidgetDriver::press(Qt::Key_F5);
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(test::pdfPages(pdf).join(QLatin1Char('\n')).contains(QLatin1String(v.title)));
        // Tab goes on to the next box of the view.
        const QWidget *before = QApplication::focusWidget();
        test::WidgetDriver::press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), before);
        EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
    }
    viewkit::installPrintScopeAsker(nullptr);
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(ViewFocus, EnterInTheJobBoxOfTheJobViewsShowsTheTypedJobOrSaysItIsNotOnFile)
{
    state().db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNAME, \"DESC\", STATUS) VALUES ('00001013', 'Dana''s Print Shop', 'Price list', 0)"));
    for (const char *key : {"DRAVICKSINGLE", "JOBSTATUS", "ACTSINGLE"}) {
        SCOPED_TRACE(key);
        viewkit::HostedView *view = choose(QString::fromLatin1(key));
        ASSERT_TRUE(view);
        auto *box = view->findChild<QComboBox *>(QStringLiteral("cboJob2"));
        auto *client = view->findChild<QLabel *>(QStringLiteral("lblClient"));
        ASSERT_TRUE(box && client);
        ASSERT_EQ(focusName(), "cboJob2");
        // The box's text is selected: the keys replace it.
        test::WidgetDriver::typeHere(QStringLiteral("1013"));
        test::WidgetDriver::press(Qt::Key_Return);
        EXPECT_EQ(box->currentText(), QStringLiteral("00001013"));
        EXPECT_EQ(client->text(), QStringLiteral("Dana's Print Shop"));
        EXPECT_EQ(m_prompter.messages(), QStringList());

        // A job not on file, or a text that is no job number: said so, and
        // the box shows again the job whose figures are shown.
        for (const char *typed : {"99999999", "12a"}) {
            SCOPED_TRACE(typed);
            test::WidgetDriver::typeHere(QString::fromLatin1(typed));
            test::WidgetDriver::press(Qt::Key_Return);
            EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Job %1 is not on file.").arg(QLatin1String(typed))});
            EXPECT_EQ(box->currentText(), QStringLiteral("00001013"));
            EXPECT_EQ(client->text(), QStringLiteral("Dana's Print Shop"));
            m_prompter.clear();
        }
    }
    // Data Files -> Jobs says it in its note, and its box too shows the
    // job whose lines are shown.
    viewkit::HostedView *lines = choose(QStringLiteral("JOB"));
    ASSERT_TRUE(lines);
    auto *box = lines->findChild<QComboBox *>(QStringLiteral("cboJob2"));
    ASSERT_EQ(focusName(), "cboJob2");
    test::WidgetDriver::typeHere(QStringLiteral("1013"));
    test::WidgetDriver::press(Qt::Key_Return);
    test::WidgetDriver::typeHere(QStringLiteral("99999999"));
    test::WidgetDriver::press(Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("00001013"));
    EXPECT_EQ(lines->findChild<QLabel *>(QStringLiteral("lblNote"))->text(),
              QStringLiteral("Job 99999999 is not on file; still showing job 00001013"));
    EXPECT_EQ(m_prompter.messages(), QStringList());

    // Job Activity's print asks about the job the box and the figures show.
    choose(QStringLiteral("ACTSINGLE"));
    QString selected;
    viewkit::installPrintScopeAsker([&selected](const QString &, const QString &, const QString &, const QString &job, const QString &) {
        selected = job;
        return int(viewkit::ScopeCancelled);
    });
    test::WidgetDriver::typeHere(QStringLiteral("99999999"));
    test::WidgetDriver::press(Qt::Key_Return);
    test::WidgetDriver::press(Qt::Key_F5);
    EXPECT_EQ(selected, QStringLiteral("00001013"));
    viewkit::installPrintScopeAsker(nullptr);
}

// The job views share one toolbar, whose Client tool names Ctrl+F: in each
// of them the key finds a job by its client as the tool does.
TEST_F(ViewFocus, CtrlFFindsAJobByItsClientInEveryJobView)
{
    int asked = 0;
    cost::installJobByClientLookup([&asked](QWidget *) {
        ++asked;
        return QStringLiteral("00001005");
    });
    for (const char *key : {"DRAVICKSINGLE", "INTINV", "ACTSINGLE", "JOBSTATUS"}) {
        SCOPED_TRACE(key);
        viewkit::HostedView *view = choose(QString::fromLatin1(key));
        ASSERT_TRUE(view);
        auto *toolbar = view->findChild<viewkit::ToolbarLayout *>();
        ASSERT_TRUE(toolbar && toolbar->tool(QStringLiteral("CLIENT")));
        EXPECT_TRUE(toolbar->tool(QStringLiteral("CLIENT"))->toolTip().endsWith(QStringLiteral("(Ctrl+F)")));
        const int before = asked;
        test::WidgetDriver::press(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(asked, before + 1);
        EXPECT_EQ(view->findChild<QComboBox *>(QStringLiteral("cboJob2"))->currentText(), QStringLiteral("00001005"));
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("lblClient"))->text(),
                  state().db->scalar(QStringLiteral("SELECT ACCTNAME FROM JOBLOG WHERE JOB = '00001005'")).toString());
    }
    cost::installJobByClientLookup(nullptr);
}

} // namespace
