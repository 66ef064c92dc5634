// The worked examples of the help against the program: each example's
// bookings are made on the sample shop as the example tells them, the
// screen is worked as the example says, and every figure the example marks
// is the one the screen shows.
#include "HelpFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "reports/productivity/PivotTableModel.h"
#include "reports/productivity/PivotWidget.h"
#include "shop/shell/AccessCodeHash.h"
#include "shell/AccessCodes.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/QueryGridModel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace dk;

namespace {

using Figures = QMap<QString, QString>;

// Fixture for checking the help's worked examples: each example method sets up bookings, opens and
// works a view, and returns a map from figure name to the text on screen; marked() collects the
// same figure names and values from the help pages, and the test compares the two maps key by key.
class HelpFigures : public test::HelpBookTest, public ::testing::WithParamInterface<const char *> {
protected:
    // Assumes the program state already holds an open database; every insert and update below goes
    // through it.
    db::Database &db() { return *state().db; }
    // A labour transaction of the terminals, as the shop floor books it.
    void bookTime(const QDate &day, const char *empl, const char *in, const char *out, const char *job, const char *code)
    {
        const QTime a = QTime::fromString(QString::fromLatin1(in), QStringLiteral("HH:mm"));
        const QTime b = QTime::fromString(QString::fromLatin1(out), QStringLiteral("HH:mm"));
        // Elapsed time is whole minutes from in to out, written as HH:MM: 07:00 to 10:00 gives 180
        // minutes, "03:00"; 12:15 to 12:45 gives 30, "00:30".
        const int m = a.secsTo(b) / 60;
        const QString elapsed = QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
        // Each time goes in twice, once as a QTime and once as the typed string, and TERM is
        // always 0.
        db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE, TERM) "
                                 "VALUES (?,?,?,?,?,?,?,?,?,0)"),
                  {day, QString::fromLatin1(empl), a, b, QString::fromLatin1(in), QString::fromLatin1(out), elapsed,
                   QString::fromLatin1(job), QString::fromLatin1(code)});
    }
    // The clean-up of the examples: an operation of Press that charges nothing.
    void addCleanUp()
    {
        // Operation 004 of department 02 with PERCENT 0; its OpCode is the department and
        // operation run together, which is the code bookTime books as "02004".
        db().exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) VALUES ('02','004','Clean-up',0,'02004')"));
        db().exec(QStringLiteral("INSERT INTO DEPTSTD (DEPTID, OPN, STD) VALUES ('02','004',0)"));
    }
    template <class W>
    W *child(QWidget *in, const char *name)
    {
        // A missing widget is recorded as a failure but null is still returned, so a caller that
        // goes on to use the result must tolerate it.
        W *c = in->findChild<W *>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    static QString label(QWidget *in, const char *name)
    {
        auto *l = in->findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label yields a placeholder naming it, so the comparison fails on that figure
        // with a readable value instead of dereferencing null.
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
    }
    // The text of a grid cell: the row whose key column reads key, the column
    // whose heading (or, on a query grid, whose field) is column.
    static QString cell(QTableView *grid, const QString &keyColumn, const QString &key, const QString &column)
    {
        QAbstractItemModel *m = grid->model();
        auto columnOf = [&](const QString &name) {
            // On a query grid a column is first looked up by field name; otherwise, or when no
            // field matches, by the visible heading with its caption markup removed.
            if (auto *q = qobject_cast<viewkit::QueryGridModel *>(m); q && q->columnOf(name) >= 0)
                return q->columnOf(name);
            for (int c = 0; c < m->columnCount(); ++c)
                if (test::plainCaption(m->headerData(c, Qt::Horizontal).toString()) == name)
                    return c;
            return -1;
        };
        const int k = columnOf(keyColumn), c = columnOf(column);
        if (k < 0 || c < 0)
            return QStringLiteral("(no column %1 or %2)").arg(keyColumn, column);
        // The first row whose trimmed key cell equals key wins; both the key and the returned text
        // are trimmed.
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, k).data().toString().trimmed() == key)
                return m->index(r, c).data().toString().trimmed();
        return QStringLiteral("(no row %1)").arg(key);
    }
    void pickEmployee(QWidget *view, const char *id)
    {
        auto *picker = child<QComboBox>(view, "cboEmplID");
        test::WidgetDriver::typeInto(picker, QString::fromLatin1(id), true);
        settle();
    }
    void click(QWidget *in, const char *name)
    {
        auto *b = child<QAbstractButton>(in, name);
        // An ASSERT inside a void helper only returns from the helper, so the example goes on and
        // shows the failure through its figures.
        ASSERT_TRUE(b && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    // Each example of the book, worked on the sample shop.
    Figures jobCost()
    {
        QWidget *v = host(QStringLiteral("DRAVICKSINGLE"));
        auto *g = child<QTableView>(v, "grdView");
        // The figure names tie Id 01, 02 and 03 to prepress, press and bindery and Id 0310 to
        // paper; the totals come from the summary labels, not the grid.
        return {{"prepress-chrg", cell(g, "Id", "01", "Chrg")}, {"prepress-cost", cell(g, "Id", "01", "Cost")},
                {"prepress-retail", cell(g, "Id", "01", "Retail")}, {"press-chrg", cell(g, "Id", "02", "Chrg")},
                {"press-cost", cell(g, "Id", "02", "Cost")}, {"press-retail", cell(g, "Id", "02", "Retail")},
                {"bindery-cost", cell(g, "Id", "03", "Cost")}, {"bindery-retail", cell(g, "Id", "03", "Retail")},
                {"paper-qty", cell(g, "Id", "0310", "Qty")},
                {"paper-cost", cell(g, "Id", "0310", "Cost")}, {"paper-retail", cell(g, "Id", "0310", "Retail")},
                {"total-chrg", label(v, "lblSummary2")}, {"total-cost", label(v, "lblSummary3")},
                {"total-retail", label(v, "lblSummary4")}};
    }
    Figures nonChargeable()
    {
        // Wash-up's % Cost set to 0, as Operations saves it.
        db().exec(QStringLiteral("UPDATE OPN SET PERCENT = 0 WHERE DEPTID = '02' AND OPN = '003'"));
        QWidget *v = host(QStringLiteral("DRAVICKSINGLE"));
        auto *g = child<QTableView>(v, "grdView");
        return {{"press-nonchrg", cell(g, "Id", "02", "Non-Chrge")}, {"press-chrg", cell(g, "Id", "02", "Chrg")},
                {"press-cost", cell(g, "Id", "02", "Cost")}, {"press-retail", cell(g, "Id", "02", "Retail")}};
    }
    Figures wipCost()
    {
        QWidget *v = host(QStringLiteral("WIPDRAVICK"));
        // The clicks run in the order the example tells them, then Apply; the figures are read
        // from the row of job 00001004.
        click(v, "btnSel0");
        click(v, "optDates0");
        click(v, "btnSel0");
        click(v, "btnApply");
        auto *g = child<QTableView>(v, "grdView");
        return {{"labor-cost", cell(g, "JOB", "00001004", "TOTLABORCOST")},
                {"material-cost", cell(g, "JOB", "00001004", "TOTMATLCOST")},
                {"total-cost", cell(g, "JOB", "00001004", "TOTCOST")}};
    }
    // Dana O'Neil's day of the shift examples, today.
    void danasDay()
    {
        // Three bookings on job 00001003: 3h, 2h and 2h15 (7h15 in all), the last on the clean-up
        // that charges nothing, leaving 12:15 to 12:45 unbooked.
        addCleanUp();
        const QDate today = m_clock.now().date();
        bookTime(today, "03", "07:00", "10:00", "00001003", "02002");
        bookTime(today, "03", "10:15", "12:15", "00001003", "02002");
        bookTime(today, "03", "12:45", "15:00", "00001003", "02004");
    }
    Figures efficiency()
    {
        danasDay();
        QWidget *v = host(QStringLiteral("SHIFT"));
        pickEmployee(v, "03");
        // These figures are read before the lunch booking exists; the lunch-prefixed ones after it
        // and a second Apply, so the example's before and after can both be checked.
        Figures f{{"value", label(v, "lblTotValue")},          {"chargeable", label(v, "lblChargeable")},
                  {"logged", label(v, "lblHrsLogged")},        {"attended", label(v, "lblHrsAttended")},
                  {"unaccounted", label(v, "lblHrsUnaccounted")}, {"not-logged", label(v, "lblHrsNotLogged")},
                  {"efficiency", label(v, "lblEmpEff")}};
        // The half hour from 12:15 booked under the lunch code.
        bookTime(m_clock.now().date(), "03", "12:15", "12:45", "00099999", "88887");
        click(v, "btnApply");
        f.insert(QStringLiteral("lunch-logged"), label(v, "lblHrsLogged"));
        f.insert(QStringLiteral("lunch-efficiency"), label(v, "lblEmpEff"));
        return f;
    }
    Figures summaryShift()
    {
        danasDay();
        QWidget *v = host(QStringLiteral("SUMSHIFT"));
        pickEmployee(v, "03");
        auto *g = child<QTableView>(v, "grdView");
        // The date is taken from the first row's first cell as the grid shows it and used as the
        // key, so the lookup does not depend on the date format.
        const QString day = g->model()->index(0, 0).data().toString();
        return {{"available", cell(g, "DATE", day, "AVAIL")}, {"charged", cell(g, "DATE", day, "CHG")},
                {"logged", cell(g, "DATE", day, "LOGGED")},   {"attended", cell(g, "DATE", day, "ATTEND")},
                {"unattended", cell(g, "DATE", day, "UNATTEND")}};
    }
    Figures deptProduction()
    {
        addCleanUp();
        // Monday to Friday of a week the sample shop has no bookings in.
        const QDate monday(2007, 6, 4);
        // Employee 02 books five mornings of 4h plus 4h of clean-up on Monday (24h); employee 03
        // books four afternoons of 4h on job 00001004 (16h).
        for (int d = 0; d < 5; ++d)
            bookTime(monday.addDays(d), "02", "08:00", "12:00", "00001003", "02002");
        bookTime(monday, "02", "13:00", "17:00", "00001003", "02004");
        for (int d = 0; d < 4; ++d)
            bookTime(monday.addDays(d), "03", "13:00", "17:00", "00001004", "02002");
        QWidget *v = host(QStringLiteral("DEPTPRODUCTION"));
        auto *dept = child<QComboBox>(v, "cboDept");
        dept->setCurrentIndex(dept->findText(QStringLiteral("02")));
        auto *presets = child<QComboBox>(v, "cmbDates");
        // The last preset is taken as Custom so the two date boxes set the range, 2007-06-04 to
        // 2007-06-08.
        presets->setCurrentIndex(presets->count() - 1); // Custom
        child<QDateEdit>(v, "txtDate0")->setDate(monday);
        child<QDateEdit>(v, "txtDate1")->setDate(monday.addDays(4));
        click(v, "btnApply");
        auto *g = child<QTableView>(v, "grdView");
        QAbstractItemModel *m = g->model();
        auto *q = qobject_cast<viewkit::QueryGridModel *>(m);
        Figures f;
        // Without a query grid model the loop does not run and the map stays empty, so each
        // expected figure reports as not worked out.
        for (int r = 0; q && r < m->rowCount(); ++r) {
            const QString empl = q->value(r, QStringLiteral("EMPLID")).toString();
            auto text = [&](const char *field) { return m->index(r, q->columnOf(QString::fromLatin1(field))).data().toString(); };
            // The row with no EMPLID is the department's; EMPLID 02 is named tom and any other
            // employee dana.
            const QString who = empl.isEmpty() ? QStringLiteral("dept") : empl == QLatin1String("02") ? QStringLiteral("tom")
                                                                                                    : QStringLiteral("dana");
            f.insert(who + QStringLiteral("-total"), text("STOTHRS"));
            // The same fields mean available hours and variance on the department row, chargeable
            // hours and efficiency on an employee's row.
            f.insert(who + (empl.isEmpty() ? QStringLiteral("-avail") : QStringLiteral("-chrg")), text("SCHGHRS"));
            f.insert(who + (empl.isEmpty() ? QStringLiteral("-var") : QStringLiteral("-eff")), text("SVARIANCE"));
        }
        return f;
    }
    Figures prodAnalysis()
    {
        // Sam Okafor's makereadies: this month, and earlier this year.
        db().exec(QStringLiteral("INSERT INTO EMPLSTD (EMPLID, DEPTID, OPN, STD) VALUES ('04','02','001',1)"));
        const QDate today = m_clock.now().date();
        db().exec(QStringLiteral("INSERT INTO EMPLSTDDETL (EMPLID, DEPTID, OPN, DATE, STD, TIME) VALUES ('04','02','001',?,6,270)"),
                  {QDateTime(QDate(today.year(), today.month(), 1), QTime(16, 0))});
        db().exec(QStringLiteral("INSERT INTO EMPLSTDDETL (EMPLID, DEPTID, OPN, DATE, STD, TIME) VALUES ('04','02','001',?,14,690)"),
                  {QDateTime(QDate(today.year(), 1, 15), QTime(16, 0))});
        QWidget *v = host(QStringLiteral("PRODANALYSIS"));
        auto *list = child<QListWidget>(v, "lstSel0");
        // Every list entry starting with "04-" is ticked before Apply.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(QLatin1String("04-")))
                list->item(i)->setCheckState(Qt::Checked);
        click(v, "btnApply");
        auto *g = child<QTableView>(v, "grdView");
        auto at = [&](const char *field) { return cell(g, "NAME", "Sam Okafor", QString::fromLatin1(field)); };
        return {{"mtd-qty", at("MTDSTD")}, {"mtd-hours", at("MTDHRS")}, {"mtd-rate", at("MTDIPH")}, {"mtd-avg", at("MTDAVG")},
                {"ytd-qty", at("YTDSTD")}, {"ytd-hours", at("YTDHRS")}, {"ytd-rate", at("YTDIPH")}, {"ytd-avg", at("YTDAVG")},
                {"std-rate", at("STDIPH")}, {"std-avg", at("STDAVG")},  {"variance", at("VAR")}};
    }
    Figures pivot()
    {
        QWidget *v = host(QStringLiteral("PIVOT"));
        auto *pivot = v->findChild<productivity::PivotWidget *>();
        EXPECT_TRUE(pivot);
        if (!pivot)
            return {};
        const productivity::PivotTableModel *m = pivot->model();
        const QStringList heads = m->headerTexts();
        Figures f;
        // Every row holding the name writes its values, so a later matching row overwrites an
        // earlier one; a missing "Total" heading gives index -1 and an empty value.
        for (int r = 0; r < m->rowCount(); ++r) {
            const QStringList row = m->rowTexts(r);
            if (!row.contains(QStringLiteral("Pat Kowalski")))
                continue;
            for (const char *measure : {"Charged", "Logged", "Attended", "Unattended"})
                f.insert(QString::fromLatin1(measure).toLower(), row.value(heads.indexOf(QStringLiteral("Total ") + QLatin1String(measure))));
        }
        return f;
    }
    Figures accessCode()
    {
        // The codes a new database starts with are the one the help gives.
        const QString code = shell::defaultAccessCode();
        // The code is reported only when both stored codes, 1 and 2, accept it; otherwise the
        // placeholder makes the figure mismatch.
        const bool both = shell::accessCodeMatches(shell::getPassword(1), code) && shell::accessCodeMatches(shell::getPassword(2), code);
        return {{"default", both ? code : QStringLiteral("(not the stored codes)")}};
    }

    static const QMap<QString, std::function<Figures(HelpFigures &)>> &examples()
    {
        // Built once on first use; the member function pointers are called with the fixture as
        // their object, and the keys must match both the parameter list and the book's example
        // names.
        static const QMap<QString, std::function<Figures(HelpFigures &)>> all{
            {QStringLiteral("job-cost"), &HelpFigures::jobCost},
            {QStringLiteral("non-chargeable"), &HelpFigures::nonChargeable},
            {QStringLiteral("wip-cost"), &HelpFigures::wipCost},
            {QStringLiteral("efficiency"), &HelpFigures::efficiency},
            {QStringLiteral("summary-shift"), &HelpFigures::summaryShift},
            {QStringLiteral("dept-production"), &HelpFigures::deptProduction},
            {QStringLiteral("prod-analysis"), &HelpFigures::prodAnalysis},
            {QStringLiteral("pivot"), &HelpFigures::pivot},
            {QStringLiteral("access-code"), &HelpFigures::accessCode},
        };
        return all;
    }
    // The figures the book marks, by example.
    QMap<QString, Figures> marked() const
    {
        QMap<QString, Figures> out;
        // Each marked figure key reads "example/figure": "job-cost/press-chrg" goes into
        // out["job-cost"] under "press-chrg"; a key starting with a slash lands under an empty
        // example name.
        for (const auto &page : book().pages()) {
            const test::HelpMarks marks = test::helpMarks(test::pageHtml(page));
            for (auto it = marks.figures.cbegin(); it != marks.figures.cend(); ++it)
                out[it.key().section(QLatin1Char('/'), 0, 0)].insert(it.key().section(QLatin1Char('/'), 1), it.value());
        }
        return out;
    }
};

TEST_P(HelpFigures, TheExampleShowsTheFiguresTheProgramWorksOut)
{
    const QString name = QString::fromLatin1(GetParam());
    // Only figures the book marks are compared; extra figures an example returns are ignored, and
    // a marked one it does not return reads "(not worked out)".
    const Figures expected = marked().value(name);
    ASSERT_FALSE(expected.isEmpty()) << "the book has no figures for " << name.toStdString();
    const Figures shown = examples().value(name)(*this);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(shown.value(it.key(), QStringLiteral("(not worked out)")).toStdString(), it.value().toStdString())
            << name.toStdString() << "/" << it.key().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Examples, HelpFigures,
                         ::testing::Values("job-cost", "non-chargeable", "wip-cost", "efficiency", "summary-shift",
                                           "dept-production", "prod-analysis", "pivot", "access-code"),
                         [](const auto &info) {
                             // Dashes become underscores so each parameter name is a valid test
                             // name: "job-cost" becomes "job_cost".
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

using HelpExamples = HelpFigures;

// Both maps are QMaps, so their key lists come out sorted and compare equal exactly when the book
// and the worked examples name the same set.
TEST_F(HelpExamples, EveryFigureOfTheBookBelongsToAnExampleThatIsWorkedOut)
{
    const QMap<QString, Figures> book = marked();
    EXPECT_FALSE(book.contains(QString())) << "a figure outside any example";
    EXPECT_EQ(book.keys(), examples().keys());
}

} // namespace
