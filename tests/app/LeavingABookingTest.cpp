// A booking typed on the time card and not saved is never dropped without a
// word. Leaving the card by any road (the Exit button, the window closed,
// another view chosen in the list bar, Repair Data File) takes each typed
// booking's save step with its checks: a sound time line goes into JOB and
// a sound material line into INV. A booking the save refuses is said, then
// the user chooses to discard it or to stay in it. A refresh leaves the
// bookings as typed.
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/AccessCodes.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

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
    // Enter, the end time (no Enter: it would save); F5, material 0101 and
    // Enter, 500 sheets (no Enter).
    void typeBookings(const QString &end = QStringLiteral("0945"))
    {
        ASSERT_TRUE(choose(QStringLiteral("TIMECARD")));
        WidgetDriver::typeHere(QStringLiteral("04"));
        WidgetDriver::press(Qt::Key_Tab);
        WidgetDriver::press(Qt::Key_Tab);
        WidgetDriver::typeHere(QStringLiteral("1007"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::press(Qt::Key_F4);
        WidgetDriver::typeHere(QStringLiteral("03001"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(QStringLiteral("0900"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(end);
        WidgetDriver::press(Qt::Key_F5);
        WidgetDriver::typeHere(QStringLiteral("0101"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(QStringLiteral("500"));
        settle();
        viewkit::HostedView *card = w->openView(QStringLiteral("TIMECARD"));
        ASSERT_TRUE(card);
        EXPECT_EQ(WidgetDriver::label(card, QStringLiteral("lblElapsed")).toStdString(), end == QLatin1String("0945") ? "00:45" : "");
        EXPECT_EQ(WidgetDriver::box(card, QStringLiteral("txtQty"))->text().toStdString(), "500");
        EXPECT_TRUE(rows(kTimeLines).isEmpty());
        EXPECT_TRUE(rows(kMaterialLines).isEmpty());
    }

    // Leaves the card by the road (the repair's access code typed, its
    // question answered Yes).
    void leave(Road road)
    {
        switch (road) {
        case Road::Exit:
            QTest::mouseClick(w->exitButton(), Qt::LeftButton);
            break;
        case Road::CloseWindow:
            w->close(); // what the window manager's close (Alt+F4) does
            break;
        case Road::AnotherView:
            choose(QStringLiteral("JOB"));
            break;
        case Road::Repair:
            // The repair's access code, typed as the user types it.
            test::whenModal(
                [](QWidget *) {
                    WidgetDriver::typeHere(shell::defaultAccessCode());
                    WidgetDriver::press(Qt::Key_Return);
                },
                "dk::shell::AccessCodePrompt", 300, w);
            m_prompter.answer(Prompter::Answer::Yes); // "Proceed with repair?"
            clickListItem(w, QStringLiteral("REPAIR"));
            reactivate();
            break;
        }
    }

    // Whether the road took the user out of the card.
    bool leftTheCard(Road road) const
    {
        switch (road) {
        case Road::Exit:
        case Road::CloseWindow:
            return m_ends == 1;
        case Road::AnotherView:
            return w->title() == QLatin1String("Jobs");
        case Road::Repair:
            return !w->isOpen(QStringLiteral("TIMECARD"));
        }
        return false;
    }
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

} // namespace
