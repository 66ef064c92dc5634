#include "LabourFixture.h"

#include "labour/LabourViews.h"
#include "labour/JobLinesView.h"
#include "viewkit/JobLinesHook.h"
#include "viewkit/Shell.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

namespace dk::test {

using labour::JobLinesView;
using Mode = viewkit::MaintenanceView::Mode;

class JobLinesViewTest : public LabourTest {
protected:
    JobLinesView *openView() { return openJobLines(); }
    void chooseJob(JobLinesView *v, const QString &typed)
    {
        typeInto(v->jobPicker(), typed, true);
    }
    QLineEdit *box(JobLinesView *v, const char *name) { return v->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void retype(JobLinesView *v, const char *name, const QString &text)
    {
        box(v, name)->setFocus();
        box(v, name)->selectAll();
        typeHere(text);
    }
    // A new line of employee 05 on operation 01001, 08:00 to 09:45.
    static void fillLine() { fillJobLine(QStringLiteral("05"), QStringLiteral("01001"), QStringLiteral("0800"), QStringLiteral("0945")); }
    // The number through the clipboard, pasted with Ctrl+V where the focus is.
    static void paste(const QString &number)
    {
        QGuiApplication::clipboard()->setText(number);
        press(Qt::Key_V, Qt::ControlModifier);
    }
};

TEST_F(JobLinesViewTest, AJobIsChosenByItsNumberAndItsLinesBrowsed)
{
    auto *v = openView();
    EXPECT_EQ(v->currentJob(), "00001001") << "the first job of the list";
    chooseJob(v, "1012");
    EXPECT_EQ(v->currentJob(), "00001012");
    EXPECT_EQ(label(v, "lblNote"), "No lines are booked on this job.");
    EXPECT_FALSE(v->findChild<QAbstractButton *>("btnEdit")->isEnabled());
    chooseJob(v, "1003");
    EXPECT_EQ(v->currentJob(), "00001003");
    EXPECT_EQ(label(v, "lblClient"), "City Library");
    EXPECT_EQ(label(v, "lblStock"), "0205 - 80# GLOSS TEXT");
    EXPECT_EQ(label(v, "lblQty"), "1,500");
    EXPECT_EQ(label(v, "lblCost"), "$2,850");
    EXPECT_EQ(label(v, "lblEmplID"), "01");
    EXPECT_EQ(label(v, "lblStartTime"), "08:00");
    EXPECT_EQ(label(v, "lblOpCode"), "01001");
    key(v, Qt::Key_End);
    EXPECT_EQ(label(v, "lblOpCode"), "1") << "the last line is a material booking's quantity row";
    // A job not on file, or no job number: the note says so and the box
    // shows again the job whose lines are shown.
    for (const char *typed : {"4242", "12a"}) {
        chooseJob(v, typed);
        EXPECT_EQ(v->currentJob(), "00001003");
        EXPECT_EQ(v->jobPicker()->currentText(), "00001003");
        EXPECT_EQ(label(v, "lblNote"), QStringLiteral("Job %1 is not on file; still showing job 00001003")
                                           .arg(QLatin1String(typed) == QLatin1String("4242") ? QStringLiteral("00004242") : QStringLiteral("12a")));
    }
}

TEST_F(JobLinesViewTest, AnEditedLineIsSavedWithItsTransaction)
{
    auto *v = openView();
    chooseJob(v, "1004");
    const int modaRows = count("MODA");
    key(v, Qt::Key_F2);
    EXPECT_EQ(v->mode(), Mode::Editing);
    retype(v, "txtOpCode", "01002");
    retype(v, "txtEndTime", "0930");
    EXPECT_EQ(box(v, "txtElapsed")->text(), "01:30") << "the elapsed time follows the times";
    key(v, Qt::Key_F10);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(label(v, "lblOpCode"), "01002");
    EXPECT_EQ(count("MODA"), modaRows);
    EXPECT_EQ(rows("SELECT m.OPCODE, m.SLOGOUTTIME, m.ELAPSED FROM JOB j JOIN MODA m ON m.ID = j.MODAID "
                   "WHERE j.JOB = '00001004' ORDER BY j.ID LIMIT 1"),
              QStringList{"01002|09:30|01:30"});
}

TEST_F(JobLinesViewTest, ARefusedSaveStaysInTheLineAndLeavingByAMoveSavesFirst)
{
    auto *v = openView();
    chooseJob(v, "1004");
    const QString was = counts();
    key(v, Qt::Key_F2);
    retype(v, "txtDate", "02/30/2007");
    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::No);
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(v->mode(), Mode::Editing) << "the move is refused with the save, and the user stays";
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_TRUE(m_prompter.messages().at(0).contains("02/30/2007"));
    EXPECT_TRUE(m_prompter.messages().at(1).contains("discard"));
    EXPECT_EQ(box(v, "txtDate")->text(), "02/30/2007") << "nothing typed is lost";
    EXPECT_EQ(counts(), was);
    // Choosing to discard goes on to the next line.
    const QString first = label(v, "lblStartTime");
    m_prompter.answer(Prompter::Answer::Ok);
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(counts(), was);
    key(v, Qt::Key_PageUp);
    EXPECT_EQ(label(v, "lblStartTime"), first);

    key(v, Qt::Key_F2);
    retype(v, "txtEmplID", "06");
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(scalar("SELECT EMPLID FROM JOB WHERE JOB = '00001004' ORDER BY ID LIMIT 1").toString(), "06");
}

TEST_F(JobLinesViewTest, ALineTheDatabaseCannotTakeIsSaidAsTheLinesCheckAndStays)
{
    auto *v = openView();
    chooseJob(v, "1004");
    const QString was = counts();
    exec("CREATE TRIGGER LINE_LOCKED BEFORE UPDATE ON JOB BEGIN SELECT RAISE(ABORT, 'the line is locked'); END");
    key(v, Qt::Key_F2);
    retype(v, "txtOpCode", "01002");
    key(v, Qt::Key_F10);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString shown = m_prompter.lastMessage();
    // "Error validating the data.", a blank line, the number, "-" and the
    // description; no support request.
    EXPECT_TRUE(shown.startsWith("Error validating the data.\n\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QRegularExpression("\n\n-?\\d+-.*the line is locked$"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Technical Support")) << shown.toStdString();
    EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning);
    EXPECT_EQ(v->mode(), Mode::Editing) << "the entry stays on screen";
    EXPECT_EQ(box(v, "txtOpCode")->text(), "01002");
    EXPECT_EQ(counts(), was);
    // A refusal of the line stays a plain message.
    m_prompter.clear();
    retype(v, "txtDate", "02/30/2007");
    key(v, Qt::Key_F10);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_FALSE(m_prompter.lastMessage().startsWith("Error validating")) << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(m_prompter.lastMessage().contains("02/30/2007"));
}

TEST_F(JobLinesViewTest, LinesAreAddedAndDeletedWithTheirTransactions)
{
    auto *v = openView();
    chooseJob(v, "1009");
    const int modaRows = count("MODA");
    key(v, Qt::Key_Insert);
    EXPECT_EQ(v->mode(), Mode::Adding);
    EXPECT_EQ(box(v, "txtDate")->text(), m_clock.today().toString("MM/dd/yyyy"));
    typeHere("05");
    retype(v, "txtOpCode", "01001");
    retype(v, "txtStartTime", "0800");
    retype(v, "txtEndTime", "0945");
    key(v, Qt::Key_F10);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(count("MODA"), modaRows + 1);
    EXPECT_EQ(rows("SELECT j.EMPLID, j.CODE, j.ELAPSED, m.OPCODE FROM JOB j JOIN MODA m ON m.ID = j.MODAID WHERE j.JOB = '00001009'"),
              QStringList{"05|01001|01:45|01001"});

    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = '00001009'").toInt(), 0);
    EXPECT_EQ(count("MODA"), modaRows);
    EXPECT_FALSE(v->findChild<QAbstractButton *>("btnEdit")->isEnabled());
}

} // namespace dk::test

namespace dk::test {

// The record bar shows what its buttons do. While a line is browsed, Esc
// and F10 (Cancel Changes, Save Record) are greyed, as their keys do
// nothing then, and a click on them does nothing. While a line is edited
// or added they stand ready, and a click on either does what its key does.
TEST_F(JobLinesViewTest, TheRecordBarsEscAndF10AreGreyedWhileALineIsBrowsed)
{
    auto *v = openView();
    chooseJob(v, "1004");
    auto *cancel = v->findChild<QAbstractButton *>("navCancel");
    auto *save = v->findChild<QAbstractButton *>("navSave");
    ASSERT_TRUE(cancel && save);
    const auto browsing = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(v->mode(), Mode::Browse);
        EXPECT_FALSE(cancel->isEnabled()) << "Esc looks as if it did something";
        EXPECT_FALSE(save->isEnabled()) << "F10 looks as if it did something";
    };
    const auto editing = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_NE(v->mode(), Mode::Browse);
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_TRUE(save->isEnabled());
    };
    browsing("a line shown");
    const QString end = label(v, "lblEndTime");
    key(v, Qt::Key_F2);
    editing("a line edited");
    retype(v, "txtEndTime", "1130");
    click(v, QStringLiteral("navCancel"));
    browsing("the edit cancelled");
    EXPECT_EQ(label(v, "lblEndTime"), end) << "the edit was not dropped";
    key(v, Qt::Key_F2);
    retype(v, "txtEndTime", "1130");
    click(v, QStringLiteral("navSave"));
    browsing("the line saved");
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(label(v, "lblEndTime"), "11:30");
    key(v, Qt::Key_Insert);
    editing("a line added");
    key(v, Qt::Key_Escape);
    browsing("the new line cancelled");
}

// A number typed or pasted into the job box without Enter is settled as
// Enter settles it before a line is added, saved or deleted: a number not on
// file is said so in the note, the box shows again the job whose lines are
// shown, and nothing is added, saved or deleted on that job.
TEST_F(JobLinesViewTest, ANumberNotOnFileLeftInTheJobBoxKeepsEveryLineWhereItWas)
{
    enum class Act { AddButton, DeleteKey };
    const struct {
        const char *name;
        bool pasted;      // else typed
        Act act;
    } cases[] = {
        {"pasted, then the Add button", true, Act::AddButton},
        {"typed, then the Add button", false, Act::AddButton},
        {"pasted, then Alt+D", true, Act::DeleteKey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *v = openView();
        chooseJob(v, "1002");
        ASSERT_EQ(v->currentJob(), "00001002");
        const QString was = counts();
        const int on1002 = scalar("SELECT count(*) FROM JOB WHERE JOB = '00001002'").toInt();
        ASSERT_GT(on1002, 0);
        if (c.pasted)
            paste(QStringLiteral("00009999"));
        else
            typeHere(QStringLiteral("9999"));
        m_prompter.clear();
        m_prompter.answer(Prompter::Answer::Yes); // a question to delete a line would be answered Yes
        switch (c.act) {
        case Act::AddButton:
            click(v, QStringLiteral("navAdd"));
            break;
        case Act::DeleteKey:
            press(Qt::Key_D, Qt::AltModifier);
            break;
        }
        EXPECT_EQ(label(v, "lblNote").toStdString(), "Job 00009999 is not on file; still showing job 00001002");
        EXPECT_EQ(v->jobPicker()->currentText().toStdString(), "00001002");
        EXPECT_EQ(v->currentJob().toStdString(), "00001002");
        EXPECT_EQ(v->mode(), Mode::Browse);
        // A line filled in and saved now has no job to go to but the one shown.
        fillLine();
        press(Qt::Key_F10);
        EXPECT_EQ(m_prompter.asked().size(), 0) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = '00001002'").toInt(), on1002);
        EXPECT_EQ(counts().toStdString(), was.toStdString());
        delete v;
    }
}

// While a line is open (a new one filled in), the job box holds the line's
// job, whatever road would change it: a number typed or pasted there, of a
// job on file or of none, another job picked in the box's own list with the
// mouse, Down or Up in the box, or a notch of the wheel over it. Each is
// refused at once, the note says that the line must be saved or cancelled
// first, the box shows the line's job again and the line stays open. F10
// then saves the line to that job, and to no other.
TEST_F(JobLinesViewTest, WhileALineIsOpenTheJobBoxHoldsTheLinesJob)
{
    enum class Road { Typed, Pasted, Picked, Down, Up, WheelDown, WheelUp };
    const struct {
        const char *name;
        Road road;
        const char *number; // typed, pasted or picked
    } cases[] = {
        {"1006 typed", Road::Typed, "1006"},
        {"00001006 pasted", Road::Pasted, "00001006"},
        {"9999 typed", Road::Typed, "9999"},
        {"00009999 pasted", Road::Pasted, "00009999"},
        {"00001006 picked in the list", Road::Picked, "00001006"},
        {"00001004 picked in the list", Road::Picked, "00001004"},
        {"Down in the box", Road::Down, ""},
        {"Up in the box", Road::Up, ""},
        {"the wheel turned down over the box", Road::WheelDown, ""},
        {"the wheel turned up over the box", Road::WheelUp, ""},
    };
    const auto linesOf = [this](const char *job) { return scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = ?"), {job}).toInt(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *v = openView();
        chooseJob(v, "1005");
        ASSERT_EQ(v->currentJob(), "00001005");
        const int on1004 = linesOf("00001004"), on1005 = linesOf("00001005"), on1006 = linesOf("00001006");
        ASSERT_GT(on1006, 0);
        press(Qt::Key_Insert);
        ASSERT_EQ(v->mode(), Mode::Adding);
        fillLine();
        m_prompter.clear();
        viewkit::JobPicker *box = v->jobPicker();
        const QString number = QString::fromLatin1(c.number);
        switch (c.road) {
        case Road::Typed:
        case Road::Pasted:
            clickInto(box);
            press(Qt::Key_A, Qt::ControlModifier);
            if (c.road == Road::Pasted)
                paste(number);
            else
                typeHere(number);
            break;
        case Road::Picked:
            pickInList(box, number);
            break;
        case Road::Down:
        case Road::Up:
            clickInto(box);
            press(c.road == Road::Down ? Qt::Key_Down : Qt::Key_Up);
            break;
        case Road::WheelDown:
        case Road::WheelUp:
            turnWheel(box, c.road == Road::WheelUp ? 1 : -1);
            break;
        }
        EXPECT_EQ(label(v, "lblNote").toStdString(), "The line must be saved or cancelled first; still showing job 00001005");
        EXPECT_EQ(box->currentText().toStdString(), "00001005");
        EXPECT_EQ(v->currentJob().toStdString(), "00001005");
        EXPECT_EQ(v->mode(), Mode::Adding);
        EXPECT_EQ(linesOf("00001005"), on1005) << "the line was saved by the change";

        press(Qt::Key_F10);
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(v->mode(), Mode::Browse);
        EXPECT_EQ(v->currentJob().toStdString(), "00001005");
        EXPECT_EQ(box->currentText().toStdString(), "00001005");
        EXPECT_EQ(label(v, "lblNote").toStdString(), "");
        EXPECT_EQ(linesOf("00001005"), on1005 + 1);
        EXPECT_EQ(linesOf("00001004"), on1004);
        EXPECT_EQ(linesOf("00001006"), on1006);
        EXPECT_EQ(rows("SELECT EMPLID, CODE, ELAPSED FROM JOB WHERE JOB = '00001005' ORDER BY ID DESC LIMIT 1").join(' ').toStdString(),
                  "05|01001|01:45");
        delete v;
    }
}

// A job on file pasted into the box is shown before the Ins that follows
// opens a new line: the line is the pasted job's.
TEST_F(JobLinesViewTest, InsAfterAJobPastedOpensTheNewLineOnThatJob)
{
    auto *v = openView();
    chooseJob(v, "1002");
    const int on1002 = scalar("SELECT count(*) FROM JOB WHERE JOB = '00001002'").toInt();
    const int on1004 = scalar("SELECT count(*) FROM JOB WHERE JOB = '00001004'").toInt();
    paste(QStringLiteral("1004"));
    press(Qt::Key_Insert);
    EXPECT_EQ(v->mode(), Mode::Adding);
    EXPECT_EQ(v->currentJob().toStdString(), "00001004");
    EXPECT_EQ(v->jobPicker()->currentText().toStdString(), "00001004");
    EXPECT_EQ(label(v, "lblClient").toStdString(), scalar("SELECT ACCTNAME FROM JOBLOG WHERE JOB = '00001004'").toString().toStdString());
    fillLine();
    press(Qt::Key_F10);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = '00001002'").toInt(), on1002);
    EXPECT_EQ(rows("SELECT EMPLID, CODE, ELAPSED FROM JOB WHERE JOB = '00001004' ORDER BY ID DESC LIMIT 1").join(' ').toStdString(),
              "05|01001|01:45");
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE JOB = '00001004'").toInt(), on1004 + 1);
}

// A shell that hosts the labour-line editor when asked, as the main window does.
class HostingShell : public viewkit::Shell {
public:
    std::unique_ptr<JobLinesView> view;
    QStringList hosted;
    void setStatus(const QString &) override {}
    void setProgressMin(int) override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void host(const QString &key) override
    {
        hosted << key;
        if (key == QLatin1String("JOB") && !view)
            view = std::make_unique<JobLinesView>();
    }
    bool isOpen(const QString &key) const override { return key == QLatin1String("JOB") && view; }
    viewkit::HostedView *openView(const QString &key) const override { return isOpen(key) ? view.get() : nullptr; }
    void refreshOpenViews() override {}
    void hideViews() override {}
    void unloadAllForms() override {}
    QWidget *mainWindow() override { return nullptr; }
    QRect mainWindowGeometry() const override { return {}; }
    bool mainWindowMaximized() const override { return false; }
};

TEST_F(JobLinesViewTest, TheJobEntryViewOpensAJobsLinesThroughTheViewKitHook)
{
    HostingShell shell;
    viewkit::installShell(&shell);
    viewkit::setJobLinesOpener([](const QString &job) { labour::openJobLinesEditor(job); });
    ASSERT_TRUE(viewkit::canOpenJobLines());
    viewkit::openJobLines(QStringLiteral("00001005"));
    EXPECT_EQ(shell.hosted, QStringList{"JOB"});
    ASSERT_TRUE(shell.view);
    EXPECT_EQ(shell.view->currentJob(), "00001005");
    EXPECT_EQ(label(shell.view.get(), "lblClient"), "O'Brien & Sons");
    viewkit::setJobLinesOpener(nullptr);
    viewkit::installShell(nullptr);
}

} // namespace dk::test
