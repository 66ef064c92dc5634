// A view chosen in the list bar takes the keys at once: the focus goes into
// it (its job box, its employee box, its first entry box), and the keys a
// user presses next, sent where the focus is, do what they say. So does
// the Archive Jobs dialog.
#include "PdfText.h"
#include "ProgramFixture.h"
#include "Waits.h"
#include "WhenModal.h"
#include "WidgetDriver.h"
#include "WipPanelClicks.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/report/TemplateInstall.h"
#include "reports/cost/JobByClient.h"
#include "shop/DateRange.h"
#include "reports/cost/JobReportView.h"
#include "reports/cost/WipSelectionPanel.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportView.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/ViewRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace dk;

namespace {

class ViewFocus : public test::ProgramAtDefaultSize {
protected:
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

// The keys typed the moment a view opens start a new entry in the box that
// has the focus, as in a box entered with Tab: a type-ahead box holding
// "<All>", "*" or "01" takes the first key instead of dropping it. The same
// holds when the user comes back to the view from another one.
TEST_F(ViewFocus, TheFirstKeysTypedInAViewStartANewEntryWhenItOpensAndWhenTheUserComesBack)
{
    struct Entry {
        const char *typed; // then Enter, when the view takes a choice on Enter
        const char *box;   // what the box holds then
        const char *shows; // what the view shows then
    };
    const struct {
        const char *key;
        const char *box;
        const char *shown; // a label, or a grid's column ("grdView:Job #")
        bool enter;
        Entry entries[2]; // when the view opens, and when the user comes back to it
    } views[] = {
        {"TIMECARD", "cboEmplID", "lblEmplName", false, {{"03", "03", "Dana O'Neil"}, {"05", "05", "Lee Chen"}}},
        {"WIPLIST", "cboClient", "grdView:Job #", false,
         {{"Har", "Harbor Realty", "00001004 00001010"}, {"Sun", "Sunrise Bakery", "00001006 00001012"}}},
        {"ACTSINGLE", "cboJob2", "lblClient", true, {{"1005", "00001005", "O'Brien & Sons"}, {"1008", "00001008", "Blue Oak Dental"}}},
        {"DRAVICKSINGLE", "cboJob2", "lblClient", true,
         {{"1005", "00001005", "O'Brien & Sons"}, {"1008", "00001008", "Blue Oak Dental"}}},
        {"PIVOT", "page_Client", "", false, {{"Har", "Harbor Realty", ""}, {"Sun", "Sunrise Bakery", ""}}},
        {"OPN", "txtDeptID", "lblName", true, {{"03", "03", "Bindery"}, {"02", "02", "Press"}}},
        {"EMPLPROD", "cboEmplID", "lblName", false, {{"03", "03", "Dana O'Neil"}, {"05", "05", "Lee Chen"}}},
        {"SHIFT", "cboEmplID", "lblName", false, {{"03", "03", "Dana O'Neil"}, {"05", "05", "Lee Chen"}}},
        {"SUMSHIFT", "cboEmplID", "lblName", false, {{"03", "03", "Dana O'Neil"}, {"05", "05", "Lee Chen"}}},
        {"TIMECLOCK", "cboEmplID", "lblName", false, {{"03", "03", "Dana O'Neil"}, {"05", "05", "Lee Chen"}}},
        {"DEPTPRODUCTION", "cboDept", "lblDept", false, {{"02", "02", "Press"}, {"03", "03", "Bindery"}}},
        {"JOBSTATUS", "cboJob2", "lblClient", true, {{"1005", "00001005", "O'Brien & Sons"}, {"1008", "00001008", "Blue Oak Dental"}}},
        {"INTINV", "cboJob2", "lblClient", true, {{"1005", "00001005", "O'Brien & Sons"}, {"1008", "00001008", "Blue Oak Dental"}}},
    };
    auto boxText = [](QWidget *box) {
        if (auto *c = qobject_cast<QComboBox *>(box))
            return c->currentText();
        if (auto *e = qobject_cast<QLineEdit *>(box))
            return e->text();
        return QStringLiteral("(no box)");
    };
    auto shownText = [](QWidget *view, const QString &shown) {
        if (shown.isEmpty())
            return QString();
        if (!shown.contains(QLatin1Char(':'))) {
            auto *l = view->findChild<QLabel *>(shown);
            return l ? l->text() : QStringLiteral("(no label %1)").arg(shown);
        }
        auto *grid = view->findChild<QTableView *>(shown.section(QLatin1Char(':'), 0, 0));
        if (!grid)
            return QStringLiteral("(no grid)");
        const QAbstractItemModel *m = grid->model();
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == shown.section(QLatin1Char(':'), 1))
                for (int r = 0; r < m->rowCount(); ++r)
                    cells << m->index(r, c).data().toString();
        cells.sort();
        return cells.join(QLatin1Char(' '));
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &v : views) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(v.key), pass ? QStringLiteral("come back to") : QStringLiteral("opened")).toStdString());
            viewkit::HostedView *view = choose(QString::fromLatin1(v.key));
            ASSERT_TRUE(view);
            ASSERT_EQ(focusName(), v.box);
            const Entry &e = v.entries[pass];
            test::WidgetDriver::typeHere(QString::fromLatin1(e.typed));
            if (v.enter)
                test::WidgetDriver::press(Qt::Key_Return);
            EXPECT_EQ(boxText(view->findChild<QWidget *>(QString::fromLatin1(v.box))).toStdString(), e.box);
            EXPECT_EQ(shownText(view, QString::fromLatin1(v.shown)).toStdString(), e.shows);
        }
    }
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

// The view in front, chosen again in the list bar after a click elsewhere
// (its grid, or the list bar's empty space, which take the focus), puts the
// focus back into its first box as opening it does: the keys typed next
// start a new entry there.
TEST_F(ViewFocus, TheViewInFrontChosenAgainTakesTheKeysInItsFirstBox)
{
    enum class Click { Grid, ListBarSpace };
    const struct {
        const char *key;
        Click click;
    } cases[] = {
        {"DRAVICKSINGLE", Click::Grid},
        {"DRAVICKSINGLE", Click::ListBarSpace},
        {"ACTSINGLE", Click::Grid},
        {"JOBSTATUS", Click::ListBarSpace},
    };
    const QString client = state().db->scalar(QStringLiteral("SELECT ACCTNAME FROM JOBLOG WHERE JOB = '00001004'")).toString();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.click == Click::Grid ? ", its grid clicked" : ", the list bar's empty space clicked"));
        viewkit::HostedView *view = choose(QString::fromLatin1(c.key));
        ASSERT_TRUE(view);
        ASSERT_EQ(focusName(), "cboJob2");
        if (c.click == Click::Grid) {
            auto *grid = view->findChild<QTableView *>();
            ASSERT_TRUE(grid && grid->isVisible());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
        } else {
            QListWidgetItem *item = w->listBar()->findItem(QString::fromLatin1(c.key));
            ASSERT_TRUE(item);
            QListWidget *list = item->listWidget();
            const QRect last = list->visualItemRect(list->item(list->count() - 1));
            ASSERT_LT(last.bottom() + 8, list->viewport()->height()) << "the list bar has no empty space below its items";
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() / 2, last.bottom() + 6));
        }
        settle();
        ASSERT_NE(focusName(), "cboJob2") << "the click left the focus in the box";

        choose(QString::fromLatin1(c.key));
        EXPECT_EQ(focusName(), "cboJob2");
        test::WidgetDriver::typeHere(QStringLiteral("1004"));
        test::WidgetDriver::press(Qt::Key_Return);
        EXPECT_EQ(view->findChild<QComboBox *>(QStringLiteral("cboJob2"))->currentText().toStdString(), "00001004");
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("lblClient"))->text().toStdString(), client.toStdString());
    }
    EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
}

// Order Entry -> Archive Jobs opens with the cursor in its Client box,
// whose "<All>" the first letters typed replace, as in a box entered with
// Tab: the box holds the client they begin and the list shows its jobs.
TEST_F(ViewFocus, ArchiveJobsTakesTheFirstLettersOfAClientTypedAsItOpens)
{
    QString focus, client;
    QStringList jobs;
    test::whenModal(
        [&](QWidget *dlg) {
            EXPECT_TRUE(test::waitUntil([dlg] { return dlg->isActiveWindow(); })) << "the dialog is not active";
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            test::WidgetDriver::typeHere(QStringLiteral("Har"));
            if (auto *box = dlg->findChild<QComboBox *>(QStringLiteral("cboClientID")))
                client = box->currentText();
            if (auto *list = dlg->findChild<QListWidget *>(QStringLiteral("lstJob")))
                for (int i = 0; i < list->count(); ++i)
                    jobs << list->item(i)->text();
            static_cast<QDialog *>(dlg)->reject();
        },
        "dk::jobs::ArchiveJobsDialog", w);
    m_accessAnswers.push_back(true); // Order Entry asks for the master access code
    clickListItem(w, QStringLiteral("ARCHIVEJOBS"));
    EXPECT_EQ(focus.toStdString(), "cboClientID");
    EXPECT_EQ(client.toUpper().toStdString(), "HARBOR");
    EXPECT_EQ(jobs.join('|').toStdString(), "00001004 - Open house flyers|00001010 - Listing brochure, 8 pages");
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

// A button's accelerator works wherever the focus is in its view: in the
// work-in-process views, with the focus in a box of the job range, Alt+A
// applies the choices, the range typed there included, as a click on Apply
// does, the box settled as the click settles it ("1005" shows as
// "00001005"), and Alt+R sets the defaults back as a click on Reset does.
TEST_F(ViewFocus, ApplyAndResetAnswerTheirAcceleratorsInTheJobRangeBoxes)
{
    const auto jobsShown = [](viewkit::ReportView *view) {
        QStringList jobs;
        const viewkit::QueryGridModel *m = view->gridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            if (const QString job = m->value(r, QStringLiteral("JOB")).toString(); !jobs.contains(job))
                jobs << job;
        return jobs;
    };
    for (const char *key : {"WIPDRAVICK", "WIPDUE"}) {
        SCOPED_TRACE(key);
        auto *view = qobject_cast<viewkit::ReportView *>(choose(QString::fromLatin1(key)));
        ASSERT_TRUE(view);
        auto *panel = view->findChild<cost::WipSelectionPanel *>();
        ASSERT_TRUE(panel);
        // Every date, open and closed jobs, applied with the mouse.
        test::chooseOnPanel(panel, 0, panel->optDates[0]);
        test::chooseOnPanel(panel, 2, panel->optStatus[2]);
        QTest::mouseClick(panel->btnApply, Qt::LeftButton);
        const QStringList everyJob = jobsShown(view);
        QStringList inRange;
        for (const QString &job : everyJob)
            if (job == QLatin1String("00001004") || job == QLatin1String("00001005"))
                inRange << job;
        ASSERT_FALSE(inRange.isEmpty());
        ASSERT_NE(inRange, everyJob);

        // The range typed into its boxes, then Alt+A in the second.
        QTest::mouseClick(panel->btnSel[3], Qt::LeftButton);
        QTest::mouseClick(panel->optJobs[1], Qt::LeftButton);
        test::WidgetDriver::clickInto(panel->txtJob[0]);
        test::WidgetDriver::typeHere(QStringLiteral("1004"));
        test::WidgetDriver::press(Qt::Key_Return);
        test::WidgetDriver::typeHere(QStringLiteral("1005"));
        ASSERT_EQ(focusName(), "txtJob1");
        test::WidgetDriver::press(Qt::Key_A, Qt::AltModifier);
        QTest::qWait(300); // the button's click follows its accelerator
        test::WidgetDriver::settle();
        EXPECT_EQ(jobsShown(view).join(QLatin1Char(' ')).toStdString(), inRange.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(panel->txtJob[1]->text().toStdString(), "00001005");
        EXPECT_EQ(focusName(), "txtJob1");

        // Alt+R in the first box: the defaults, all jobs among them.
        test::WidgetDriver::clickInto(panel->txtJob[0]);
        ASSERT_EQ(focusName(), "txtJob0");
        test::WidgetDriver::press(Qt::Key_R, Qt::AltModifier);
        QTest::qWait(300);
        test::WidgetDriver::settle();
        EXPECT_TRUE(panel->optJobs[0]->isChecked());
        EXPECT_EQ(panel->txtJob[0]->text().toStdString(), "00000000");
        EXPECT_EQ(panel->txtJob[1]->text().toStdString(), "00000000");
    }
    EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
}

// After a refused save, and after No to "Unsaved Changes" when another view
// is chosen, the keys go on in the box the user typed in: the focus is back
// there, not in the list bar, and the text typed is neither selected nor
// replaced. In Order Entry a start date begun with "0" is refused; the
// rest of it, typed next, makes a whole date, and F10 saves it. Each
// message takes the focus while it is up, as a dialog does.
TEST_F(ViewFocus, AfterARefusalTheKeysGoOnInTheBoxTheUserTypedIn)
{
    enum class Road { F10, AnotherView };
    m_accessAnswers.push_back(true); // Order Entry asks for the master access code
    viewkit::HostedView *orders = choose(QStringLiteral("ORDERS"));
    ASSERT_TRUE(orders);
    const QString job = test::WidgetDriver::label(orders, QStringLiteral("lblJobNo"));
    ASSERT_FALSE(job.isEmpty());
    const struct {
        Road road;
        const char *rest; // the start date's keys after its "0"
        QDate saved;
    } cases[] = {{Road::F10, "7012007", QDate(2007, 7, 1)}, {Road::AnotherView, "7022007", QDate(2007, 7, 2)}};
    for (const auto &c : cases) {
        const Road road = c.road;
        SCOPED_TRACE(road == Road::F10 ? "F10" : "another view chosen, then No");
        test::WidgetDriver::press(Qt::Key_F2);
        ASSERT_EQ(focusName(), "txtStartDate");
        test::WidgetDriver::typeHere(QStringLiteral("0"));
        nextPromptIsADialog();
        m_prompter.answer(Prompter::Answer::Ok);
        if (road == Road::F10) {
            test::WidgetDriver::press(Qt::Key_F10);
        } else {
            nextPromptIsADialog();
            m_prompter.answer(Prompter::Answer::No);
            choose(QStringLiteral("SUMSHIFT"));
            EXPECT_EQ(w->title().toStdString(), "Order Entry");
        }
        EXPECT_EQ(m_prompter.messages().value(0).toStdString(), "Start Date \"0//\" is not a date (mm/dd/yyyy).");
        EXPECT_EQ(focusName(), "txtStartDate");
        test::WidgetDriver::typeHere(QString::fromLatin1(c.rest));
        EXPECT_EQ(test::WidgetDriver::box(orders, QStringLiteral("txtStartDate"))->text(), shop::dateText(c.saved));
        test::WidgetDriver::press(Qt::Key_F10);
        EXPECT_FALSE(orders->isEditing());
        EXPECT_EQ(state().db->scalar(QStringLiteral("SELECT STARTDATE FROM JOBLOG WHERE JOB = ?"), {job}).toDate(), c.saved);
        EXPECT_EQ(m_prompter.messages().size(), road == Road::F10 ? 1 : 2) << m_prompter.messages().join('|').toStdString();
        m_prompter.clear();
    }
}

// An Alt chord that is the accelerator of no button of the view types no
// letter: in the job box of every job view, a number, then Alt and a
// letter, leaves the number as typed, and Enter shows its job. So does the
// time card's employee box.
TEST_F(ViewFocus, AnAltLetterThatIsNoAcceleratorTypesNothing)
{
    const struct {
        const char *view;
        const char *typed;
        Qt::Key letter;    // with Alt
        const char *held;  // what the box holds after Enter
        const char *label; // a label of the view, and what it shows then
        const char *shows;
    } cases[] = {
        {"DRAVICKSINGLE", "1007", Qt::Key_C, "00001007", "lblClient", "Acme Hardware"},
        {"INTINV", "1007", Qt::Key_C, "00001007", "lblClient", "Acme Hardware"},
        {"ACTSINGLE", "1007", Qt::Key_C, "00001007", "lblClient", "Acme Hardware"},
        {"JOBSTATUS", "1007", Qt::Key_C, "00001007", "lblClient", "Acme Hardware"},
        {"JOB", "1007", Qt::Key_Q, "00001007", "lblClient", "Acme Hardware"},
        {"TIMECARD", "03", Qt::Key_K, "03", "lblEmplName", "Dana O'Neil"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.view) + ": " + c.typed + ", then Alt+" + QKeySequence(c.letter).toString().toStdString());
        viewkit::HostedView *view = choose(QString::fromLatin1(c.view));
        ASSERT_TRUE(view);
        auto *box = qobject_cast<QComboBox *>(QApplication::focusWidget());
        ASSERT_TRUE(box && view->isAncestorOf(box));
        test::WidgetDriver::typeHere(QString::fromLatin1(c.typed));
        test::WidgetDriver::press(c.letter, Qt::AltModifier);
        EXPECT_EQ(box->currentText().toStdString(), c.typed);
        test::WidgetDriver::press(Qt::Key_Return);
        EXPECT_EQ(box->currentText().toStdString(), c.held);
        EXPECT_EQ(test::WidgetDriver::label(view, QString::fromLatin1(c.label)).toStdString(), c.shows);
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
        m_prompter.clear();
    }
}

} // namespace
