// The periodic refresh works for the user, never in the user's place. It
// comes while a new job is half typed in Order Entry, while a labour line
// is being entered, or while a booking is keyed on the Time Card: nothing is
// saved, dropped or asked, the boxes keep what was typed and the keys typed
// next go on in them; once the user saves the entry the view shows what the
// refresh brought. A view browsing a record keeps that record across the
// refresh (the nearest one when another station took it away), so that F2
// edits the job the user chose, in the database and in the DOS job register.
// The program runs in compatible mode; the refresh is fired by the main
// window's minute timer, and another station's change is what its load
// committed.
#include "ProgramFixture.h"
#include "Waits.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "dos/files/JobRegister.h"
#include "dos/files/RecordLayouts.h"
#include "platform/db/Database.h"
#include "shell/DosRefresh.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"
#include "viewkit/HostedView.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>
#include <utility>

using namespace dk;
using test::WidgetDriver;

namespace {

// The refresh from the DOS files as the timer starts it: its load commits
// what another station changed meanwhile (once), and the views are then
// refreshed.
class StationRefresh : public shell::DosRefresh {
public:
    int loads = 0;
    std::function<void()> otherStation;
    StartupResult loadAtStartup(shell::SplashProgress &) override { return {}; }
    bool periodicRefresh() override
    {
        ++loads;
        if (auto change = std::exchange(otherStation, nullptr))
            change();
        return true;
    }
    void refreshItems() override {}
    void importDataFiles() override {}
};

class RefreshWhileTyping : public test::ProgramAtDefaultSize {
protected:
    void SetUp() override
    {
        ProgramAtDefaultSize::SetUp();
        if (HasFatalFailure())
            return;
        waitForTheSplashToGo();
        // Compatible mode, the DOS job register holding the shop's jobs.
        QDir(dir()).mkpath(QStringLiteral("dos"));
        state().mode = 1;
        state().dosDir = path(QStringLiteral("dos")) + QLatin1Char('/');
        QByteArray all = QByteArray(" ") + QByteArray::number(jobs().size() + 1);
        all = all.leftJustified(dos::kJobLogLength, ' ');
        station()->forEach(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB"), {}, [&](const db::Row &r) {
            all += dos::jobLogRecordOf(r, QStringLiteral("Job.log"));
            return true;
        });
        QFile f(state().dosDir + QStringLiteral("Job.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(all);
        shell::installDosRefresh(&m_refresh);
        shell::shellState().refreshInterval = 1;
    }

    // Another station's connection to the shop's data file.
    std::unique_ptr<db::Database> station() { return db::Database::open(path(QStringLiteral("data/hvdata.mdb"))); }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        station()->forEach(sql, {}, [&](const db::Row &r) {
            QStringList values;
            for (int i = 0; i < r.size(); ++i)
                values << r.value(i).toString();
            out << values.join(QLatin1Char('|'));
            return true;
        });
        return out;
    }
    QStringList jobs() { return rows(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB")); }
    static std::string text(const QStringList &l) { return l.join(QLatin1Char(',')).toStdString(); }
    // The job numbers and quantities of the DOS job register, in its order.
    QStringList register_()
    {
        QFile f(state().dosDir + QStringLiteral("Job.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        QStringList out;
        for (qsizetype at = dos::kJobLogLength; at + dos::kJobLogLength <= all.size(); at += dos::kJobLogLength) {
            const dos::JobLogRecord r = dos::decodeJobLogRecord(all.mid(at, dos::kJobLogLength));
            out << r.job + QLatin1Char(' ') + r.qty.trimmed();
        }
        return out;
    }

    // The main window's minute timer fires until the refresh has run.
    void timerFires()
    {
        const int before = m_refresh.loads;
        QTimer *timer = w->refreshTimer();
        ASSERT_TRUE(timer->isActive());
        timer->setInterval(1);
        const bool ran = test::waitUntil([&] { return m_refresh.loads > before; });
        timer->setInterval(60000);
        settle();
        ASSERT_TRUE(ran) << "the timer did not refresh";
    }

    static std::string focusName()
    {
        const QWidget *f = QApplication::focusWidget();
        while (f && f->objectName().isEmpty() && f->parentWidget())
            f = f->parentWidget();
        return f ? f->objectName().toStdString() : std::string("(no focus)");
    }

    viewkit::HostedView *orderEntry()
    {
        m_accessAnswers.push_back(true); // Order Entry asks for the master access code
        return choose(QStringLiteral("ORDERS"));
    }

    StationRefresh m_refresh;
};

// Ins, a new job half typed, then the refresh: nothing saved, nothing said
// or asked, the counter and the boxes as they were, and the keys typed next
// go on where the user was. The user's F10 then saves the job, and the view
// shows it with the job another station added meanwhile counted.
TEST_F(RefreshWhileTyping, AHalfTypedNewJobIsLeftAsTyped)
{
    const struct {
        const char *name;
        int due;     // a due date typed, so many days from today (the start date), or 0
        int dueNext; // the due date the user then types
    } cases[] = {
        {"only the account number typed", 0, 0},
        {"a due date before the start date typed", -30, 30},
    };
    const auto dateKeys = [this](int days) { return m_clock.today().addDays(days).toString(QStringLiteral("MMddyyyy")); };
    int added = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        viewkit::HostedView *orders = orderEntry();
        ASSERT_TRUE(orders);
        const QStringList before = jobs();
        const QStringList registerBefore = register_();
        const QString counter = WidgetDriver::label(orders, QStringLiteral("lblNumJobs"));
        ASSERT_EQ(counter, QStringLiteral("%1 jobs on file").arg(before.size()));

        WidgetDriver::press(Qt::Key_Insert);
        ASSERT_TRUE(orders->isEditing());
        if (c.due) {
            WidgetDriver::press(Qt::Key_U, Qt::AltModifier);
            ASSERT_EQ(focusName(), "txtDueDate");
            WidgetDriver::typeHere(dateKeys(c.due));
        }
        WidgetDriver::press(Qt::Key_A, Qt::AltModifier);
        ASSERT_EQ(focusName(), "txtAcctNo");
        WidgetDriver::typeHere(QStringLiteral("AC"));

        const QString other = QStringLiteral("0000%1").arg(1020 + added);
        m_refresh.otherStation = [&] {
            station()->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO) VALUES (?, 'HARBOR')"), {other});
        };
        timerFires();
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
        EXPECT_EQ(jobs().size(), before.size() + 1) << "only the other station's job is new";
        EXPECT_EQ(text(register_()), text(registerBefore));
        EXPECT_TRUE(orders->isEditing());
        EXPECT_EQ(WidgetDriver::label(orders, QStringLiteral("lblNumJobs")).toStdString(), counter.toStdString());
        EXPECT_EQ(focusName(), "txtAcctNo");

        // The keys go on in the box.
        WidgetDriver::typeHere(QStringLiteral("ME"));
        EXPECT_EQ(WidgetDriver::box(orders, QStringLiteral("txtAcctNo"))->text().toStdString(), "ACME");
        if (c.due) {
            EXPECT_EQ(WidgetDriver::box(orders, QStringLiteral("txtDueDate"))->text().remove(QLatin1Char('/')), dateKeys(c.due));
            WidgetDriver::press(Qt::Key_U, Qt::AltModifier);
            WidgetDriver::typeHere(dateKeys(c.dueNext));
        }
        WidgetDriver::press(Qt::Key_F10);
        ASSERT_FALSE(orders->isEditing()) << m_prompter.messages().join('|').toStdString();
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
        const QStringList after = jobs();
        ASSERT_EQ(after.size(), before.size() + 2);
        const QString saved = WidgetDriver::label(orders, QStringLiteral("lblJobNo"));
        EXPECT_TRUE(after.contains(saved) && !before.contains(saved) && saved != other) << saved.toStdString();
        EXPECT_EQ(text(rows(QStringLiteral("SELECT ACCTNO FROM JOBLOG WHERE JOB = '%1'").arg(saved))), "ACME");
        EXPECT_EQ(WidgetDriver::label(orders, QStringLiteral("lblNumJobs")).toStdString(), QStringLiteral("%1 jobs on file").arg(after.size()).toStdString());
        m_prompter.clear();
        ++added;
    }
}

// A labour line being entered in the labour-line editor when the refresh
// comes: the line is neither saved nor asked about, its boxes keep what was
// typed, and the end time typed next lands in its box. Saved by F10, the
// line is booked once, and the view shows the job's header as the other
// station changed it and the job it added in the job box's list.
TEST_F(RefreshWhileTyping, ALabourLineBeingEnteredIsLeftAsTyped)
{
    m_accessAnswers.push_back(true); // Data Files asks for the master access code
    viewkit::HostedView *lines = choose(QStringLiteral("JOB"));
    ASSERT_TRUE(lines);
    auto *jobBox = lines->findChild<QComboBox *>(QStringLiteral("cboJob2"));
    ASSERT_TRUE(jobBox);
    WidgetDriver::typeOver(QStringLiteral("1003"), true);
    ASSERT_EQ(jobBox->currentText().toStdString(), "00001003");
    const QString lineCount = QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = '00001003'");
    const QStringList linesBefore = rows(lineCount);
    const QString qty = WidgetDriver::label(lines, QStringLiteral("lblQty"));
    ASSERT_EQ(qty.toStdString(), "1,500");

    WidgetDriver::press(Qt::Key_Insert);
    ASSERT_TRUE(lines->isEditing());
    ASSERT_EQ(focusName(), "txtEmplID");
    WidgetDriver::typeHere(QStringLiteral("04"));
    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "txtOpCode");
    WidgetDriver::typeHere(QStringLiteral("03001"));
    WidgetDriver::press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), "txtStartTime");
    WidgetDriver::typeHere(QStringLiteral("0900"));

    m_refresh.otherStation = [&] {
        auto db = station();
        db->exec(QStringLiteral("UPDATE JOBLOG SET QTY = 1750 WHERE JOB = '00001003'"));
        db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO) VALUES ('00001020', 'HARBOR')"));
    };
    timerFires();
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
    EXPECT_EQ(text(rows(lineCount)), text(linesBefore));
    EXPECT_TRUE(lines->isEditing());
    EXPECT_EQ(WidgetDriver::box(lines, QStringLiteral("txtEmplID"))->text().toStdString(), "04");
    EXPECT_EQ(WidgetDriver::box(lines, QStringLiteral("txtOpCode"))->text().toStdString(), "03001");
    EXPECT_EQ(WidgetDriver::box(lines, QStringLiteral("txtStartTime"))->text().toStdString(), "09:00");
    EXPECT_EQ(WidgetDriver::label(lines, QStringLiteral("lblQty")).toStdString(), qty.toStdString()) << "the header is not read while a line is entered";
    EXPECT_EQ(focusName(), "txtStartTime");

    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::typeHere(QStringLiteral("0930"));
    EXPECT_EQ(WidgetDriver::box(lines, QStringLiteral("txtEndTime"))->text().toStdString(), "09:30");
    EXPECT_EQ(WidgetDriver::box(lines, QStringLiteral("txtElapsed"))->text().toStdString(), "00:30");
    WidgetDriver::press(Qt::Key_F10);
    ASSERT_FALSE(lines->isEditing()) << m_prompter.messages().join('|').toStdString();
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
    EXPECT_EQ(text(rows(lineCount)), std::to_string(linesBefore.value(0).toInt() + 1));
    EXPECT_EQ(text(rows(QStringLiteral("SELECT EMPLID, CODE, ELAPSED FROM JOB WHERE JOB = '00001003' AND EMPLID = '04' AND CODE = '03001'"))),
              "04|03001|00:30");
    EXPECT_EQ(WidgetDriver::label(lines, QStringLiteral("lblQty")).toStdString(), "1,750");
    EXPECT_GE(jobBox->findText(QStringLiteral("00001020")), 0) << "the job list is read again";
    EXPECT_EQ(jobBox->currentText().toStdString(), "00001003");
}

// A booking being keyed on the Time Card when the refresh comes, be it a job
// number half typed in the job box or an end time half typed in its line:
// nothing is booked, said or asked, the box keeps what was typed and the
// focus, and the keys typed next go on in it. The booking Enter then saves
// is booked once, and the job box lists the job another station added.
struct CardRefresh {
    const char *name;
    int refreshAfter; // the step of the keys the refresh follows
    const char *box;  // the box the keys are in then
    const char *typed;
};

void PrintTo(const CardRefresh &c, std::ostream *os)
{
    *os << c.name;
}

class RefreshOnTheTimeCard : public RefreshWhileTyping, public ::testing::WithParamInterface<CardRefresh> {};

TEST_P(RefreshOnTheTimeCard, ABookingBeingKeyedIsLeftAsTyped)
{
    const CardRefresh &c = GetParam();
    // Employee 04, job 1007, Dept/Opn 03001 from 09:00 to 09:45, keyed in
    // steps ("\n" an Enter), Enter in the end time saving the line.
    const QStringList steps = {QStringLiteral("04"),      QStringLiteral("\t"),     QStringLiteral("\t"),
                               QStringLiteral("10"),      QStringLiteral("07\n"),   QStringLiteral("F4"),
                               QStringLiteral("03001\n"), QStringLiteral("0900\n"), QStringLiteral("09"),
                               QStringLiteral("45\n")};
    const QString booked = QStringLiteral("SELECT CODE || ' ' || ELAPSED FROM JOB WHERE JOB = '00001007' AND EMPLID = '04' AND CODE = '03001'");
    const QString allLines = QStringLiteral("SELECT count(*) FROM JOB");
    ASSERT_TRUE(rows(booked).isEmpty());
    viewkit::HostedView *card = choose(QStringLiteral("TIMECARD"));
    ASSERT_TRUE(card);
    auto *jobBox = card->findChild<QComboBox *>(QStringLiteral("cboJob2"));
    ASSERT_TRUE(jobBox);
    for (int i = 0; i < steps.size(); ++i) {
        const QString step = steps.at(i);
        if (step == QLatin1String("\t")) {
            WidgetDriver::press(Qt::Key_Tab);
        } else if (step == QLatin1String("F4")) {
            WidgetDriver::press(Qt::Key_F4);
        } else {
            WidgetDriver::typeHere(QString(step).remove(QLatin1Char('\n')));
            if (step.endsWith(QLatin1Char('\n')))
                WidgetDriver::press(Qt::Key_Return);
        }
        if (i != c.refreshAfter)
            continue;
        ASSERT_EQ(focusName(), c.box);
        const QStringList linesBefore = rows(allLines);
        m_refresh.otherStation = [&] {
            station()->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO) VALUES ('00001020', 'HARBOR')"));
        };
        timerFires();
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
        EXPECT_EQ(text(rows(allLines)), text(linesBefore)) << "nothing booked";
        EXPECT_EQ(focusName(), c.box);
        const QString shown = QLatin1String(c.box) == QLatin1String("cboJob2")
                                  ? jobBox->currentText()
                                  : WidgetDriver::box(card, QString::fromLatin1(c.box))->displayText();
        EXPECT_EQ(shown.toStdString(), c.typed);
        EXPECT_GE(jobBox->findText(QStringLiteral("00001020")), 0) << "the job list is read again";
    }
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
    EXPECT_EQ(text(rows(booked)), "03001 00:45");
    EXPECT_FALSE(card->isEditing());
}

INSTANTIATE_TEST_SUITE_P(Steps, RefreshOnTheTimeCard,
                         ::testing::Values(CardRefresh{"AJobNumberHalfTyped", 3, "cboJob2", "10"},
                                           CardRefresh{"AnEndTimeHalfTyped", 8, "txtTimeOut", "09:__"}),
                         [](const ::testing::TestParamInfo<CardRefresh> &info) { return std::string(info.param.name); });

// Order Entry browsing a job when the refresh comes shows that job after
// it (the job after it when another station archived it), and F2 and a new
// quantity then change that job, in the data file and in Job.log; the first
// job is left as it was.
TEST_F(RefreshWhileTyping, TheJobBrowsedIsTheJobEditedAfterARefresh)
{
    const struct {
        const char *name;
        int pageUps;         // from the last job
        const char *gone;    // the job another station removes, or ""
        const char *edited;  // the job shown after the refresh, and edited
        const char *qty;
    } cases[] = {
        {"the job still there", 2, "", "00001010", "7777"},
        {"the job archived elsewhere", 1, "00001011", "00001012", "8888"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        viewkit::HostedView *orders = orderEntry();
        ASSERT_TRUE(orders);
        WidgetDriver::press(Qt::Key_End);
        for (int i = 0; i < c.pageUps; ++i)
            WidgetDriver::press(Qt::Key_PageUp);
        const QString browsed = WidgetDriver::label(orders, QStringLiteral("lblJobNo"));
        ASSERT_NE(browsed, QStringLiteral("00001001"));
        const QString first = QStringLiteral("SELECT JOB, QTY FROM JOBLOG WHERE JOB = '00001001'");
        const QStringList firstBefore = rows(first);
        const QStringList registerBefore = register_();

        const QString gone = QString::fromLatin1(c.gone);
        m_refresh.otherStation = [&] {
            station()->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO) VALUES ('00001030', 'HARBOR')"));
            if (!gone.isEmpty())
                station()->exec(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = ?"), {gone});
        };
        timerFires();
        EXPECT_EQ(WidgetDriver::label(orders, QStringLiteral("lblJobNo")).toStdString(), c.edited);

        WidgetDriver::press(Qt::Key_F2);
        ASSERT_TRUE(orders->isEditing());
        WidgetDriver::press(Qt::Key_Y, Qt::AltModifier);
        ASSERT_EQ(focusName(), "txtQty");
        WidgetDriver::typeOver(QString::fromLatin1(c.qty));
        WidgetDriver::press(Qt::Key_F10);
        ASSERT_FALSE(orders->isEditing()) << m_prompter.messages().join('|').toStdString();
        EXPECT_EQ(text(rows(QStringLiteral("SELECT QTY FROM JOBLOG WHERE JOB = '%1'").arg(QString::fromLatin1(c.edited)))), c.qty);
        EXPECT_EQ(text(rows(first)), text(firstBefore));
        QStringList expected = registerBefore;
        for (QString &r : expected)
            if (r.startsWith(QString::fromLatin1(c.edited)))
                r = QString::fromLatin1(c.edited) + QLatin1Char(' ') + QString::fromLatin1(c.qty);
        EXPECT_EQ(text(register_()), text(expected));
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
        m_prompter.clear();
        // Back to the first job for the next case.
        station()->exec(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = '00001030'"));
    }
}

// Both stations show a record: a job in Order Entry, a job's line in Data
// Files - Jobs. The other station deletes it; the refresh moves this
// station's view to the nearest record and says so in the view, naming the
// record gone and the one now shown, and asks nothing. Alt+D then asks
// about the record shown, by name: No keeps every record, Yes deletes that
// one (with its lines and its register record) and no other.
TEST_F(RefreshWhileTyping, ARecordAnotherStationDeletedIsToldAndTheDeleteNamesTheRecordShown)
{
    const QString firstLineOf1004 = rows(QStringLiteral("SELECT min(ID) FROM JOB WHERE JOB = '00001004'")).value(0);
    const auto dayOf = [this](const QString &id) {
        return QDate::fromString(rows(QStringLiteral("SELECT substr(DATE, 1, 10) FROM JOB WHERE ID = %1").arg(id)).value(0),
                                 QStringLiteral("yyyy-MM-dd"))
            .toString(QStringLiteral("MM/dd/yyyy"));
    };
    const QString secondLineOf1004 = rows(QStringLiteral("SELECT min(ID) FROM JOB WHERE JOB = '00001004' AND ID > %1").arg(firstLineOf1004)).value(0);
    const struct {
        const char *name;
        std::function<viewkit::HostedView *()> open; // the view, showing the record
        QString shownLabel;                           // the label that shows the record's key
        QString goneKey, nextKey;                     // in that label: the record deleted, the one shown after the refresh
        QString deleteSql;                            // the other station's delete
        QString note;                                 // what the view says after the refresh
        QString named;                                // the record named under the question
        QString storesSql;                            // every record the delete may touch
        QString deletedSql;                           // what Yes deletes
        QString registerGone;                         // the job Yes takes out of Job.log, or ""
    } cases[] = {
        // The lines first: Order Entry's case takes job 1004 away.
        {"Data Files - Jobs",
         [this] {
             m_accessAnswers.push_back(true); // Data Files asks for the master access code
             viewkit::HostedView *v = choose(QStringLiteral("JOB"));
             WidgetDriver::typeHere(QStringLiteral("1004"));
             WidgetDriver::press(Qt::Key_Return);
             return v;
         },
         QStringLiteral("lblEmplID"), QStringLiteral("05"), QStringLiteral("03"),
         QStringLiteral("DELETE FROM JOB WHERE ID = %1").arg(firstLineOf1004),
         QStringLiteral("The line of job 00001004 for employee 05, %1, 08:00 to 09:00 (01:00), 01001 is no longer on file. You now see "
                        "the line of job 00001004 for employee 03, %2, 13:00 to 14:00 (01:00), 02001, the one nearest to it.")
             .arg(dayOf(firstLineOf1004), dayOf(secondLineOf1004)),
         QStringLiteral("The line of job 00001004 for employee 03, %1, 13:00 to 14:00 (01:00), 02001").arg(dayOf(secondLineOf1004)),
         QStringLiteral("SELECT JOB, ID, ELAPSED FROM JOB UNION ALL SELECT JOB, QTY, '' FROM JOBLOG ORDER BY 1, 2"),
         QStringLiteral("SELECT JOB, ID, ELAPSED FROM JOB WHERE ID = %1").arg(secondLineOf1004), QString()},
        {"Order Entry",
         [this] {
             viewkit::HostedView *v = orderEntry();
             for (int i = 0; i < 3; ++i)
                 WidgetDriver::press(Qt::Key_PageDown);
             return v;
         },
         QStringLiteral("lblJobNo"), QStringLiteral("00001004"), QStringLiteral("00001005"),
         QStringLiteral("DELETE FROM JOBLOG WHERE JOB = '00001004'"),
         QStringLiteral("Job 00001004 (Harbor Realty, Open house flyers) is no longer on file. You now see job 00001005 "
                        "(O'Brien & Sons, #10 envelopes with return address), the one nearest to it."),
         // The job's question also says what goes with it.
         QStringLiteral("Job 00001005 (O'Brien & Sons, #10 envelopes with return address)\nIts 2 labour lines and 1 material "
                        "booking are deleted with it."),
         QStringLiteral("SELECT JOB, QTY FROM JOBLOG UNION ALL SELECT JOB, ID FROM JOB ORDER BY 1, 2"),
         QStringLiteral("SELECT JOB, QTY FROM JOBLOG WHERE JOB = '00001005' UNION ALL SELECT JOB, ID FROM JOB WHERE JOB = '00001005' ORDER BY 1, 2"),
         QStringLiteral("00001005")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        viewkit::HostedView *v = c.open();
        ASSERT_TRUE(v);
        ASSERT_EQ(WidgetDriver::label(v, c.shownLabel), c.goneKey);
        const QString deleteSql = c.deleteSql;
        m_refresh.otherStation = [&] { station()->exec(deleteSql); };
        timerFires();
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
        EXPECT_EQ(WidgetDriver::label(v, c.shownLabel), c.nextKey);
        const auto *note = v->findChild<QLabel *>(QStringLiteral("lblRecordNote"));
        ASSERT_TRUE(note) << "the view says nothing of the record gone";
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text().toStdString(), c.note.toStdString());

        const QStringList stores = rows(c.storesSql);
        const QStringList deleted = rows(c.deletedSql);
        const QStringList registerBefore = register_();
        ASSERT_FALSE(deleted.isEmpty());
        m_prompter.answer(Prompter::Answer::No);
        WidgetDriver::press(Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(m_prompter.asked().size(), 1);
        EXPECT_EQ(m_prompter.asked().first().title, QStringLiteral("Delete Rows"));
        EXPECT_EQ(m_prompter.lastMessage().toStdString(),
                  (QStringLiteral("Choose Yes to delete the current record or No to exit.\n\n") + c.named).toStdString());
        EXPECT_EQ(text(rows(c.storesSql)), text(stores)) << "No deletes nothing";
        EXPECT_EQ(text(register_()), text(registerBefore));
        m_prompter.clear();

        m_prompter.answer(Prompter::Answer::Yes);
        WidgetDriver::press(Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(m_prompter.asked().size(), 1) << m_prompter.messages().join('|').toStdString();
        EXPECT_EQ(m_prompter.lastMessage().toStdString(),
                  (QStringLiteral("Choose Yes to delete the current record or No to exit.\n\n") + c.named).toStdString());
        QStringList left = stores;
        for (const QString &r : deleted)
            left.removeOne(r);
        EXPECT_EQ(text(rows(c.storesSql)), text(left)) << "Yes deletes the record named, and no other";
        EXPECT_TRUE(rows(c.deletedSql).isEmpty());
        QStringList registerLeft = registerBefore;
        if (!c.registerGone.isEmpty()) {
            registerLeft.removeIf([&](const QString &r) { return r.startsWith(c.registerGone); });
            EXPECT_LT(registerLeft.size(), registerBefore.size()) << "the register held the job";
        }
        EXPECT_EQ(text(register_()), text(registerLeft));
        m_prompter.clear();
    }
}

} // namespace
