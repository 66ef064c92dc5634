// A booking typed on the time card and not saved is never dropped without a
// word. Leaving the card by any road (the Exit button, the window closed,
// another view chosen in the list bar, Repair Data File) takes each typed
// booking's save step with its checks: a sound time line goes into JOB and
// a sound material line into INV. A booking the save refuses is said, then
// the user chooses to discard it or to stay in it. A refresh leaves the
// bookings as typed. Whatever the road, the keys typed next go where the
// card shows the focus: back on the card after a save, into Empl ID; after
// No, into the box the refusal named.
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shop/DosWriteContext.h"
#include "shop/labour/LabourLineStore.h"
#include "ShopTest.h"
#include "shell/AccessCodes.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <initializer_list>
#include <memory>

using namespace dk;
using test::WidgetDriver;

namespace {

enum class Road { Exit, CloseWindow, AnotherView, Repair };

const char *roadName(Road r)
{
    switch (r) {
    case Road::Exit: return "Exit";
    case Road::CloseWindow: return "the window closed";
    case Road::AnotherView: return "another view";
    case Road::Repair: return "Repair Data File";
    }
    return "";
}

// Employee 04's time and material lines on job 00001007.
const char *const kTimeLines = "SELECT CODE || ' ' || ELAPSED FROM JOB WHERE JOB = '00001007' AND EMPLID = '04' AND CODE = '03001'";
const char *const kMaterialLines =
    "SELECT MATLCODE || ' ' || CAST(QTY AS INTEGER) FROM INV WHERE JOB = '00001007' AND EMPLID = '04' AND MATLCODE = '0101'";

std::string roadKey(Road r)
{
    switch (r) {
    case Road::Exit: return "Exit";
    case Road::CloseWindow: return "CloseWindow";
    case Road::AnotherView: return "AnotherView";
    case Road::Repair: return "Repair";
    }
    return "";
}

class LeavingABooking : public test::ProgramAtDefaultSize {
protected:
    // The rows the query finds in the data file, read afresh.
    QStringList rows(const char *sql)
    {
        QStringList out;
        db::Database::open(path(QStringLiteral("data/hvdata.mdb")))->forEach(QString::fromLatin1(sql), {}, [&](const db::Row &r) {
            out << r.value(0).toString();
            return true;
        });
        return out;
    }

    // The time card chosen in the list bar, then by keys only: employee 04,
    // job 1007 and Enter; F4, Dept/Opn 03001 and Enter, the start time and
    // Enter, the end time (no Enter: it would save); with material, F5,
    // material 0101 and Enter, 500 sheets (no Enter).
    // The bookings typed, the material's quantity typed away to 0, Data
    // Files - Jobs chosen: the time line is booked on the way, the material
    // refused (OK), and No keeps the user in the card.
    void bookTimeThenStayWithTheMaterialRefused()
    {
        typeBookings();
        WidgetDriver::press(Qt::Key_A, Qt::ControlModifier);
        WidgetDriver::press(Qt::Key_Backspace);
        WidgetDriver::typeHere(QStringLiteral("0"));
        m_prompter.answer(Prompter::Answer::Ok);
        m_prompter.answer(Prompter::Answer::No);
        choose(QStringLiteral("JOB"));
    }

    void typeBookings(const QString &end = QStringLiteral("0945"), bool material = true)
    {
        ASSERT_TRUE(choose(QStringLiteral("TIMECARD")));
        keyEmployeeAndJob(QStringLiteral("04"), QStringLiteral("1007"));
        WidgetDriver::press(Qt::Key_F4);
        WidgetDriver::typeHere(QStringLiteral("03001"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(QStringLiteral("0900"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(end);
        if (material) {
            WidgetDriver::press(Qt::Key_F5);
            WidgetDriver::typeHere(QStringLiteral("0101"));
            WidgetDriver::press(Qt::Key_Return);
            WidgetDriver::typeHere(QStringLiteral("500"));
        }
        settle();
        viewkit::HostedView *card = w->openView(QStringLiteral("TIMECARD"));
        ASSERT_TRUE(card);
        EXPECT_EQ(WidgetDriver::label(card, QStringLiteral("lblElapsed")).toStdString(), end == QLatin1String("0945") ? "00:45" : "");
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtQty"))->text().toStdString(), material ? "500" : "");
        EXPECT_TRUE(rows(kTimeLines).isEmpty());
        EXPECT_TRUE(rows(kMaterialLines).isEmpty());
    }

    // Leaves the view in front by the road (the repair's access code typed,
    // its question answered Yes); then: the answers to what leaving the view
    // asks, after the road's own questions.
    void leave(Road road, std::initializer_list<Prompter::Answer> then = {})
    {
        if (road != Road::Repair)
            for (const Prompter::Answer a : then)
                m_prompter.answer(a);
        switch (road) {
        case Road::Exit:
            QTest::mouseClick(w->exitButton(), Qt::LeftButton);
            break;
        case Road::CloseWindow:
            w->close(); // what the window manager's close (Alt+F4) does
            break;
        case Road::AnotherView:
            choose(w->title() == QLatin1String("Jobs") ? QStringLiteral("TIMECARD") : QStringLiteral("JOB"));
            break;
        case Road::Repair:
            // The repair's access code, typed as the user types it.
            test::whenModal(
                [](QWidget *) {
                    WidgetDriver::typeHere(shell::defaultAccessCode());
                    WidgetDriver::press(Qt::Key_Return);
                },
                "dk::shell::AccessCodePrompt", w);
            m_prompter.answer(Prompter::Answer::Yes); // "Proceed with repair?"
            for (const Prompter::Answer a : then)
                m_prompter.answer(a);
            clickListItem(w, QStringLiteral("REPAIR"));
            reactivate();
            break;
        }
    }

    // The named box the focus stands in (a combo box for its line edit).
    static std::string focusName()
    {
        QWidget *f = QApplication::focusWidget();
        while (f && f->parentWidget() && (qobject_cast<QComboBox *>(f->parentWidget()) || f->objectName().isEmpty()))
            f = f->parentWidget();
        return f ? f->objectName().toStdString() : std::string("(no focus)");
    }
    // The boxes of the view that show a selection without the focus: each
    // draws itself as if the next keys would replace its text.
    static std::string selectedWithoutFocus(QWidget *view)
    {
        QStringList boxes;
        for (QLineEdit *e : view->findChildren<QLineEdit *>())
            if (e->hasSelectedText() && !e->hasFocus())
                boxes << (qobject_cast<QComboBox *>(e->parentWidget()) ? e->parentWidget()->objectName() : e->objectName());
        return boxes.join(QLatin1Char(' ')).toStdString();
    }

    // Whether the road took the user out of the view of that list-bar key
    // (another view: into the one of that title).
    bool leftTheView(Road road, const char *key, const char *otherTitle) const
    {
        switch (road) {
        case Road::Exit:
        case Road::CloseWindow:
            return m_ends == 1;
        case Road::AnotherView:
            return w->title() == QLatin1String(otherTitle);
        case Road::Repair:
            return !w->isOpen(QString::fromLatin1(key));
        }
        return false;
    }
    // Whether the road took the user out of the card.
    bool leftTheCard(Road road) const { return leftTheView(road, "TIMECARD", "Jobs"); }
};

class EveryRoad : public LeavingABooking, public ::testing::WithParamInterface<Road> {};

TEST_P(EveryRoad, OutOfTheCardBooksTheTimeAndTheMaterialTyped)
{
    const Road road = GetParam();
    SCOPED_TRACE(roadName(road));
    typeBookings();
    leave(road);
    EXPECT_TRUE(leftTheCard(road));
    EXPECT_EQ(rows(kTimeLines).join('|').toStdString(), "03001 00:45");
    EXPECT_EQ(rows(kMaterialLines).join('|').toStdString(), "0101 -500");
    for (const QString &said : m_prompter.messages())
        EXPECT_FALSE(said.contains(QStringLiteral("could not be saved"))) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, EveryRoad, ::testing::Values(Road::Exit, Road::CloseWindow, Road::AnotherView, Road::Repair),
                         [](const ::testing::TestParamInfo<Road> &info) { return roadKey(info.param); });

// A time line whose end is half typed: a refresh leaves both bookings as
// they are; leaving says why the time cannot be booked, then asks. No
// stays in the card, both bookings on screen and neither booked; Yes drops
// the time line and books the material line on the way out.
TEST_F(LeavingABooking, ARefusedBookingIsSaidThenKeptOrDroppedAsTheUserChooses)
{
    for (const Road road : {Road::AnotherView, Road::Exit}) {
        SCOPED_TRACE(roadName(road));
        if (road == Road::AnotherView)
            typeBookings(QStringLiteral("09"));
        viewkit::HostedView *card = w->openView(QStringLiteral("TIMECARD"));
        ASSERT_TRUE(card);
        w->refreshOpenViews();
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtTimeOut"))->displayText().toStdString(), "09:__");
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtQty"))->text().toStdString(), "500");

        m_prompter.answer(Prompter::Answer::Ok);
        m_prompter.answer(Prompter::Answer::No);
        leave(road);
        ASSERT_EQ(m_prompter.asked().size(), 2);
        EXPECT_EQ(m_prompter.asked()[1].title.toStdString(), "Unsaved Changes");
        EXPECT_FALSE(leftTheCard(road));
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(w->title().toStdString(), "Time Card Collection");
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtTimeOut"))->displayText().toStdString(), "09:__");
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtQty"))->text().toStdString(), "500");
        EXPECT_TRUE(rows(kTimeLines).isEmpty());
        EXPECT_TRUE(rows(kMaterialLines).isEmpty());
        m_prompter.clear();
    }

    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::Yes);
    leave(Road::Exit);
    EXPECT_EQ(m_prompter.asked().size(), 2);
    EXPECT_TRUE(leftTheCard(Road::Exit));
    EXPECT_TRUE(rows(kTimeLines).isEmpty());
    EXPECT_EQ(rows(kMaterialLines).join('|').toStdString(), "0101 -500");
}

// The list bar shows the view in front chosen until the card has let the
// user go: while the card says why its booking cannot be saved and asks
// whether to discard it, the card's item stays chosen (the item clicked in
// another group shows none chosen); after No, too. After Yes the item
// clicked is chosen.
TEST_F(LeavingABooking, TheListBarShowsTheCardChosenUntilTheLeavingIsSettled)
{
    // The items shown chosen in the group of an item.
    auto chosenBeside = [this](const char *key) {
        QStringList keys;
        for (QListWidgetItem *item : w->listBar()->findItem(QString::fromLatin1(key))->listWidget()->selectedItems())
            keys << item->data(shell::ListBar::KeyRole).toString();
        return keys.join(' ').toStdString();
    };
    typeBookings(QStringLiteral("09"));
    const struct {
        const char *key;
        const char *whileAsked; // chosen in the clicked item's group while the card asks
    } clicked[] = {{"TERMSTATUS", "TIMECARD"}, {"JOB", ""}};
    for (const auto &c : clicked) {
        SCOPED_TRACE(c.key);
        QStringList seen;
        for (int i = 0; i < 2; ++i)
            m_prompter.onNext([&] { seen << QString::fromStdString(chosenBeside(c.key)); });
        m_prompter.answer(Prompter::Answer::Ok);
        m_prompter.answer(Prompter::Answer::No);
        choose(QString::fromLatin1(c.key));
        ASSERT_EQ(m_prompter.asked().size(), 2);
        EXPECT_EQ(m_prompter.asked()[1].title.toStdString(), "Unsaved Changes");
        EXPECT_EQ(seen.join('|').toStdString(), std::string(c.whileAsked) + "|" + c.whileAsked);
        EXPECT_EQ(w->title().toStdString(), "Time Card Collection");
        EXPECT_EQ(chosenBeside(c.key), c.whileAsked);
        m_prompter.clear();
    }

    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::Yes);
    choose(QStringLiteral("TERMSTATUS"));
    EXPECT_EQ(m_prompter.asked().size(), 2);
    EXPECT_EQ(w->title().toStdString(), "Terminal Status");
    EXPECT_EQ(chosenBeside("TERMSTATUS"), "TERMSTATUS");
}

// Back on the card after leaving it saved the booking typed, the card
// starts again as after Save: the keys go into Empl ID, its number
// selected, and no other box shows a selection. The help's keys ("06",
// Tab, Tab, the job number) then book the next time for employee 06 on
// that job.
TEST_F(LeavingABooking, BackOnTheCardAfterItSavedTheBookingTheKeysStartInEmplId)
{
    const char *const sixOn1011 = "SELECT ELAPSED FROM JOB WHERE EMPLID = '06' AND JOB = '00001011' AND CODE = '03001' ORDER BY ID";
    const QStringList before = rows(sixOn1011);
    typeBookings();
    leave(Road::AnotherView);
    ASSERT_EQ(rows(kTimeLines).join('|').toStdString(), "03001 00:45");
    viewkit::HostedView *card = choose(QStringLiteral("TIMECARD"));
    ASSERT_TRUE(card);
    EXPECT_EQ(focusName(), "cboEmplID");
    auto *empl = card->findChild<QComboBox *>(QStringLiteral("cboEmplID"));
    ASSERT_TRUE(empl && empl->lineEdit());
    EXPECT_EQ(empl->lineEdit()->selectedText().toStdString(), "04");
    EXPECT_EQ(selectedWithoutFocus(card), "");

    WidgetDriver::typeHere(QStringLiteral("06"));
    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::press(Qt::Key_Tab);
    EXPECT_EQ(focusName(), "cboJob2");
    WidgetDriver::typeHere(QStringLiteral("1011"));
    WidgetDriver::press(Qt::Key_Return);
    EXPECT_EQ(WidgetDriver::label(card, QStringLiteral("lblTimeFor")).toStdString(), "For 06, job 00001011");
    WidgetDriver::press(Qt::Key_F4);
    keyEachWithEnter({"03001", "1000", "1030"});
    EXPECT_EQ(rows(sixOn1011).join('|').toStdString(), (before + QStringList{QStringLiteral("00:30")}).join('|').toStdString());
    EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
}

// A time with no end time (14:00 typed as the start): leaving the card says
// the end time is empty and asks. No keeps the user in the card with the
// keys in End Time, the box the refusal named, and the start time as typed,
// not selected: "15:30" typed next is the end time, and Enter books 14:00
// to 15:30. Each question takes the focus while it is up, as a dialog does.
TEST_F(LeavingABooking, AfterNoTheKeysGoOnInTheBoxTheRefusalNamed)
{
    viewkit::HostedView *card = choose(QStringLiteral("TIMECARD"));
    ASSERT_TRUE(card);
    keyEmployeeAndJob(QStringLiteral("04"), QStringLiteral("1007"));
    QStringList booked;
    for (const Road road : {Road::CloseWindow, Road::AnotherView, Road::Exit}) {
        SCOPED_TRACE(roadName(road));
        WidgetDriver::press(Qt::Key_F4);
        WidgetDriver::typeHere(QStringLiteral("03001"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(QStringLiteral("1400"));
        ASSERT_EQ(focusName(), "txtTimeIn");

        nextPromptIsADialog();
        m_prompter.answer(Prompter::Answer::Ok);
        nextPromptIsADialog();
        m_prompter.answer(Prompter::Answer::No);
        leave(road);
        ASSERT_EQ(m_prompter.asked().size(), 2);
        EXPECT_EQ(m_prompter.asked()[0].text.toStdString(), "The end time is empty: type it as hh:mm.");
        EXPECT_EQ(m_prompter.asked()[1].title.toStdString(), "Unsaved Changes");
        EXPECT_FALSE(leftTheCard(road));
        EXPECT_EQ(focusName(), "txtTimeOut");
        EXPECT_EQ(selectedWithoutFocus(card), "");

        WidgetDriver::typeHere(QStringLiteral("1530"));
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtTimeIn"))->displayText().toStdString(), "14:00");
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtTimeOut"))->displayText().toStdString(), "15:30");
        WidgetDriver::press(Qt::Key_Return);
        booked << QStringLiteral("03001 01:30");
        EXPECT_EQ(rows(kTimeLines).join('|').toStdString(), booked.join('|').toStdString());
        m_prompter.clear();
    }
    EXPECT_EQ(m_ends, 0);
}

} // namespace

// A booking saved on the way out of the card is told on the status line as
// Save tells it, both bookings when both were typed, whatever comes next: a
// view that clears the line as it comes up (Terminal Status), also when the
// line already showed the same words, the labour-line editor, the home page.
// Said after No, the time booking saved is told while the card stays.
TEST_F(LeavingABooking, ABookingSavedOnLeavingIsToldOnTheStatusLine)
{
    waitForTheSplashToGo();
    const std::string time = "Booked 00:45 for employee 04 on job 00001007";
    const std::string both = time + "; booked 500 sheets of 0101 on job 00001007";
    const struct {
        const char *next; // the list-bar key chosen, or "" for the Home button
        const char *title;
        bool material;
        const std::string &told;
    } cases[] = {
        {"TERMSTATUS", "Terminal Status", false, time},
        {"TERMSTATUS", "Terminal Status", true, both},
        {"TERMSTATUS", "Terminal Status", true, both},
        {"JOB", "Jobs", true, both},
        {"", "Welcome to Dravick", true, both},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(*c.next ? c.next : "Home");
        typeBookings(QStringLiteral("0945"), c.material);
        m_accessAnswers.push_back(true); // Data Files asks for the master access code
        if (*c.next)
            choose(QString::fromLatin1(c.next));
        else
            QTest::mouseClick(w->mainButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(w->title().toStdString(), c.title);
        EXPECT_EQ(w->status().toStdString(), c.told);
        EXPECT_EQ(rows(kTimeLines).join('|').toStdString(), "03001 00:45");
        EXPECT_EQ(rows(kMaterialLines).join('|').toStdString(), c.material ? "0101 -500" : "");
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
        auto station = db::Database::open(path(QStringLiteral("data/hvdata.mdb")));
        station->exec(QStringLiteral("DELETE FROM JOB WHERE JOB = '00001007' AND EMPLID = '04' AND CODE = '03001'"));
        station->exec(QStringLiteral("DELETE FROM INV WHERE JOB = '00001007' AND EMPLID = '04' AND MATLCODE = '0101'"));
    }

    // The material refused (its quantity half typed away), and No: the
    // time booking saved on the way is told, the card stays.
    bookTimeThenStayWithTheMaterialRefused();
    EXPECT_EQ(w->title().toStdString(), "Time Card Collection");
    EXPECT_EQ(m_prompter.asked().size(), 2u) << m_prompter.messages().join('|').toStdString();
    EXPECT_EQ(w->status().toStdString(), time);
    EXPECT_EQ(rows(kTimeLines).join('|').toStdString(), "03001 00:45");
    EXPECT_TRUE(rows(kMaterialLines).isEmpty());
}

// What the card told as it kept the user (the time booked on the way, the
// material refused and No) stands on the line while the card stays, and
// only then: a view chosen from the home page later, once the card has let
// the user go, comes up without it.
TEST_F(LeavingABooking, WordsToldAsTheCardKeptTheUserAreNotToldAgainLater)
{
    waitForTheSplashToGo();
    const std::string time = "Booked 00:45 for employee 04 on job 00001007";
    bookTimeThenStayWithTheMaterialRefused();
    ASSERT_EQ(w->title().toStdString(), "Time Card Collection");
    EXPECT_EQ(w->status().toStdString(), time);

    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::Yes);
    QTest::mouseClick(w->mainButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(w->title().toStdString(), "Welcome to Dravick");
    EXPECT_EQ(m_prompter.asked().size(), 4u) << m_prompter.messages().join('|').toStdString();
    EXPECT_TRUE(rows(kMaterialLines).isEmpty());

    choose(QStringLiteral("TERMSTATUS"));
    settle();
    EXPECT_EQ(w->title().toStdString(), "Terminal Status");
    EXPECT_EQ(w->status().toStdString(), "");
    EXPECT_EQ(rows(kTimeLines).join('|').toStdString(), "03001 00:45");
}

// A labour line edited in Data Files - Jobs while another station changes
// the same line: leaving by any road takes the save step, which finds the
// line changed and asks. Yes drops the entry and shows the line as the
// other station left it, and the road stops there so that it is seen; No
// keeps the entry as typed with the keys in its box. Either way nothing is
// written over the other station's line, and the same road taken again then
// leaves (the program ends by itself, its end steps done).
class EveryRoadFromAStaleLine : public LeavingABooking, public ::testing::WithParamInterface<Road> {
protected:
    // Another station's connection to the shop's data file.
    std::unique_ptr<db::Database> station() { return db::Database::open(path(QStringLiteral("data/hvdata.mdb"))); }
    QStringList lines() { return rows("SELECT ID || ' ' || LOGOUTTIME || ' ' || ELAPSED FROM JOB WHERE JOB = '00001004' ORDER BY ID"); }
    // Whether the road took the user out of Data Files - Jobs.
    bool leftTheLines(Road road) const { return leftTheView(road, "JOB", "Time Card Collection"); }
};

TEST_P(EveryRoadFromAStaleLine, IsAskedAboutAndWritesNothingOverTheOtherStationsLine)
{
    const Road road = GetParam();
    SCOPED_TRACE(roadName(road));
    m_accessAnswers.push_back(true); // Data Files asks for the master access code
    viewkit::HostedView *view = choose(QStringLiteral("JOB"));
    ASSERT_TRUE(view);
    WidgetDriver::typeOver(QStringLiteral("1004"), true);
    // The line shown first, found in the file by what it shows.
    const QString empl = WidgetDriver::label(view, QStringLiteral("lblEmplID"));
    const QString start = WidgetDriver::label(view, QStringLiteral("lblStartTime"));
    const QString code = WidgetDriver::label(view, QStringLiteral("lblOpCode"));
    const QVariant id = station()->scalar(QStringLiteral("SELECT ID FROM JOB WHERE JOB = '00001004' AND EMPLID = ? AND CODE = ? "
                                                         "AND SUBSTR(LOGINTIME, 12, 5) = ? ORDER BY ID LIMIT 1"),
                                          {empl, code, start});
    ASSERT_TRUE(id.isValid()) << empl.toStdString() << " " << code.toStdString() << " " << start.toStdString();
    const QTime from = QTime::fromString(start, QStringLiteral("hh:mm"));
    ASSERT_TRUE(from.isValid() && from < QTime(21, 0));

    WidgetDriver::press(Qt::Key_F2);
    ASSERT_TRUE(view->isEditing());
    for (int i = 0; i < 4; ++i)
        WidgetDriver::press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "txtEndTime");
    const QString typed = from.addSecs(7200).toString(QStringLiteral("hhmm"));
    WidgetDriver::typeHere(typed);

    // Station B ends the line half an hour after its start, by the store's one road.
    const QString theirEnd = from.addSecs(1800).toString(QStringLiteral("hh:mm"));
    {
        auto db = station();
        labour::LabourLineStore store(*db);
        const labour::LabourLine was = *store.line(id.toLongLong());
        labour::LabourLine changed = was;
        changed.values.end = theirEnd;
        changed.values.elapsed = QStringLiteral("00:30");
        const Outcome o = store.save(test::jobNo(QStringLiteral("1004")), changed, was, shop::dosContext());
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
    }
    const QStringList theirs = lines();
    const auto askedOnce = [&](const char *title) {
        ASSERT_EQ(m_prompter.asked().size(), road == Road::Repair ? 2 : 1) << m_prompter.messages().join(" // ").toStdString();
        EXPECT_EQ(m_prompter.asked().last().title.toStdString(), title);
        m_prompter.clear();
    };

    // No: the entry stays as typed, and the keys go on in its box.
    leave(road, {Prompter::Answer::No});
    askedOnce("Record Changed");
    EXPECT_FALSE(leftTheLines(road)) << "the road stops at the question";
    EXPECT_EQ(lines(), theirs);
    ASSERT_TRUE(view->isEditing());
    EXPECT_EQ(focusName(), "txtEndTime");
    WidgetDriver::press(Qt::Key_Backspace);
    WidgetDriver::typeHere(typed.right(1));
    EXPECT_EQ(WidgetDriver::box(view, QStringLiteral("txtEndTime"))->text().remove(QLatin1Char(':')), typed);

    // Yes: the entry goes, the line is shown as B left it, and the road stops so that it is seen.
    leave(road, {Prompter::Answer::Yes});
    askedOnce("Record Changed");
    EXPECT_FALSE(leftTheLines(road));
    EXPECT_EQ(lines(), theirs);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(WidgetDriver::label(view, QStringLiteral("lblEndTime")), theirEnd) << "the line as the other station left it";

    // Nothing left to settle: the same road leaves without that question.
    leave(road);
    EXPECT_TRUE(leftTheLines(road));
    for (const auto &asked : m_prompter.asked())
        EXPECT_NE(asked.title.toStdString(), "Record Changed");
    EXPECT_EQ(lines(), theirs);
}

INSTANTIATE_TEST_SUITE_P(Roads, EveryRoadFromAStaleLine, ::testing::Values(Road::Exit, Road::CloseWindow, Road::AnotherView, Road::Repair),
                         [](const ::testing::TestParamInfo<Road> &info) { return roadKey(info.param); });
