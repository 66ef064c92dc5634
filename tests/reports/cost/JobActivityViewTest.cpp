// The activity of one job on the sample shop: the picker typed into and
// chosen from, the header and lines shown, and the report of one job or all
// printed from the view's own temporary database (the shared database keeps
// no query of the view).
#include "CostViewFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "reports/cost/JobActivityView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

class JobActivity : public test::CostViewTest {
protected:
    std::unique_ptr<JobActivityView> openView()
    {
        auto v = test::shownActive<JobActivityView>(QSize(900, 560));
        v->afterHosted();
        return v;
    }

    static void type(JobActivityView &v, const QString &keys)
    {
        test::WidgetDriver::typeInto(v.picker(), keys, true);
    }

    QString print(JobActivityView &v, int scope)
    {
        viewkit::installPrintScopeAsker([scope](auto &&...) { return scope; });
        const QString pdf = path(QStringLiteral("activity.pdf"));
        QFile::remove(pdf);
        v.reportControl().printer()->setOutputFileName(pdf);
        test::WidgetDriver::press(Qt::Key_F4);
        test::WidgetDriver::press(Qt::Key_F5);
        if (!QFile::exists(pdf))
            return QString();
        return test::pdfPages(pdf).join(QStringLiteral("\f"));
    }
};

TEST_F(JobActivity, OpensOnTheFirstJobAndShowsATypedJobOnEnter)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Activity - Single Job"));
    EXPECT_EQ(v->picker()->count(), 12);
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001001"));
    EXPECT_EQ(QApplication::focusWidget(), v->picker());
    EXPECT_EQ(v->picker()->lineEdit()->selectedText(), QStringLiteral("00001001"));

    type(*v, QStringLiteral("1003"));
    EXPECT_EQ(v->picker()->currentText(), QStringLiteral("00001003"));
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001003"));
    EXPECT_EQ(v->lblClient->text(), QStringLiteral("City Library"));
    EXPECT_EQ(v->lblStock->text(), QStringLiteral("0205 - 80# GLOSS TEXT"));
    EXPECT_EQ(v->lblEstCost->text(), QStringLiteral("$2,850.00"));
    EXPECT_EQ(v->lblDue->text(), QStringLiteral("08/30/2007"));
    const int lines = db().scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = '00001003'")).toInt();
    EXPECT_EQ(v->gridModel()->rowCount(), lines);
    // In date and start order, a material booking's two rows together.
    EXPECT_EQ(v->gridModel()->index(0, 1).data().toString(), QStringLiteral("08/22/2007"));
    EXPECT_EQ(v->gridModel()->index(0, 2).data().toString(), QStringLiteral("08:00"));
    for (int r = 1; r < v->gridModel()->rowCount(); ++r) {
        if (v->gridModel()->value(r, QStringLiteral("ORDERBY")).toInt() == 2) {
            EXPECT_EQ(v->gridModel()->value(r - 1, QStringLiteral("ORDERBY")).toInt(), 1);
        }
    }

    // A job that is not on file, and text that is no number: said so, and
    // the box shows the view's job again, selected for the next keys.
    type(*v, QStringLiteral("99999999"));
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001003"));
    EXPECT_EQ(v->picker()->lineEdit()->selectedText(), QStringLiteral("00001003"));
    type(*v, QStringLiteral("12a"));
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001003"));
    EXPECT_EQ(v->picker()->currentText(), QStringLiteral("00001003"));
    EXPECT_EQ(m_prompter.messages(), (QStringList{QStringLiteral("Job 99999999 is not on file."), QStringLiteral("Job 12a is not on file.")}));
    m_prompter.clear();

    // Typing alone changes nothing; a step through the list shows the job
    // stepped to at once, also while typed keys wait for their Enter (they
    // are dropped).
    test::WidgetDriver::typeHere(QStringLiteral("1005"));
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001003"));
    test::WidgetDriver::press(Qt::Key_Down);
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001004"));
    EXPECT_EQ(v->picker()->currentText(), QStringLiteral("00001004"));
    test::WidgetDriver::press(Qt::Key_Return);
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001004"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
    v->picker()->setCurrentIndex(-1);
    test::WidgetDriver::press(Qt::Key_Down);
    EXPECT_EQ(v->shownJob(), v->picker()->currentText());
}

TEST_F(JobActivity, AJobWithoutLinesOrStockShowsItsHeaderAndAnEmptyGrid)
{
    db().exec(QStringLiteral("UPDATE JOBLOG SET STOCKNO = '7777' WHERE JOB = '00001011'"));
    auto v = openView();
    type(*v, QStringLiteral("00001011"));
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001011"));
    EXPECT_EQ(v->lblStock->text(), QStringLiteral(" - "));
    EXPECT_EQ(v->lblJobDesc->text(), QStringLiteral("Letterhead reprint"));
    EXPECT_EQ(v->gridModel()->rowCount(), 0);
}

TEST_F(JobActivity, PrintsOneJobOrAllFromItsOwnTemporaryDatabase)
{
    auto v = openView();
    type(*v, QStringLiteral("1005"));
    const QString one = print(*v, viewkit::ScopeSelected);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->reportControl().windowTitle(), QStringLiteral("Job Activity Report"));
    EXPECT_TRUE(one.contains(QStringLiteral("Job Activity Report"))) << one.toStdString();
    EXPECT_TRUE(one.contains(QStringLiteral("Job 00001005"))) << one.toStdString();
    EXPECT_TRUE(test::lineWith(one, QStringLiteral("02001")).contains(QStringLiteral("08:00"))) << one.toStdString();
    // The material booking is one entry: its stock and quantity on one line
    // under their own headings, with no stop or elapsed time.
    const QString material = test::lineWith(one, QStringLiteral("0901"));
    EXPECT_TRUE(material.endsWith(QStringLiteral("09:25 0901 5,100"))) << material.toStdString();
    EXPECT_EQ(test::lineWith(one, QStringLiteral("5100")), QString());
    EXPECT_EQ(test::lineWith(one, QStringLiteral("00:00")), QString());
    EXPECT_EQ(test::lineWith(one, QStringLiteral("Stock #")), QStringLiteral("Empl # Date Start Stop Total Op Code Stock # Qty"));
    EXPECT_EQ(test::lineWith(one, QStringLiteral("entries")), QStringLiteral("3 entries"));
    EXPECT_FALSE(one.contains(QStringLiteral("Job 00001003")));

    const QString all = print(*v, viewkit::ScopeAll);
    EXPECT_TRUE(all.contains(QStringLiteral("Job 00001003")));
    EXPECT_TRUE(all.contains(QStringLiteral("Job 00001005")));

    // Cancelled: nothing printed.
    EXPECT_EQ(print(*v, viewkit::ScopeCancelled), QString());

    // The shared database holds no query of the view; its own file goes
    // when the view closes.
    EXPECT_FALSE(db().queryNames().contains(QStringLiteral("JobActivity"), Qt::CaseInsensitive));
    EXPECT_FALSE(QDir(dataDir()).entryList({QStringLiteral("~~*")}, QDir::Files).isEmpty());
    v.reset();
    EXPECT_TRUE(QDir(dataDir()).entryList({QStringLiteral("~~*")}, QDir::Files).isEmpty());
}

TEST_F(JobActivity, FaceToolsSwitchAndTheRefreshKeepsTheShownJob)
{
    auto v = openView();
    type(*v, QStringLiteral("1007"));
    db().exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE) VALUES (?,?,?,?,?,?,?)"),
              {QStringLiteral("00001007"), QDate(2007, 8, 27), QStringLiteral("01"), QTime(13, 0), QTime(14, 0), QStringLiteral("01:00"),
               QStringLiteral("01001")});
    const int before = v->gridModel()->rowCount();
    test::WidgetDriver::typeHere(QStringLiteral("10"));
    v->refreshOpenView();
    EXPECT_EQ(v->shownJob(), QStringLiteral("00001007"));
    EXPECT_EQ(v->gridModel()->rowCount(), before + 1);

    QWidget *header = v->findChild<QWidget *>(QStringLiteral("pnlHeader"));
    v->toolBar()->click(QStringLiteral("BYCUST"));
    EXPECT_FALSE(header->isVisible());
    v->toolBar()->click(QStringLiteral("BYJOB"));
    EXPECT_TRUE(header->isVisible());
}

} // namespace
