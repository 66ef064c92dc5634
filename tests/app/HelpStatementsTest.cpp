// What the help says a screen does, done on the program as a user does it:
// each statement is quoted from its page, so that a page changed without
// its check (or a program changed without its page) shows here, and the
// keys go where the user's keys arrive, to the widget that has the focus.
#include "HelpFixture.h"
#include "WidgetDriver.h"

#include "shop/cost/CostRule.h"
#include "database/ProgramState.h"
#include "masterdata/StockMarkupDialog.h"
#include "shell/SettingsDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>

#include <algorithm>

using namespace dk;

namespace {

// Declared ahead so that Statement can hold a pointer to a member function of the fixture before
// the fixture is defined.
class HelpStatements;
// One test case. name becomes the test's name suffix, page is a file name in the book, says must
// still stand in that page's plain text, and check is run on the fixture.
struct Statement {
    const char *name;
    const char *page;
    const char *says; // words of the page as a reader sees them
    // Called as (this->*check)() on the running fixture, which is why the checks are public
    // members of HelpStatements.
    void (HelpStatements::*check)();
};

// Each test parameter is one Statement. The protected helpers drive views with the mouse and keys
// and read back what they show; the public members are the checks.
class HelpStatements : public test::HelpBookTest, public ::testing::WithParamInterface<Statement> {
protected:
    // The words of a page of the book as its reader sees them.
    QString pageText(const QString &file) const
    {
        // Matches the page by file name alone and renders it the way innerText does, so a quote
        // matches across the page's tags and line breaks. An unknown file gives an empty string,
        // which the test asserts against.
        for (const auto &page : book().pages()) {
            if (page.url.fileName() != file)
                continue;
            QTextDocument doc;
            doc.setHtml(test::pageHtml(page));
            return doc.toPlainText().simplified();
        }
        return {};
    }

    // Looks the widget up by object name and records a non-fatal failure naming it when it is
    // absent. A null "in" is reported the same way, so a chain of lookups after a failed one
    // records failures but never dereferences null inside the lookup.
    template <class W>
    W *child(QWidget *in, const char *name)
    {
        W *c = in ? in->findChild<W *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(c) << name;
        return c;
    }
    // An absent label gives a text naming it, so the comparison fails with a readable value rather
    // than crashing.
    static QString label(QWidget *in, const char *name)
    {
        auto *l = in->findChild<QLabel *>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
    }
    // The user clicks into a box of the view.
    void clickInto(QWidget *view, const char *name)
    {
        auto *w = child<QWidget>(view, name);
        if (!w)
            return;
        // For an editable combo box the click goes to its line edit, where the focus and cursor
        // have to land for typing. The click point is 4 pixels in from the left at half height,
        // inside the text area.
        if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
            w = c->lineEdit();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(4, w->height() / 2));
        settle();
    }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // The named widget the focus stands in (a combo box for its line edit).
    static QString focusName()
    {
        // Walks up from the focus widget past unnamed widgets and past any child of a combo box,
        // so focus in a combo's line edit reports the combo's name. It stops at a widget with no
        // parent and returns that widget's name, whatever it is; no focus at all gives an empty
        // string.
        QWidget *w = focused();
        while (w && w->parentWidget() && (qobject_cast<QComboBox *>(w->parentWidget()) || w->objectName().isEmpty()))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }
    void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys go to the focus widget, as a real key press does. With no focus the ASSERT ends
        // only this helper and the calling check goes on.
        ASSERT_TRUE(focused());
        QTest::keyClick(focused(), k, mods);
        settle();
    }
    void type(const QString &text)
    {
        ASSERT_TRUE(focused());
        QTest::keyClicks(focused(), text);
        settle();
    }
    // Empty when the combo is absent; when it is present it is looked up a second time to read its
    // text.
    QString text(QWidget *view, const char *combo) { return child<QComboBox>(view, combo) ? child<QComboBox>(view, combo)->currentText() : QString(); }
    // Reads the single result of the query as an int; the checks use it to count rows before and
    // after a step.
    int count(const char *sql) { return state().db->scalar(QString::fromLatin1(sql)).toInt(); }

    // The time card, the cursor put into its employee box with the mouse
    // and the number there selected (Ctrl+A), to be typed over.
    QWidget *timeCard()
    {
        QWidget *v = host(QStringLiteral("TIMECARD"));
        EXPECT_TRUE(v);
        // The click leaves the cursor inside the number, so Ctrl+A selects all of it and the next
        // digits replace it.
        clickInto(v, "cboEmplID");
        press(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(focusName(), QStringLiteral("cboEmplID"));
        return v;
    }
    // Employee 02 on job 00001003, by keys.
    QWidget *timeCardOnJob()
    {
        QWidget *v = timeCard();
        type(QStringLiteral("02"));
        // Two Tabs lead from the employee box to the job box, cboJob2, as the card check confirms.
        // Enter takes "1003", which the card fills out to 00001003.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        type(QStringLiteral("1003"));
        press(Qt::Key_Return);
        return v;
    }
    // A time entry of the operation from 08:00 to 09:00, by keys.
    void bookAnHour(const QString &operation)
    {
        // F4 puts the focus in the operation box, cboOpn. Each Enter takes a box and moves on, so
        // 0800 is the start and 0900 the end, and the last Enter books the line.
        press(Qt::Key_F4);
        type(operation);
        press(Qt::Key_Return);
        type(QStringLiteral("0800"));
        press(Qt::Key_Return);
        type(QStringLiteral("0900"));
        press(Qt::Key_Return);
    }

    // The view of the key, brought up with a click on its list-bar item.
    QWidget *clickedUp(const char *key)
    {
        // Clicks the list-bar item as a user does. When that leaves no active window, the main
        // window is activated again so that focus and keys reach it. The view is then fetched by
        // its key through openView.
        clickListItem(w, QString::fromLatin1(key));
        settle();
        if (!QApplication::activeWindow())
            test::activate(w);
        return w->openView(QString::fromLatin1(key));
    }

public:
    // ---- the checks, one a statement ----------------------------------------

    void theFirstKeysInAScreenBroughtUpStartANewEntry()
    {
        // No click comes before the typing, so each view must already have the focus in a box with
        // its text selected: "Har" becomes a client name, "03" an employee, and after going back
        // to WIPLIST, "Sun" replaces what was there.
        QWidget *v = clickedUp("WIPLIST");
        type(QStringLiteral("Har"));
        EXPECT_EQ(text(v, "cboClient"), QStringLiteral("Harbor Realty"));
        v = clickedUp("EMPLPROD");
        type(QStringLiteral("03"));
        EXPECT_EQ(text(v, "cboEmplID"), QStringLiteral("03"));
        EXPECT_EQ(label(v, "lblName"), QStringLiteral("Dana O'Neil"));
        v = clickedUp("WIPLIST");
        type(QStringLiteral("Sun"));
        EXPECT_EQ(text(v, "cboClient"), QStringLiteral("Sunrise Bakery"));
    }
    void theCardTakesTheFirstKeysWhenItOpensAndWhenTheUserComesBack()
    {
        // The job box is left holding "1003", not yet taken with Enter. After another view, the
        // focus must be back in that same box with its text selected, so "1005" replaces it and
        // Enter gives 00001005, with no message shown.
        QWidget *v = clickedUp("TIMECARD");
        EXPECT_EQ(focusName(), QStringLiteral("cboEmplID"));
        type(QStringLiteral("03"));
        EXPECT_EQ(text(v, "cboEmplID"), QStringLiteral("03"));
        EXPECT_EQ(label(v, "lblEmplName"), QStringLiteral("Dana O'Neil"));
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("cboJob2"));
        type(QStringLiteral("1003"));
        clickedUp("SUMSHIFT");
        v = clickedUp("TIMECARD");
        EXPECT_EQ(focusName(), QStringLiteral("cboJob2"));
        type(QStringLiteral("1005"));
        press(Qt::Key_Return);
        EXPECT_EQ(text(v, "cboJob2"), QStringLiteral("00001005"));
        EXPECT_TRUE(label(v, "lblJobDesc").contains(QStringLiteral("envelopes"))) << label(v, "lblJobDesc").toStdString();
        EXPECT_EQ(m_prompter.messages(), QStringList());
    }

    // Employee 02's hour on job 1003 from 08:00, its end typed or not, and
    // the count of such lines.
    void typeAnHourUnsaved(const QString &end)
    {
        // Books operation 2002 on job 1003 from 08:00. The end is typed without Enter, so the
        // booking stays unsaved; an empty end leaves the End Time box empty.
        timeCardOnJob();
        press(Qt::Key_F4);
        type(QStringLiteral("2002"));
        press(Qt::Key_Return);
        type(QStringLiteral("0800"));
        press(Qt::Key_Return);
        type(end);
    }
    // Counts the one-hour lines of employee 02 on 00001003, the lines an 08:00 to 09:00 booking
    // adds.
    int hoursBooked() { return count("SELECT count(*) FROM JOB WHERE JOB = '00001003' AND EMPLID = '02' AND ELAPSED = '01:00'"); }
    void leavingTheCardSavesTheBookingAndItStartsAgainInEmplId()
    {
        // Leaving for another view must save the unsaved hour, raising the count by exactly one.
        // Coming back, the card starts over in cboEmplID, and no message may have been shown.
        const int booked = hoursBooked();
        typeAnHourUnsaved(QStringLiteral("0900"));
        clickedUp("SUMSHIFT");
        EXPECT_EQ(hoursBooked(), booked + 1);
        QWidget *v = clickedUp("TIMECARD");
        EXPECT_EQ(focusName(), QStringLiteral("cboEmplID"));
        type(QStringLiteral("03"));
        EXPECT_EQ(text(v, "cboEmplID"), QStringLiteral("03"));
        EXPECT_EQ(m_prompter.messages(), QStringList());
    }
    void aBookingThatCannotBeSavedIsAskedAboutAndTheCursorGoesToTheBoxNamed()
    {
        const int booked = hoursBooked();
        typeAnHourUnsaved(QString());
        // The answers are queued before leaving: Ok for the message about the empty end, then No
        // to stay on the card. The window keeps the card's title, the focus goes to txtTimeOut,
        // and the hour is booked once the end is typed and Enter pressed.
        m_prompter.answer(Prompter::Answer::Ok);
        m_prompter.answer(Prompter::Answer::No);
        clickedUp("SUMSHIFT");
        EXPECT_EQ(m_prompter.messages().value(0), QStringLiteral("The end time is empty: type it as hh:mm."));
        EXPECT_EQ(w->title(), QStringLiteral("Time Card Collection"));
        EXPECT_EQ(focusName(), QStringLiteral("txtTimeOut"));
        type(QStringLiteral("0900"));
        press(Qt::Key_Return);
        EXPECT_EQ(hoursBooked(), booked + 1);
    }

    void digitsThatContinueNoEmployeeAreNotTaken()
    {
        // With "02" selected, "3" continues no employee's number and is not taken, so 02 and its
        // name stay. With it selected again, "07" ends on 01, as the page states for employees 01
        // to 06.
        QWidget *v = timeCard();
        type(QStringLiteral("02"));
        EXPECT_EQ(text(v, "cboEmplID"), QStringLiteral("02"));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("3"));
        EXPECT_EQ(text(v, "cboEmplID"), QStringLiteral("02"));
        EXPECT_EQ(label(v, "lblEmplName"), QStringLiteral("Tom Becker"));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("07"));
        EXPECT_EQ(text(v, "cboEmplID"), QStringLiteral("01"));
        EXPECT_EQ(label(v, "lblEmplName"), QStringLiteral("Maria Alvarez"));
    }
    void anEmployeeNotOnFileIsSaidInRedOnEnter()
    {
        QWidget *v = timeCard();
        type(QStringLiteral("02"));
        // Backspace leaves "0", the number of no employee. The lookup happens only on Enter, after
        // which the label says it is not on file and has its "missing" property set, which the
        // check takes as shown in red.
        press(Qt::Key_Backspace);
        EXPECT_EQ(text(v, "cboEmplID"), QStringLiteral("0"));
        press(Qt::Key_Return);
        EXPECT_EQ(label(v, "lblEmplName"), QStringLiteral("Employee 0 is not on file"));
        EXPECT_TRUE(child<QLabel>(v, "lblEmplName")->property("missing").toBool()) << "shown in red";
    }
    void theDateKeepsItsDayWhileTheCardIsOpen()
    {
        QWidget *v = timeCard();
        // The clock moves one day on, and the card is left for another view and hosted again. The
        // date box must still show the first day, so coming back does not reset it to today.
        const QDate first = m_clock.now().date();
        EXPECT_EQ(child<QDateEdit>(v, "txtDate")->date(), first);
        m_clock.set(m_clock.now().addDays(1));
        host(QStringLiteral("SUMSHIFT"));
        v = host(QStringLiteral("TIMECARD"));
        EXPECT_EQ(child<QDateEdit>(v, "txtDate")->date(), first) << "the next morning it still shows yesterday";
    }
    void anOperationCodeTooLongIsRefusedAsTyped()
    {
        // Six characters, one more than the five allowed, are refused on Enter with the message,
        // left in the box as typed, and add no JOB row.
        QWidget *v = timeCardOnJob();
        const int lines = count("SELECT count(*) FROM JOB");
        press(Qt::Key_F4);
        EXPECT_EQ(focusName(), QStringLiteral("cboOpn"));
        type(QStringLiteral("020021"));
        press(Qt::Key_Return);
        EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Dept/Opn is too long: it can have at most 5 characters."));
        EXPECT_EQ(text(v, "cboOpn"), QStringLiteral("020021"));
        EXPECT_EQ(count("SELECT count(*) FROM JOB"), lines);
    }
    void anOperationNotOnFileIsBookedAndCostsNothing()
    {
        // Job 00001003's totals are read before and after. "2009" becomes operation 02009, which
        // is not on file: the label turns red and the focus stays, and Tab leads on to txtTimeIn.
        // The hour is booked under that code, yet the job's minutes and labour cost do not change.
        const cost::CostTotals before = cost::jobCost(*state().db, cost::CostScope{QStringLiteral("00001003")}).totals;
        QWidget *v = timeCardOnJob();
        press(Qt::Key_F4);
        type(QStringLiteral("2009"));
        press(Qt::Key_Return);
        EXPECT_EQ(label(v, "lblOpn"), QStringLiteral("Operation 02009 is not on file"));
        EXPECT_TRUE(child<QLabel>(v, "lblOpn")->property("missing").toBool()) << "shown in red";
        EXPECT_EQ(focusName(), QStringLiteral("cboOpn"));
        press(Qt::Key_Tab);
        EXPECT_EQ(focusName(), QStringLiteral("txtTimeIn"));
        type(QStringLiteral("0800"));
        press(Qt::Key_Return);
        type(QStringLiteral("0900"));
        press(Qt::Key_Return);
        EXPECT_EQ(count("SELECT count(*) FROM JOB WHERE JOB = '00001003' AND CODE = '02009'"), 1);
        const cost::CostTotals after = cost::jobCost(*state().db, cost::CostScope{QStringLiteral("00001003")}).totals;
        EXPECT_EQ(after.chargeableMinutes + after.nonChargeableMinutes, before.chargeableMinutes + before.nonChargeableMinutes);
        EXPECT_EQ(after.labourCost, before.labourCost);
    }
    void backspaceInTheMaterialCodeTakesTheCode()
    {
        QWidget *v = timeCard();
        // F5 goes to cboMatl. After "205", Backspace deletes nothing: it takes the code as "0205",
        // shows its name and moves on to txtQty, as Enter would.
        press(Qt::Key_F5);
        EXPECT_EQ(focusName(), QStringLiteral("cboMatl"));
        type(QStringLiteral("205"));
        press(Qt::Key_Backspace);
        EXPECT_EQ(text(v, "cboMatl"), QStringLiteral("0205")) << "nothing deleted";
        EXPECT_EQ(label(v, "lblMatl"), QStringLiteral("80# GLOSS TEXT"));
        EXPECT_EQ(focusName(), QStringLiteral("txtQty"));
    }
    void compatibleModeTickedMidRunRefusesSaves()
    {
        {
            // The settings dialog is shown, ticked and closed with its own button inside a block,
            // so it is destroyed before the card is used. The main window is then activated so
            // keys reach the card. A booking must be refused with a message naming the DOS data
            // folder and add no row.
            shell::SettingsDialog settings(w);
            settings.show();
            settle();
            QTest::mouseClick(child<QCheckBox>(&settings, "chkMode"), Qt::LeftButton);
            auto *close = child<QAbstractButton>(&settings, "btnAction");
            ASSERT_TRUE(close);
            QTest::mouseClick(close, Qt::LeftButton);
            settle();
        }
        test::activate(w);
        ASSERT_TRUE(state().compatible());
        const int lines = count("SELECT count(*) FROM JOB");
        timeCardOnJob();
        bookAnHour(QStringLiteral("2002"));
        EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("DOS data folder"))) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(count("SELECT count(*) FROM JOB"), lines);
    }
    void compatibleModeWritesTheBookings()
    {
        // Sets the state as if the program had started in mode 1 with a DOS folder under the test
        // directory. A saved booking must then write the job's file 00001003.dat and a day file
        // named "moda" followed by month and day, a dot and the two-digit year of the clock's
        // date.
        QDir(dir()).mkpath(QStringLiteral("dos"));
        state().mode = 1;
        state().dosDir = path(QStringLiteral("dos")) + QLatin1Char('/');
        timeCardOnJob();
        bookAnHour(QStringLiteral("2002"));
        EXPECT_TRUE(QFile::exists(state().dosDir + QStringLiteral("00001003.dat"))) << m_prompter.lastMessage().toStdString();
        EXPECT_TRUE(QFile::exists(state().dosDir + m_clock.now().date().toString(QStringLiteral("'moda'MMdd.yy"))));
    }
    void aJobRangeTypedBackwardsIsTurnedRound()
    {
        QWidget *v = host(QStringLiteral("WIPDRAVICK"));
        // btnSel3 and optJobs1 open the job-range row. "10x10" keeps only its digits, "1010".
        // Enter moves to the second box, and "1002" with Enter closes pnlRow3 and swaps the two
        // numbers, since the first is above the last, filling each out to eight digits.
        QTest::mouseClick(child<QAbstractButton>(v, "btnSel3"), Qt::LeftButton);
        QTest::mouseClick(child<QAbstractButton>(v, "optJobs1"), Qt::LeftButton);
        settle();
        clickInto(v, "txtJob0");
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("10x10"));
        EXPECT_EQ(child<QLineEdit>(v, "txtJob0")->text(), QStringLiteral("1010")) << "a letter is not taken";
        press(Qt::Key_Return);
        EXPECT_EQ(focusName(), QStringLiteral("txtJob1"));
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("1002"));
        press(Qt::Key_Return);
        EXPECT_FALSE(child<QWidget>(v, "pnlRow3")->isVisible()) << "the row is closed";
        EXPECT_EQ(child<QLineEdit>(v, "txtJob0")->text(), QStringLiteral("00001002"));
        EXPECT_EQ(child<QLineEdit>(v, "txtJob1")->text(), QStringLiteral("00001010"));
    }
    // The line Data Files - Jobs shows (employee and operation), and the
    // first or last line of job 00001003 in the order of the screen.
    static QString lineShown(QWidget *v) { return label(v, "lblEmplID") + '|' + label(v, "lblOpCode"); }
    // The employee and code of the first or last JOB row of job 00001003 by ID, in the
    // "emplid|code" form that lineShown builds from the labels; order is the literal "ASC" or
    // "DESC" placed into the SQL.
    static QString line(const char *order)
    {
        return state().db->scalar(QStringLiteral("SELECT EMPLID || '|' || CODE FROM JOB WHERE JOB = '00001003' ORDER BY ID %1 LIMIT 1")
                                      .arg(QLatin1String(order))).toString();
    }
    // The first or last operation of the department Operations shows.
    static QString operation(QWidget *v, const char *order)
    {
        // Reads the department shown in txtDeptID and passes it as a bound parameter; returns that
        // department's first or last operation code.
        const QString dept = v->findChild<QLineEdit *>(QStringLiteral("txtDeptID"))->text();
        return state().db->scalar(QStringLiteral("SELECT OPN FROM OPN WHERE DEPTID = ? ORDER BY OPN %1 LIMIT 1").arg(QLatin1String(order)),
                                  {dept}).toString();
    }
    void homeAndEndGoToTheFirstAndLastRecordWhileBrowsing()
    {
        // The job box of Data Files - Jobs has the cursor.
        QWidget *v = host(QStringLiteral("JOB"));
        ASSERT_TRUE(v);
        EXPECT_EQ(focusName(), QStringLiteral("cboJob2"));
        type(QStringLiteral("1003"));
        press(Qt::Key_Return);
        // The job needs at least two different lines, otherwise Home and End could not be told
        // apart.
        ASSERT_NE(line("ASC"), line("DESC"));
        EXPECT_EQ(lineShown(v), line("ASC"));
        // From cboJob2, End and Home change the record shown but leave both the focus and the job
        // number in that box.
        press(Qt::Key_End);
        EXPECT_EQ(lineShown(v), line("DESC"));
        EXPECT_EQ(focusName(), QStringLiteral("cboJob2"));
        EXPECT_EQ(text(v, "cboJob2"), QStringLiteral("00001003"));
        press(Qt::Key_Home);
        EXPECT_EQ(lineShown(v), line("ASC"));
        // While a line is added, they move the cursor in its box.
        press(Qt::Key_Insert);
        EXPECT_EQ(focusName(), QStringLiteral("txtEmplID"));
        type(QStringLiteral("05"));
        press(Qt::Key_Home);
        EXPECT_EQ(child<QLineEdit>(v, "txtEmplID")->cursorPosition(), 0);
        press(Qt::Key_End);
        EXPECT_EQ(child<QLineEdit>(v, "txtEmplID")->cursorPosition(), 2);
        press(Qt::Key_Escape);
        // The department box of Operations, browsing.
        v = host(QStringLiteral("OPN"));
        ASSERT_TRUE(v);
        clickInto(v, "txtDeptID");
        EXPECT_EQ(focusName(), QStringLiteral("txtDeptID"));
        // Likewise, the department needs two different operations for Home and End to be told
        // apart, and the focus must stay in txtDeptID.
        ASSERT_NE(operation(v, "ASC"), operation(v, "DESC"));
        press(Qt::Key_End);
        EXPECT_EQ(label(v, "lblOpCode"), operation(v, "DESC"));
        press(Qt::Key_Home);
        EXPECT_EQ(label(v, "lblOpCode"), operation(v, "ASC"));
        EXPECT_EQ(focusName(), QStringLiteral("txtDeptID"));
    }
    void homeAndEndDoNothingWhileAJobIsAddedOrEdited()
    {
        m_accessAnswers.push_back(true); // Order Entry asks for the master access code
        QWidget *v = host(QStringLiteral("ORDERS"));
        ASSERT_TRUE(v);
        // jobShown reads the job number box; job gives the first or last JOBLOG job by number, for
        // comparison with it.
        const auto jobShown = [&] { return child<QLineEdit>(v, "txtJobNo")->text(); };
        const auto job = [](const char *order) {
            return state().db->scalar(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB %1 LIMIT 1").arg(QLatin1String(order))).toString();
        };
        // Browsing, they go to the last job and the first.
        press(Qt::Key_End);
        EXPECT_EQ(jobShown(), job("DESC"));
        press(Qt::Key_Home);
        EXPECT_EQ(jobShown(), job("ASC"));
        // A job edited: the quantity typed over, the cursor one back from its end.
        press(Qt::Key_F2);
        clickInto(v, "txtQty");
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("1750"));
        press(Qt::Key_Left);
        for (const Qt::Key k : {Qt::Key_Home, Qt::Key_End}) {
            press(k);
            EXPECT_EQ(focusName(), QStringLiteral("txtQty"));
            EXPECT_EQ(child<QLineEdit>(v, "txtQty")->text(), QStringLiteral("1750"));
            EXPECT_EQ(child<QLineEdit>(v, "txtQty")->cursorPosition(), 3) << "the cursor moved on " << QKeySequence(k).toString().toStdString();
            EXPECT_EQ(jobShown(), job("ASC"));
        }
        press(Qt::Key_Escape);
        // A job added: the same.
        press(Qt::Key_Insert);
        clickInto(v, "txtQty");
        type(QStringLiteral("300"));
        press(Qt::Key_Left);
        press(Qt::Key_Home);
        EXPECT_EQ(child<QLineEdit>(v, "txtQty")->cursorPosition(), 2);
        press(Qt::Key_End);
        EXPECT_EQ(child<QLineEdit>(v, "txtQty")->cursorPosition(), 2);
        EXPECT_TRUE(static_cast<viewkit::HostedView *>(v)->isEditing());
        press(Qt::Key_Escape);
    }
    void aJobBeingEnteredHasNoTicket()
    {
        m_accessAnswers.push_back(true); // Order Entry asks for the master access code
        QWidget *v = host(QStringLiteral("ORDERS"));
        ASSERT_TRUE(v);
        // With a new unsaved job, F5 must give exactly this one message and no visible print
        // preview window, which is looked for by class name among the top-level widgets.
        press(Qt::Key_Insert);
        clickInto(v, "txtQty");
        type(QStringLiteral("300"));
        press(Qt::Key_F5);
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "A job being entered has no ticket yet: save it first.");
        const QWidgetList windows = QApplication::topLevelWidgets();
        EXPECT_FALSE(std::any_of(windows.cbegin(), windows.cend(),
                                 [](QWidget *w) { return w->isVisible() && w->inherits("QPrintPreviewDialog"); }))
            << "a ticket was shown";
        press(Qt::Key_Escape);
    }
    void synchronizeTakesTheKeptDefaultMarkup()
    {
        // A stock item is inserted so the synchronize has a new item to give a markup. 45 is typed
        // into the default markup without Update All, and the kept markup is asserted to differ
        // from 45 so the two can be told apart. The click on btnAction1 must give the new item the
        // kept value.
        state().db->exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\") VALUES (99, '0999', 'New stock')"));
        const double kept = state().materialMarkup;
        ASSERT_NE(kept, 45.0);
        QWidget *d = masterdata::StockMarkupDialog::start();
        settle();
        clickInto(d, "txtMarkup");
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("45"));
        QTest::mouseClick(child<QAbstractButton>(d, "btnAction1"), Qt::LeftButton);
        settle();
        EXPECT_EQ(state().db->scalar(QStringLiteral("SELECT MARKUP FROM STOCKMARKUP WHERE STOCKID = '0999'")).toDouble(), kept);
        d->close();
    }
};

TEST_P(HelpStatements, TheProgramDoesWhatThePageSays)
{
    // The quote is checked first, so a page changed without its check fails here with the quote
    // shown. Only an absent or empty page stops the test; the check runs even when the quote has
    // gone.
    const Statement &s = GetParam();
    const QString page = pageText(QString::fromLatin1(s.page));
    ASSERT_FALSE(page.isEmpty()) << s.page;
    EXPECT_TRUE(page.contains(QString::fromUtf8(s.says))) << s.page << " no longer says: " << s.says;
    (this->*s.check)();
}

// Each name becomes a test name suffix, so names must be unique and made of letters and digits.
// Each quote is matched against the page's plain text, so it must have single spaces and no
// markup.
const Statement kStatements[] = {
    {"FirstKeysStartANewEntry", "main-window.html",
     "When a screen comes up, opened or brought back, the cursor is in one of its boxes with the box's whole text selected, "
     "as Tab leaves it, so the first key you type starts a new entry: an employee's number or a client's name can be typed "
     "at once, with no click first.",
     &HelpStatements::theFirstKeysInAScreenBroughtUpStartANewEntry},
    {"CardTakesTheFirstKeys", "time-card.html",
     "When the card opens, the cursor is in this box with the number selected, so the first digit starts a new number; so "
     "it is in the box the cursor is in when you come back to the card",
     &HelpStatements::theCardTakesTheFirstKeysWhenItOpensAndWhenTheUserComesBack},
    {"EmployeeDigits", "time-card.html",
     "a digit that continues no employee's number is not taken. When the card opens, the cursor is in this box with the "
     "number selected, so the first digit starts a new number; so it is in the box the cursor is in when you come back to "
     "the card, and in a box you come into with Tab. After a click into the box, select the number (Ctrl+A) before typing a "
     "new one. With employees 01 to 06, typing 3 over 02 leaves 02, and typing 07 gives 01.",
     &HelpStatements::digitsThatContinueNoEmployeeAreNotTaken},
    {"EmployeeNotOnFile", "time-card.html",
     "A number changed with Backspace or Delete shows its name when you press Enter; one that is not on file says so in red.",
     &HelpStatements::anEmployeeNotOnFileIsSaidInRedOnEnter},
    {"DateKept", "time-card.html",
     "It is today when the card first opens, and then keeps the day it shows for as long as the card stays open, also when "
     "you go to another screen and come back: the next morning it still shows yesterday until you change it.",
     &HelpStatements::theDateKeepsItsDayWhileTheCardIsOpen},
    {"LeavingSavesTheBooking", "time-card.html",
     "saves each booking typed on the card and not yet saved (a time with its start and end, paper with its quantity), "
     "with the same checks as Save: nothing typed is lost. When you come back to the card after it saved a booking, the "
     "card starts again as after a save: the cursor is in Empl ID with the number selected.",
     &HelpStatements::leavingTheCardSavesTheBookingAndItStartsAgainInEmplId},
    {"LeavingAsksAboutTheRest", "time-card.html",
     "A booking that cannot be saved (an end time not typed, say) is said, then the program asks whether to discard it "
     "(Yes) or to stay on the card (No). If you stay, the cursor is in the box the message named, such as End Time, and "
     "what you typed is kept as you typed it: type the end time and press Enter to book it.",
     &HelpStatements::aBookingThatCannotBeSavedIsAskedAboutAndTheCursorGoesToTheBoxNamed},
    {"OperationTooLong", "time-card.html",
     "A code of more than five characters names no operation and is refused with a message, as typed.",
     &HelpStatements::anOperationCodeTooLongIsRefusedAsTyped},
    {"OperationNotOnFile", "time-card.html",
     "A five-digit code that is neither an operation nor a break code beeps and says so in red, and the cursor stays in the "
     "box; to book time on it all the same, press Tab to go on to Start Time. It counts in no job's cost.",
     &HelpStatements::anOperationNotOnFileIsBookedAndCostsNothing},
    {"MaterialBackspace", "time-card.html",
     "Backspace in Matl Code deletes nothing: it takes the code as it stands, as Enter does, and goes on to Qty",
     &HelpStatements::backspaceInTheMaterialCodeTakesTheCode},
    {"CompatibleTickedMidRun", "settings.html",
     "Ticked on a station that started in stand-alone mode, it needs the program ended and started again: the program finds "
     "the DOS folder (and asks for it when it does not know it) only as it starts, and until then it refuses every save",
     &HelpStatements::compatibleModeTickedMidRunRefusesSaves},
    {"CompatibleWritesBookings", "getting-started.html",
     "what you save or delete of jobs, bookings, employees, departments, operations, products and break codes is also "
     "written to those files",
     &HelpStatements::compatibleModeWritesTheBookings},
    {"JobRangeTurnedRound", "wip-job-cost.html",
     "The two boxes take digits only (any other key beeps); numbers are filled out to eight digits. Enter in the first goes to "
     "the second, and Enter in the second closes the row. A box left empty (or holding 0) beeps and keeps the row open; a "
     "first number above the last is swapped with it.",
     &HelpStatements::aJobRangeTypedBackwardsIsTurnedRound},
    {"HomeEndWhileBrowsing", "records.html",
     "While you browse, Home and End go to the first and last record from whatever box the cursor is in, also from a box "
     "above the record such as Dept ID in Operations or Job No in Jobs; there the arrow keys move the cursor. While you edit "
     "or add a record, Home and End move the cursor in the box you type in, as usual.",
     &HelpStatements::homeAndEndGoToTheFirstAndLastRecordWhileBrowsing},
    {"OrderEntryHomeEnd", "order-entry.html",
     "While you browse, Home and End go to the first and last job. While a job is being added or edited, Home and End do "
     "nothing: the cursor stays where it is in the box you type in (the arrow keys move it).",
     &HelpStatements::homeAndEndDoNothingWhileAJobIsAddedOrEdited},
    {"OrderEntryTicketOfAJobBeingEntered", "order-entry.html",
     "A job being entered has no ticket yet: save it first. Until it is saved, F5, Job Ticket and PDF say so and print nothing.",
     &HelpStatements::aJobBeingEnteredHasNoTicket},
    {"SynchronizeKeptDefault", "stock-markup.html",
     "A percent only typed in Default Markup is not used here: click Update All first, or the new items get the markup kept "
     "before.",
     &HelpStatements::synchronizeTakesTheKeptDefaultMarkup},
};

// The name generator gives, for example,
// Book/HelpStatements.TheProgramDoesWhatThePageSays/DateKept.
INSTANTIATE_TEST_SUITE_P(Book, HelpStatements, ::testing::ValuesIn(kStatements),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
