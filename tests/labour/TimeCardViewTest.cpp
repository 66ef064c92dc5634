#include "LabourFixture.h"

#include "labour/frmTimeCard.h"
#include "viewkit/SettingsKeys.h"
#include "viewkit/ToolbarLayout.h"
#include "database/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace dk::test {

using labour::frmTimeCard;

class TimeCardViewTest : public LabourTest {
protected:
    frmTimeCard *openView()
    {
        auto *v = new frmTimeCard;
        show(v);
        v->afterHosted();
        settle();
        return v;
    }
    QWidget *focused() { return QApplication::focusWidget(); }
    QString focusName()
    {
        QWidget *w = focused();
        if (w && qobject_cast<QComboBox *>(w->parentWidget()))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }
    // Employee, job and the time panel, by keys only.
    void chooseEmployeeAndJob(frmTimeCard *v, const QString &empl, const QString &job)
    {
        if (v->toolBar()->isChecked(0))
            key(v, Qt::Key_F3); // off, and on again below: the focus goes to the employee
        key(v, Qt::Key_F3);
        typeHere(empl);
        EXPECT_EQ(focusName(), "txtDate");
        key(v, Qt::Key_Tab);
        EXPECT_EQ(focusName(), "cboJob2");
        typeHere(job);
        key(v, Qt::Key_Return);
    }
    void bookTime(frmTimeCard *v, const QString &op, const QString &start, const QString &end)
    {
        key(v, Qt::Key_F4);
        EXPECT_EQ(focusName(), "cboOpn");
        typeHere(op);
        key(v, Qt::Key_Return);
        EXPECT_EQ(focusName(), "txtTimeIn");
        typeHere(start);
        key(v, Qt::Key_Return);
        typeHere(end);
        key(v, Qt::Key_Return);
    }
};

TEST_F(TimeCardViewTest, AMorningForTwoEmployeesIsBookedWithKeysOnly)
{
    const qint64 lastLine = scalar("SELECT max(ID) FROM JOB").toLongLong();
    const int before = scalar("SELECT MINUTES FROM EMPL_SUMMARY WHERE EmplNo = '02' AND DATE = ?", {m_clock.today()}).toInt();
    auto *v = openView();
    EXPECT_FALSE(v->toolBar()->isChecked(0));
    EXPECT_FALSE(v->findChild<QComboBox *>("cboEmplID")->isEnabled()) << "every panel starts off";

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

} // namespace dk::test
