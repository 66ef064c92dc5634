// A booking the time card refuses sends the keys to the box the refusal is
// about, whatever box the user pressed Enter (or clicked Save) in: once the
// message is closed, what the user types next corrects that value, and the
// booking goes through. Each case is typed by keys only, as a user types.
#include "ProgramFixture.h"
#include "WidgetDriver.h"

#include "platform/db/Database.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace dk;
using test::WidgetDriver;

namespace {

// The keys of one refused booking and of its correction.
struct RefusedCase {
    const char *name;
    const char *job;      // typed into Job No
    bool material;        // paper (F5) rather than time (F4)
    const char *start;    // the start time typed (time bookings)
    bool clearEmployee;   // Empl ID emptied before the booking is saved
    const char *said;     // the refusal
    const char *box;      // the box the keys go to after it
    const char *selected; // the text selected there, to be typed over ("" for none)
    const char *fix;      // typed there to put it right
};

const RefusedCase kCases[] = {
    {"JobThatIsNoJobNumber", "12a", false, "0900", false, "\"12a\" is not a job number (at most eight digits).", "cboJob2", "12a",
     "1007"},
    {"StartTimeThatIsNoTime", "1007", false, "2500", false,
     "The start time \"25:00\" is not a time of day: hours run 00 to 23.", "txtTimeIn", "25:00", "0900"},
    {"NoEmployee", "1007", false, "0900", true, "Choose the employee first.", "cboEmplID", "", "04"},
    {"PaperOnAJobThatIsNoJobNumber", "12a", true, nullptr, false, "\"12a\" is not a job number (at most eight digits).", "cboJob2",
     "12a", "1007"},
    {"PaperWithNoEmployee", "1007", true, nullptr, true, "Choose the employee first.", "cboEmplID", "", "04"},
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedBooking : public test::ProgramAtDefaultSize, public ::testing::WithParamInterface<RefusedCase> {
protected:
    int count(const char *sql)
    {
        return db::Database::open(path(QStringLiteral("data/hvdata.mdb")))->scalar(QString::fromLatin1(sql)).toInt();
    }
    // The named box the focus stands in (a combo box for its line edit).
    static std::string focusName()
    {
        QWidget *f = QApplication::focusWidget();
        while (f && f->parentWidget() && (qobject_cast<QComboBox *>(f->parentWidget()) || f->objectName().isEmpty()))
            f = f->parentWidget();
        return f ? f->objectName().toStdString() : std::string("(no focus)");
    }
    // The text selected where the focus is (in a combo box, in its line edit).
    static std::string selectedHere()
    {
        QWidget *f = QApplication::focusWidget();
        auto *e = qobject_cast<QLineEdit *>(f);
        if (auto *combo = qobject_cast<QComboBox *>(f))
            e = combo->lineEdit();
        return e ? e->selectedText().toStdString() : std::string("(no box)");
    }
};

TEST_P(RefusedBooking, TheKeysGoToTheBoxTheRefusalIsAboutAndPutItRight)
{
    const RefusedCase &c = GetParam();
    const char *const booked = c.material ? "SELECT count(*) FROM INV WHERE EMPLID = '04' AND JOB = '00001007' AND MATLCODE = '0101'"
                                          : "SELECT count(*) FROM JOB WHERE EMPLID = '04' AND JOB = '00001007' AND CODE = '03001'";
    const int before = count(booked);
    viewkit::HostedView *card = choose(QStringLiteral("TIMECARD"));
    ASSERT_TRUE(card);
    WidgetDriver::typeHere(QStringLiteral("04"));
    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::typeHere(QString::fromLatin1(c.job));
    if (c.material) {
        WidgetDriver::press(Qt::Key_F5);
        WidgetDriver::typeHere(QStringLiteral("0101"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(QStringLiteral("500"));
    } else {
        WidgetDriver::press(Qt::Key_F4);
        WidgetDriver::typeHere(QStringLiteral("03001"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(QString::fromLatin1(c.start));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::typeHere(QStringLiteral("1000"));
    }
    if (c.clearEmployee) {
        // Back to Empl ID, emptied, and on to the last box of the entry again.
        WidgetDriver::press(Qt::Key_F3);
        WidgetDriver::typeOver(QString());
        WidgetDriver::press(c.material ? Qt::Key_F5 : Qt::Key_F4);
        WidgetDriver::press(Qt::Key_Return);
        if (!c.material)
            WidgetDriver::press(Qt::Key_Return);
    }
    ASSERT_EQ(focusName(), c.material ? "txtQty" : "txtTimeOut");

    nextPromptIsADialog();
    m_prompter.answer(Prompter::Answer::Ok);
    WidgetDriver::press(Qt::Key_Return);
    settle();
    ASSERT_EQ(m_prompter.messages().join('|').toStdString(), c.said);
    EXPECT_EQ(focusName(), c.box);
    EXPECT_EQ(selectedHere(), c.selected);
    EXPECT_EQ(count(booked), before);

    // What is typed next lands in that box, and the booking goes through.
    WidgetDriver::typeHere(QString::fromLatin1(c.fix));
    if (std::string(c.box) == "cboJob2") {
        WidgetDriver::press(Qt::Key_Return);
        EXPECT_EQ(WidgetDriver::label(card, QString::fromLatin1(c.material ? "lblMatlFor" : "lblTimeFor")).toStdString(),
                  "For 04, job 00001007");
    }
    auto *save = card->findChild<QPushButton *>(QString::fromLatin1(c.material ? "btnMatl0" : "btnTime0"));
    ASSERT_TRUE(save);
    ASSERT_TRUE(save->isEnabled());
    WidgetDriver::click(card, save->objectName());
    settle();
    EXPECT_EQ(m_prompter.messages().size(), 1) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(count(booked), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedBooking, ::testing::ValuesIn(kCases), [](const auto &info) { return std::string(info.param.name); });

} // namespace
