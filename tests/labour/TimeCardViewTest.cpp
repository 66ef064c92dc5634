#include "LabourFixture.h"

#include "labour/TimeCardView.h"
#include "viewkit/SettingsKeys.h"
#include "viewkit/ToolbarLayout.h"
#include "database/Messages.h"
#include "platform/Services.h"
#include "shop/DosWriteContext.h"
#include "shop/jobs/JobArchive.h"
#include "shop/jobs/JobStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

#include <utility>

namespace dk::test {

using labour::TimeCardView;

class TimeCardViewTest : public LabourTest {
protected:
    // The card as the main window hosts it: beside it a button that stands
    // for the list bar (its About entry), so that a key that sent the focus
    // out of the card would land there.
    TimeCardView *openView()
    {
        auto *window = new QWidget;
        auto *row = new QHBoxLayout(window);
        m_listBar = new QPushButton(QStringLiteral("About"), window);
        m_listBar->setObjectName(QStringLiteral("listBar"));
        QObject::connect(m_listBar, &QPushButton::clicked, [this] { ++m_aboutBoxes; });
        auto *v = new TimeCardView(window);
        row->addWidget(m_listBar);
        row->addWidget(v, 1);
        show(window);
        v->afterHosted();
        settle();
        return v;
    }
    QWidget *focused() { return QApplication::focusWidget(); }
    QString focusName()
    {
        QWidget *w = focused();
        while (w && w->parentWidget() && (qobject_cast<QComboBox *>(w->parentWidget()) || w->objectName().isEmpty()))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }
    // The focus stands in a box of the card that the user can see and type in.
    void expectFocusInABox(TimeCardView *v, const std::string &after)
    {
        QWidget *w = focused();
        ASSERT_NE(w, nullptr) << after;
        EXPECT_TRUE(v->isAncestorOf(w)) << after << ": the focus is on " << focusName().toStdString();
        EXPECT_TRUE(w->isVisible() && w->isEnabled()) << after << ": " << focusName().toStdString();
    }
    // A key pressed where the focus is, wherever that is.
    void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), k, mods);
        settle();
    }
    // Clicks a tool of the card's toolbar with the mouse.
    void clickTool(TimeCardView *v, const QString &name)
    {
        QAction *a = v->toolBar()->tool(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        QTest::mouseClick(v->toolBar()->band(0)->widgetForAction(a), Qt::LeftButton);
        settle();
    }
    // Employee, date and job, by keys only: F3, the employee, Tab past the
    // date, the job and Enter.
    void chooseEmployeeAndJob(TimeCardView *v, const QString &empl, const QString &job)
    {
        key(v, Qt::Key_F3);
        EXPECT_EQ(focusName(), "cboEmplID");
        typeHere(empl);
        EXPECT_EQ(focusName(), "cboEmplID") << "the employee box waits for Tab";
        key(v, Qt::Key_Tab);
        EXPECT_EQ(focusName(), "txtDate");
        key(v, Qt::Key_Tab);
        EXPECT_EQ(focusName(), "cboJob2");
        typeHere(job);
        key(v, Qt::Key_Return);
    }
    // The operation and the times typed into the time panel, each with
    // Enter (the end time's Enter saves).
    void typeTimes(TimeCardView *v, const QString &op, const QString &start, const QString &end)
    {
        EXPECT_EQ(focusName(), "cboOpn");
        typeHere(op);
        key(v, Qt::Key_Return);
        EXPECT_EQ(focusName(), "txtTimeIn");
        enter(v, {start, Qt::Key_Return, end, Qt::Key_Return});
    }
    void bookTime(TimeCardView *v, const QString &op, const QString &start, const QString &end)
    {
        key(v, Qt::Key_F4);
        typeTimes(v, op, start, end);
    }
    // Texts typed and keys pressed in turn, where the focus is.
    struct Stroke {
        Stroke(const char *t) : text(QString::fromLatin1(t)) {}
        Stroke(const QString &t) : text(t) {}
        Stroke(Qt::Key k) : key(k) {}
        QString text;
        Qt::Key key = Qt::Key_unknown;
    };
    void enter(TimeCardView *v, std::initializer_list<Stroke> strokes)
    {
        for (const Stroke &s : strokes) {
            if (s.key == Qt::Key_unknown)
                typeHere(s.text);
            else
                key(v, s.key);
        }
    }
    QString lastLine() { return rows("SELECT EMPLID, JOB, CODE, ELAPSED FROM JOB WHERE ID = (SELECT max(ID) FROM JOB)").value(0); }

    QPushButton *m_listBar = nullptr;
    int m_aboutBoxes = 0;
};

TEST_F(TimeCardViewTest, AMorningForTwoEmployeesIsBookedWithKeysOnly)
{
    const qint64 lastLine = scalar("SELECT max(ID) FROM JOB").toLongLong();
    const int before = scalar("SELECT MINUTES FROM EMPL_SUMMARY WHERE EmplNo = '02' AND DATE = ?", {m_clock.today()}).toInt();
    auto *v = openView();
    EXPECT_TRUE(v->toolBar()->isChecked(0));
    EXPECT_FALSE(v->toolBar()->isChecked(1));
    EXPECT_FALSE(v->toolBar()->isChecked(2));
    EXPECT_EQ(focusName(), "cboEmplID") << "the card opens on the employee panel, the focus in its box";

    chooseEmployeeAndJob(v, "02", "1003");
    EXPECT_EQ(label(v, "lblEmplName"), "Tom Becker");
    EXPECT_EQ(v->findChild<QComboBox *>("cboJob2")->currentText(), "00001003");
    EXPECT_EQ(label(v, "lblOrderAmt"), "1,500");
    bookTime(v, "2001", "0800", "0915");
    bookTime(v, "2002", "0915", "1145");
    EXPECT_FALSE(v->toolBar()->isChecked(1)) << "a save switches its panel off";

    key(v, Qt::Key_F5);
    typeHere("205");
    key(v, Qt::Key_Return);
    EXPECT_EQ(label(v, "lblMatl"), "80# GLOSS TEXT");
    typeHere("1200");
    key(v, Qt::Key_Return);

    chooseEmployeeAndJob(v, "04", "1007");
    bookTime(v, "3001", "0730", "1200");

    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    const QDate today = m_clock.today();
    EXPECT_EQ(rows("SELECT EMPLID, JOB, CODE, ELAPSED FROM JOB WHERE DATE = ? AND ORDERBY IS NULL AND ID > ? ORDER BY ID", {today, lastLine}),
              (QStringList{"02|00001003|02001|01:15", "02|00001003|02002|02:30", "04|00001007|03001|04:30"}));
    EXPECT_EQ(rows("SELECT CODE, ORDERBY FROM JOB WHERE DATE = ? AND ORDERBY IS NOT NULL AND ID > ? ORDER BY ID", {today, lastLine}),
              (QStringList{"0205|1", "1200|2"}));
    EXPECT_EQ(scalar("SELECT MINUTES FROM EMPL_SUMMARY WHERE EmplNo = '02' AND DATE = ?", {today}).toInt(), before + 225);
    EXPECT_EQ(viewkit::readSetting(viewkit::keys::EmplID), "04");
    EXPECT_EQ(viewkit::readSetting(viewkit::keys::Job), "00001007");
}

TEST_F(TimeCardViewTest, FunctionKeysActOnlyWithoutModifiersAndSaveStateIsRemembered)
{
    auto *v = openView();
    v->findChild<QComboBox *>("cboJob2")->setEditText("00001003");
    key(v, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(v->toolBar()->isChecked(1));
    key(v, Qt::Key_F4);
    EXPECT_TRUE(v->toolBar()->isChecked(1));
    auto *in = v->findChild<QLineEdit *>("txtTimeIn");
    auto *out = v->findChild<QLineEdit *>("txtTimeOut");
    auto *save = v->findChild<QAbstractButton *>("btnTime0");
    in->setFocus();
    typeHere("0800");
    out->setFocus();
    typeHere("1000");
    EXPECT_EQ(label(v, "lblElapsed"), "02:00");
    EXPECT_TRUE(save->isEnabled());
    // The tool switches the panel off and on and keeps what was typed.
    v->toolBar()->click("TIME");
    EXPECT_FALSE(save->isEnabled());
    v->toolBar()->click("TIME");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(label(v, "lblElapsed"), "02:00");
    // F4 twice empties the times.
    key(v, Qt::Key_F4);
    key(v, Qt::Key_F4);
    EXPECT_EQ(label(v, "lblElapsed"), "");
    EXPECT_FALSE(save->isEnabled());
    // 24:00 and 99:99 are no times.
    in->setFocus();
    typeHere("2400");
    out->setFocus();
    typeHere("9999");
    EXPECT_EQ(label(v, "lblElapsed"), "");
    EXPECT_FALSE(save->isEnabled());
    key(v, Qt::Key_Return);
    EXPECT_TRUE(m_prompter.lastMessage().contains("\"24:00\" is not a time of day")) << m_prompter.lastMessage().toStdString();
    // Enter in an empty quantity says what is missing.
    key(v, Qt::Key_F5);
    v->findChild<QLineEdit *>("txtQty")->setFocus();
    key(v, Qt::Key_Return);
    EXPECT_EQ(m_prompter.lastMessage(), "Type the quantity in sheets first.");
    in->setFocus();
    typeHere("2200");
    out->setFocus();
    typeHere("0200");
    EXPECT_EQ(label(v, "lblElapsed"), "04:00") << "a shift across midnight";
    EXPECT_EQ(in->text(), "22:00") << "the times are never swapped";
}

TEST_F(TimeCardViewTest, AnOperationShowsItsDepartmentAndABreakCodeItsNumber)
{
    const auto opn = open()->first(QStringLiteral("SELECT DEPTS.DEPT, OPN.\"DESC\" FROM DEPTS INNER JOIN OPN ON DEPTS.DEPTID = OPN.DEPTID "
                                                  "WHERE OPN.DEPTID || OPN.OPN = '02001'"));
    ASSERT_TRUE(opn);
    const auto brk = open()->first(QStringLiteral("SELECT OPCODE, RECNUM FROM CONCUR ORDER BY RECNUM LIMIT 1"));
    ASSERT_TRUE(brk);
    auto *v = openView();
    key(v, Qt::Key_F4);
    typeHere("2001");
    key(v, Qt::Key_Return);
    EXPECT_EQ(label(v, "lblOpn"), opn->text("DEPT").trimmed() + "\n" + opn->text("DESC").trimmed());
    v->findChild<QComboBox *>("cboOpn")->setFocus();
    settle();
    typeHere(brk->text("OPCODE").trimmed());
    key(v, Qt::Key_Return);
    EXPECT_EQ(label(v, "lblOpn"), QStringLiteral("Break Code %1").arg(brk->integer("RECNUM")));
}

TEST_F(TimeCardViewTest, CodesNotOnFileAreSaidPlainlyAndStillBooked)
{
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "4242");
    EXPECT_EQ(label(v, "lblJobDesc"), "Job 00004242 is not on file");
    key(v, Qt::Key_F4);
    typeHere("77");
    key(v, Qt::Key_Return);
    EXPECT_EQ(label(v, "lblOpn"), "Operation 00077 is not on file");
    auto *in = v->findChild<QLineEdit *>("txtTimeIn");
    in->setFocus();
    typeHere("0800");
    key(v, Qt::Key_Return);
    typeHere("0900");
    key(v, Qt::Key_Return);
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = '00004242' AND CODE = '00077'").toInt(), 1);
}

TEST_F(TimeCardViewTest, AFailedSaveKeepsTheEntryOnScreen)
{
    compatibleMode();
    QDir().mkpath(dosDir() + "00001003.dat");
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "1003");
    const QString was = counts();
    bookTime(v, "2001", "0800", "0915");
    EXPECT_EQ(m_prompter.messages().size(), 1);
    // A file that cannot be written is a failure: it ends with the support request.
    EXPECT_TRUE(m_prompter.lastMessage().startsWith("Error ")) << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(m_prompter.lastMessage().endsWith("\n\n" + supportSentence())) << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(v->toolBar()->isChecked(1)) << "the panel stays on";
    EXPECT_EQ(label(v, "lblElapsed"), "01:15");
    EXPECT_EQ(counts(), was);
    // Once the folder is mended, Save books the same entry.
    QDir().rmdir(dosDir() + "00001003.dat");
    v->findChild<QAbstractButton *>("btnTime0")->click();
    settle();
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE DATE = ? AND CODE = '02001' AND ELAPSED = '01:15'", {m_clock.today()}).toInt(), 1);
    EXPECT_FALSE(dosFile("00001003.dat").isEmpty());
}

// Employee 03 on job 00001004 is booked first; then 05 and 00001006 are
// typed after F3 with the employee panel still on: the next booking goes to
// 05 on 00001006, and the card says so beside Save before it is made.
TEST_F(TimeCardViewTest, ABookingGoesToTheEmployeeAndJobTypedAndSaysSoBesideSave)
{
    const qint64 last = scalar("SELECT max(ID) FROM JOB").toLongLong();
    auto *v = openView();
    chooseEmployeeAndJob(v, "03", "1004");
    bookTime(v, "2001", "0800", "0845");
    EXPECT_EQ(lastLine(), "03|00001004|02001|00:45");
    EXPECT_TRUE(v->toolBar()->isChecked(0)) << "the employee panel stays on";

    chooseEmployeeAndJob(v, "05", "1006");
    key(v, Qt::Key_F4);
    EXPECT_EQ(label(v, "lblTimeFor"), "For 05, job 00001006");
    const QLabel *bookedFor = v->findChild<QLabel *>("lblTimeFor");
    ASSERT_NE(bookedFor, nullptr);
    EXPECT_TRUE(bookedFor->isVisible());
    EXPECT_EQ(bookedFor->toolTip(), "Saved for employee 05 Lee Chen on job 00001006");
    typeTimes(v, "2002", "0900", "0945");

    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows("SELECT EMPLID, JOB, CODE, ELAPSED FROM JOB WHERE ID > ? ORDER BY ID", {last}),
              (QStringList{"03|00001004|02001|00:45", "05|00001006|02002|00:45"}));
    EXPECT_EQ(label(v, "lblMatlFor"), "For 05, job 00001006");
}

// Each panel's key from each place: the focus lands in a box of the card
// that is on and shown, never on the list bar beside it, and the Enter that
// follows never reaches the list bar.
TEST_F(TimeCardViewTest, KeysNeverSendTheFocusOutOfTheCard)
{
    struct Case {
        bool empl, time, matl;   // the panels on before the key
        const char *from;        // the box with the focus
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *to;
    } cases[] = {
        {true, false, false, "cboJob2", Qt::Key_F3, {}, "cboEmplID"},     // the employee panel stays: nothing else is on
        {true, true, false, "cboJob2", Qt::Key_F3, {}, "cboOpn"},         // off, to the time panel
        {true, true, false, "cboOpn", Qt::Key_F3, {}, "cboEmplID"},       // on already: the key goes to it
        {false, true, false, "cboOpn", Qt::Key_F4, {}, "cboEmplID"},      // the last panel off: the employee's comes on
        {true, false, true, "txtQty", Qt::Key_F5, {}, "cboEmplID"},
        {true, true, false, "btnTime1", Qt::Key_Tab, {}, "cboEmplID"},    // round, not out to the list bar
        {true, false, false, "cboEmplID", Qt::Key_Tab, Qt::ShiftModifier, "cboJob2"},
        {true, false, true, "btnMatl1", Qt::Key_Tab, {}, "cboEmplID"},
    };
    for (const auto &c : cases) {
        auto *v = openView();
        const std::string name = std::string(c.from) + " key " + std::to_string(c.key);
        if (c.time)
            key(v, Qt::Key_F4);
        if (c.matl)
            key(v, Qt::Key_F5);
        if (!c.empl) {
            v->findChild<QWidget *>("cboEmplID")->setFocus();
            key(v, Qt::Key_F3);
        }
        ASSERT_EQ(v->toolBar()->isChecked(0), c.empl) << name;
        ASSERT_EQ(v->toolBar()->isChecked(1), c.time) << name;
        ASSERT_EQ(v->toolBar()->isChecked(2), c.matl) << name;
        v->findChild<QWidget *>(c.from)->setFocus();
        settle();
        press(c.key, c.mods);
        EXPECT_EQ(focusName(), c.to) << name;
        expectFocusInABox(v, name);
        press(Qt::Key_Return);
        EXPECT_EQ(m_aboutBoxes, 0) << name;
        closeWindows();
    }
}

// The shell gives the card itself the focus (after a refresh, on hosting):
// the card hands it to the box it last stood in, or to the first open box.
TEST_F(TimeCardViewTest, TheCardPassesTheFocusItGetsToABox)
{
    auto *v = openView();
    key(v, Qt::Key_F4);
    v->setFocus();
    settle();
    EXPECT_EQ(focusName(), "cboOpn");
    key(v, Qt::Key_F4); // off: the employee panel's box
    v->setFocus();
    settle();
    EXPECT_EQ(focusName(), "cboEmplID");
    typeHere("03");
    EXPECT_EQ(v->findChild<QComboBox *>("cboEmplID")->currentText(), "03");
}

TEST_F(TimeCardViewTest, EnterPressesTheFocusedButton)
{
    const QString was = counts();
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "1003");
    // Cancel by Enter drops the entry.
    enter(v, {Qt::Key_F4, "2001", Qt::Key_Return, "0800", Qt::Key_Tab, "0930", Qt::Key_Tab, Qt::Key_Tab});
    EXPECT_EQ(focusName(), "btnTime1");
    key(v, Qt::Key_Return);
    EXPECT_FALSE(v->toolBar()->isChecked(1));
    EXPECT_EQ(counts(), was);
    // Save by Enter books it.
    enter(v, {Qt::Key_F4, Qt::Key_Tab, "0800", Qt::Key_Tab, "0930", Qt::Key_Tab});
    EXPECT_EQ(focusName(), "btnTime0");
    key(v, Qt::Key_Return);
    EXPECT_EQ(lastLine(), "02|00001003|02001|01:30");
    expectFocusInABox(v, "after the save");
}

TEST_F(TimeCardViewTest, TheKeysAreShownOnTheirTools)
{
    auto *v = openView();
    const std::pair<const char *, const char *> tools[] = {{"EMPLOYEE", "F3"}, {"TIME", "F4"}, {"MATERIAL", "F5"}};
    for (const auto &[tool, key] : tools) {
        QAction *a = v->toolBar()->tool(QString::fromLatin1(tool));
        ASSERT_NE(a, nullptr) << tool;
        EXPECT_TRUE(a->text().contains(QString::fromLatin1(key))) << tool << ": " << a->text().toStdString();
        EXPECT_TRUE(a->toolTip().contains(QString::fromLatin1(key))) << tool;
    }
}

// After a material save, a click on the Employee tool and "02" typed: the
// employee box takes the typing, and the time panel opens for 02.
TEST_F(TimeCardViewTest, AfterAMaterialSaveTheEmployeeToolTakesTheTyping)
{
    auto *v = openView();
    chooseEmployeeAndJob(v, "01", "1003");
    enter(v, {Qt::Key_F5, "205", Qt::Key_Return, "1200", Qt::Key_Return});
    ASSERT_EQ(rows("SELECT EMPLID, CODE FROM JOB WHERE ORDERBY = 1 AND ID = (SELECT max(ID) - 1 FROM JOB)"), QStringList{"01|0205"});
    expectFocusInABox(v, "after the material save");

    clickTool(v, "EMPLOYEE");
    typeHere("02");
    EXPECT_EQ(v->findChild<QComboBox *>("cboEmplID")->currentText(), "02");
    EXPECT_EQ(label(v, "lblEmplName"), "Tom Becker");
    clickTool(v, "TIME");
    EXPECT_EQ(focusName(), "cboOpn");
    EXPECT_EQ(label(v, "lblTimeFor"), "For 02, job 00001003");
    typeTimes(v, "2001", "0800", "0900");
    EXPECT_EQ(lastLine(), "02|00001003|02001|01:00");
}

// The card shows a job on file and books on it; then another station
// archives the job (compatible mode: its detail file becomes its history
// file) or deletes it. The next booking, of time or of paper, rests on a
// job that is gone: it is refused in the words Order Entry uses, nothing is
// written to any store (no line of the job without its register row, no
// detail file made again beside the history file), and the card shows the
// job as not on file.
TEST_F(TimeCardViewTest, ABookingOnAJobAnotherStationArchivedOrDeletedMeanwhileIsRefused)
{
    compatibleMode();
    const struct {
        const char *job;
        bool archived;
        bool paper;
    } cases[] = {
        {"1004", true, false},
        {"1005", true, true},
        {"1006", false, false},
        {"1007", false, true},
    };
    for (const auto &c : cases) {
        const QString job = QString::fromLatin1(c.job), number = QStringLiteral("0000") + job;
        SCOPED_TRACE(QStringLiteral("%1, %2 the job %3").arg(c.paper ? "paper" : "time", number, c.archived ? "archived" : "deleted").toStdString());
        auto *v = openView();
        chooseEmployeeAndJob(v, "03", job);
        bookTime(v, "2001", "0800", "0845");
        ASSERT_EQ(lastLine(), "03|" + number + "|02001|00:45");
        ASSERT_FALSE(dosFile(number + ".dat").isEmpty());
        {
            auto db = open();
            if (c.archived) {
                jobs::JobArchive archive(*db);
                ASSERT_TRUE(archive.prepare().ok());
                const auto run = archive.archive({jobNo(job)}, shop::dosContext());
                ASSERT_TRUE(run.outcome.ok()) << run.outcome.message().toStdString();
                ASSERT_EQ(run.archived, QStringList{number});
            } else {
                const Outcome o = jobs::JobStore(*db, state().breakJob()).deleteJob(jobNo(job), shop::dosContext());
                ASSERT_TRUE(o.ok()) << o.message().toStdString();
            }
        }
        const QString tables = counts();
        const QByteArray history = dosFile(number + ".his");
        m_prompter.clear();
        if (c.paper)
            enter(v, {Qt::Key_F5, "205", Qt::Key_Return, "1200", Qt::Key_Return});
        else
            bookTime(v, "2002", "0900", "0930");
        EXPECT_EQ(m_prompter.messages(), QStringList{"Job " + number + " is no longer on file: another station has deleted or archived it."});
        EXPECT_EQ(counts(), tables);
        EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = ?", {number}).toInt(), 0) << "no line of the job without its register row";
        EXPECT_FALSE(QFile::exists(dosDir() + number + ".dat")) << "no detail file made again";
        EXPECT_EQ(dosFile(number + ".his"), history);
        EXPECT_EQ(label(v, "lblJobDesc"), "Job " + number + " is not on file");
        closeWindows();
    }
}

// A job or operation code longer than the tables hold is refused as it is
// typed, naming the box and its size; a save with it writes nothing.
TEST_F(TimeCardViewTest, ACodeTooLongForTheTablesIsRefusedAsTyped)
{
    const QString was = counts();
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "123456789");
    EXPECT_EQ(m_prompter.lastMessage(), "Job No is too long: it can have at most 8 characters.");
    EXPECT_EQ(label(v, "lblJobDesc"), "Job No is too long: it can have at most 8 characters.");
    EXPECT_EQ(focusName(), "cboJob2") << "the job is typed again";
    enter(v, {Qt::Key_F4, "123456789", Qt::Key_Return});
    EXPECT_EQ(m_prompter.lastMessage(), "Dept/Opn is too long: it can have at most 5 characters.");
    EXPECT_EQ(label(v, "lblOpn"), "Dept/Opn is too long: it can have at most 5 characters.");
    v->findChild<QLineEdit *>("txtTimeIn")->setFocus();
    enter(v, {"0800", Qt::Key_Return, "0900", Qt::Key_Return});
    EXPECT_EQ(m_prompter.lastMessage(), "Job No is too long: it can have at most 8 characters.");
    EXPECT_EQ(counts(), was);
    EXPECT_TRUE(v->toolBar()->isChecked(1)) << "the entry stays on screen";
    for (const QString &m : m_prompter.messages())
        EXPECT_FALSE(m.contains("Error")) << m.toStdString();
}

// A clock that goes on by a second each time it is read, as the real one
// does while a save runs.
class RunningClock : public Clock {
public:
    explicit RunningClock(const QDateTime &from) : m_next(from) {}
    QDateTime now() const override { return std::exchange(m_next, m_next.addSecs(1)); }

private:
    mutable QDateTime m_next;
};

// A material booking saved in the last second of a day: the clock passes
// midnight while the DOS lines are written, and every line still goes to the
// day the booking was saved on, where the database has it.
TEST_F(TimeCardViewTest, AMaterialBookingSavedAtMidnightKeepsItsDayInTheDosFiles)
{
    compatibleMode();
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "1003");
    key(v, Qt::Key_F5);
    typeHere("205");
    key(v, Qt::Key_Return);
    typeHere("1200");
    const QDate day(2007, 8, 27);
    RunningClock running(QDateTime(day, QTime(23, 59, 59)));
    installClock(&running);
    key(v, Qt::Key_Return); // saves
    installClock(&m_clock);
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    ASSERT_EQ(rows("SELECT DATE FROM MODA WHERE MATLCODE = '0205' AND QTY = 1200"), QStringList{"2007-08-27 00:00:00"})
        << "the save's moment is the last second of the day";
    EXPECT_TRUE(dosFile("moda0827.07").contains("0202 23:59 23:59 00:00 00001003 0205"));
    EXPECT_TRUE(dosFile("inv0827.07").contains("00001003"));
    EXPECT_FALSE(QFile::exists(dosDir() + "moda0828.07"));
    EXPECT_FALSE(QFile::exists(dosDir() + "inv0828.07"));
}

// A job box left holding a text that is no job number says why at once, in
// the words Save refuses it with.
TEST_F(TimeCardViewTest, AJobTextThatIsNoJobNumberIsNamedAsSaveRefusesIt)
{
    const QString was = counts();
    auto *v = openView();
    key(v, Qt::Key_F3);
    typeHere("02");
    key(v, Qt::Key_Tab);
    key(v, Qt::Key_Tab);
    ASSERT_EQ(focusName(), "cboJob2");
    typeHere("12a");
    key(v, Qt::Key_Tab); // left, not entered
    const QString refusal = "\"12a\" is not a job number (at most eight digits).";
    EXPECT_EQ(label(v, "lblJobDesc"), refusal);
    enter(v, {Qt::Key_F4, "2001", Qt::Key_Return, "0800", Qt::Key_Return, "0900", Qt::Key_Return});
    EXPECT_EQ(m_prompter.lastMessage(), refusal);
    EXPECT_EQ(counts(), was);
}

// An operation code is a department's two digits and an operation's three:
// one typed longer is refused as it stands, never shortened into another
// code by dropping its leading zero, by Enter, by Tab and by Save alike.
TEST_F(TimeCardViewTest, AnOperationCodeTooLongIsRefusedAsTypedNotShortened)
{
    const QString was = counts();
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "1003");
    auto *opn = v->findChild<QComboBox *>("cboOpn");
    enter(v, {Qt::Key_F4, "020021", Qt::Key_Return});
    EXPECT_EQ(m_prompter.lastMessage(), "Dept/Opn is too long: it can have at most 5 characters.");
    EXPECT_EQ(opn->currentText(), "020021");
    EXPECT_EQ(focusName(), "cboOpn") << "the code is typed again";
    key(v, Qt::Key_Tab);
    EXPECT_EQ(focusName(), "txtTimeIn");
    EXPECT_EQ(opn->currentText(), "020021");
    EXPECT_EQ(label(v, "lblOpn"), "Dept/Opn is too long: it can have at most 5 characters.");
    enter(v, {"0800", Qt::Key_Return, "0900", Qt::Key_Return});
    EXPECT_EQ(m_prompter.lastMessage(), "Dept/Opn is too long: it can have at most 5 characters.");
    EXPECT_EQ(counts(), was);
    EXPECT_TRUE(v->toolBar()->isChecked(1)) << "the entry stays on screen";
    // Typed short, a code is still filled out: 2003 is 02003.
    opn->setFocus();
    enter(v, {"2003", Qt::Key_Return, "0800", Qt::Key_Return, "0900", Qt::Key_Return});
    EXPECT_EQ(lastLine(), "02|00001003|02003|01:00");
}

// A start or end time that is no time of day leaves Save off and says what
// is wrong with it.
TEST_F(TimeCardViewTest, ATimeThatIsNoTimeOfDaySaysWhatIsWrong)
{
    struct Case { const char *start, *end, *note; } cases[] = {
        {"2599", "0900", "Start 25:99: hours run 00 to 23."},
        {"0800", "1260", "End 12:60: minutes run 00 to 59."},
        {"2400", "9999", "Start 24:00: hours run 00 to 23."},
        {"0800", "9999", "End 99:99: hours run 00 to 23."},
        {"0800", "0930", ""},
    };
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "1003");
    enter(v, {Qt::Key_F4, "2001", Qt::Key_Return});
    for (const auto &c : cases) {
        v->findChild<QLineEdit *>("txtTimeIn")->setFocus();
        enter(v, {c.start, Qt::Key_Tab, c.end});
        EXPECT_EQ(label(v, "lblTimeNote"), c.note) << c.start << "-" << c.end;
        EXPECT_EQ(v->findChild<QAbstractButton *>("btnTime0")->isEnabled(), *c.note == 0) << c.start << "-" << c.end;
    }
    // A time left half typed says so once the box is left.
    v->findChild<QLineEdit *>("txtTimeIn")->setFocus();
    enter(v, {"08", Qt::Key_Tab});
    EXPECT_EQ(label(v, "lblTimeNote"), "Start 08:__: type it as hh:mm.");
}

// In the view's share of a 626 x 480 main window, the employee and job
// beside each Save and a time's note show whole.
TEST_F(TimeCardViewTest, TheBookingAndTheNoteFitTheSmallWindow)
{
    auto *v = new TimeCardView;
    show(v, QSize(470, 360));
    v->afterHosted();
    chooseEmployeeAndJob(v, "04", "1007");
    enter(v, {Qt::Key_F4, "3002", Qt::Key_Return, "2599", Qt::Key_Tab, "1260"});
    for (const char *name : {"lblTimeFor", "lblMatlFor", "lblTimeNote"}) {
        const QLabel *l = v->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(l, nullptr) << name;
        ASSERT_FALSE(l->text().isEmpty()) << name;
        const QRect shown = l->contentsRect();
        const QRect needed = l->fontMetrics().boundingRect(shown, int(l->alignment()) | (l->wordWrap() ? Qt::TextWordWrap : 0), l->text());
        EXPECT_LE(needed.width(), shown.width()) << name;
        EXPECT_LE(needed.height(), shown.height()) << name;
        const QRect inCard(l->mapTo(v, QPoint(0, 0)), l->size());
        EXPECT_TRUE(v->rect().contains(inCard)) << name;
    }
}

// A job typed that is not a job number ("12a") is refused with a message
// by the time and the material save alike, in either mode: no row in the
// database, no byte in the DOS files, and the entry stays on screen.
class TimeCardJobNumberTest : public TimeCardViewTest, public ::testing::WithParamInterface<bool> {
protected:
    // Every DOS file with its bytes.
    QStringList dosFiles()
    {
        QStringList files;
        for (const QString &name : QDir(dosDir()).entryList(QDir::Files, QDir::Name))
            files << name + QLatin1Char('=') + QString::fromLatin1(dosFile(name).toHex());
        return files;
    }
};

TEST_P(TimeCardJobNumberTest, AJobThatIsNotAJobNumberIsRefusedAndNothingIsWritten)
{
    if (GetParam())
        compatibleMode();
    const QString was = counts();
    const QStringList files = dosFiles();
    auto *v = openView();
    chooseEmployeeAndJob(v, "02", "12a");
    const QString refusal = QStringLiteral("\"12a\" is not a job number (at most eight digits).");
    bookTime(v, "2001", "0800", "0915");
    EXPECT_EQ(m_prompter.lastMessage(), refusal);
    EXPECT_TRUE(v->toolBar()->isChecked(1)) << "the entry stays on screen";
    EXPECT_EQ(label(v, "lblElapsed"), "01:15");
    m_prompter.clear();
    key(v, Qt::Key_F5);
    enter(v, {"205", Qt::Key_Return, "1200", Qt::Key_Return});
    EXPECT_EQ(m_prompter.lastMessage(), refusal);
    EXPECT_TRUE(v->toolBar()->isChecked(2)) << "the entry stays on screen";

    EXPECT_EQ(counts(), was);
    for (const char *table : {"JOB", "MODA", "MODASTD", "INV"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE JOB = '12a'").arg(QString::fromLatin1(table))).toInt(), 0) << table;
    EXPECT_EQ(dosFiles(), files);
    for (const QString &m : m_prompter.messages())
        EXPECT_FALSE(m.contains("Error")) << m.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothModes, TimeCardJobNumberTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &mode) { return mode.param ? "Compatible" : "StandAlone"; });

} // namespace dk::test
