// A time box left empty is told as empty, by the box's name, never with the
// box's input mask quoted as if the user had typed it; a time typed in part
// is quoted as typed. So on the time card (Enter in End Time) and in Data
// Files - Jobs (F10 on a new line), driven by keys where the focus is.
#include "LabourFixture.h"

#include "labour/JobLinesView.h"
#include "labour/TimeCardView.h"

#include <QApplication>
#include <QLineEdit>

namespace dk::test {

class EmptyTimeWords : public LabourTest {
protected:
    // Keys pressed and texts typed in turn where the focus is; each step
    // ends with the last message said, when it said one.
    struct Step {
        const char *typed;  // "" for none
        Qt::Key key;        // Qt::Key_unknown for none
        const char *said;   // the message said, "" for none
    };
    void run(const std::vector<Step> &steps)
    {
        for (const Step &s : steps) {
            SCOPED_TRACE(std::string("after \"") + s.typed + "\" and key " + std::to_string(int(s.key)));
            m_prompter.clear();
            typeHere(QString::fromLatin1(s.typed));
            if (s.key != Qt::Key_unknown)
                press(s.key);
            EXPECT_EQ(m_prompter.messages().join('|').toStdString(), s.said);
        }
    }
};

TEST_F(EmptyTimeWords, OnTheTimeCardAndInDataFilesJobs)
{
    auto *card = new labour::TimeCardView;
    show(card);
    card->afterHosted();
    settle();
    run({{"02", Qt::Key_Tab, ""},
         {"", Qt::Key_Tab, ""},
         {"1003", Qt::Key_Return, ""},
         {"", Qt::Key_F4, ""},
         {"2001", Qt::Key_Return, ""},
         {"", Qt::Key_Return, ""}, // Enter in the empty Start Time goes on to End Time
         {"", Qt::Key_Return, "The start time is empty: type it as hh:mm."},
         {"0800", Qt::Key_Return, ""}, // the keys are in Start Time, the box the message is about
         {"", Qt::Key_Return, "The end time is empty: type it as hh:mm."},
         {"09", Qt::Key_Return, "The end time \"09:__\" is not a time of day: type it as hh:mm."}});
    closeWindows();

    auto *lines = openJobLines();
    typeInto(lines->jobPicker(), QStringLiteral("1004"), true);
    press(Qt::Key_Insert);
    ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "txtEmplID");
    m_prompter.answer(Prompter::Answer::Ok);
    run({{"05", Qt::Key_Tab, ""},
         {"", Qt::Key_Tab, ""},
         {"01001", Qt::Key_F10, "The start time is empty: type it as hh:mm."}});
    ASSERT_EQ(QApplication::focusWidget()->objectName().toStdString(), "txtOpCode");
    run({{"", Qt::Key_Tab, ""}, {"0800", Qt::Key_Tab, ""}, {"0945", Qt::Key_unknown, ""}});
    QLineEdit *elapsed = lines->findChild<QLineEdit *>(QStringLiteral("txtElapsed"));
    ASSERT_TRUE(elapsed);
    EXPECT_EQ(elapsed->text().toStdString(), "01:45");
    typeInto(elapsed, QString());
    run({{"", Qt::Key_Delete, ""}, {"", Qt::Key_F10, "The elapsed time is empty: type it as hh:mm."}});
}

} // namespace dk::test
