// Data Files - Jobs in stand-alone mode, where no refresh runs: another
// station corrects a line of the job shown. Entering the job's number again
// (the same job, typed with Enter), or choosing the Jobs item again, shows
// the job's lines as they stand, the line shown staying the line shown, so
// that what the user then corrects or deletes is the line as it is.
#include "ProgramFixture.h"
#include "WidgetDriver.h"

#include "database/JobNumbers.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"
#include "shop/DosWriteContext.h"
#include "shop/labour/LabourLineStore.h"
#include "viewkit/HostedView.h"

#include <QComboBox>

#include <functional>

using namespace dk;
using test::WidgetDriver;

namespace {

class LinesAsTheyStand : public test::ProgramAtDefaultSize {
protected:
    // Another station's connection to the shop's data file.
    std::unique_ptr<db::Database> station() { return db::Database::open(path(QStringLiteral("data/hvdata.mdb"))); }

    // Data Files - Jobs, job 1004 typed into its job box as the view opens,
    // and its second line reached with Page Down.
    viewkit::HostedView *secondLineOf1004()
    {
        m_accessAnswers.push_back(true); // Data Files asks for the master access code
        viewkit::HostedView *lines = choose(QStringLiteral("JOB"));
        if (!lines)
            return nullptr;
        WidgetDriver::typeHere(QStringLiteral("1004"));
        WidgetDriver::press(Qt::Key_Return);
        WidgetDriver::press(Qt::Key_PageDown);
        return lines;
    }

    // The other station corrects the line's end time through the store.
    void correctEndAsStationB(qint64 id, const QString &end, const QString &elapsed)
    {
        auto db = station();
        labour::LabourLineStore store(*db);
        const labour::LabourLine was = *store.line(id);
        labour::LabourLine changed = was;
        changed.values.end = end;
        changed.values.elapsed = elapsed;
        const Outcome o = store.save(*checkedJobNumber(QStringLiteral("00001004")).number, changed, was, shop::dosContext());
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
    }
};

TEST_F(LinesAsTheyStand, TheJobEnteredAgainShowsItsLinesAsTheyStand)
{
    const struct {
        const char *name;
        std::function<void()> again;
        const char *end, *elapsed;
    } roads[] = {
        {"its number typed again with Enter",
         [] {
             WidgetDriver::typeHere(QStringLiteral("1004"));
             WidgetDriver::press(Qt::Key_Return);
         },
         "14:50", "01:50"},
        {"the Jobs item chosen again", [this] { choose(QStringLiteral("JOB")); }, "15:10", "02:10"},
        {"the Jobs item chosen after another", [this] {
             choose(QStringLiteral("DEPTS"));
             choose(QStringLiteral("JOB"));
         },
         "15:30", "02:30"},
    };
    viewkit::HostedView *lines = secondLineOf1004();
    ASSERT_TRUE(lines);
    auto *jobBox = lines->findChild<QComboBox *>(QStringLiteral("cboJob2"));
    ASSERT_TRUE(jobBox);
    ASSERT_EQ(WidgetDriver::label(lines, QStringLiteral("lblEmplID")), QStringLiteral("03"));
    ASSERT_EQ(WidgetDriver::label(lines, QStringLiteral("lblEndTime")), QStringLiteral("14:00"));
    const qint64 id = station()->scalar(QStringLiteral("SELECT ID FROM JOB WHERE JOB = '00001004' AND EMPLID = '03' "
                                                       "AND SUBSTR(LOGINTIME, 12, 5) = '13:00'")).toLongLong();
    for (const auto &r : roads) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(correctEndAsStationB(id, QString::fromLatin1(r.end), QString::fromLatin1(r.elapsed)));
        r.again();
        EXPECT_EQ(jobBox->currentText().toStdString(), "00001004");
        EXPECT_EQ(WidgetDriver::label(lines, QStringLiteral("lblEmplID")).toStdString(), "03") << "the line shown stays";
        EXPECT_EQ(WidgetDriver::label(lines, QStringLiteral("lblEndTime")).toStdString(), r.end);
        EXPECT_EQ(WidgetDriver::label(lines, QStringLiteral("lblElapsed")).toStdString(), r.elapsed);
        EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.messages().join('|').toStdString();
    }

    // The line as it stands is the line deleted: nothing is refused.
    m_prompter.answer(Prompter::Answer::Yes);
    WidgetDriver::press(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(m_prompter.asked().size(), 1) << m_prompter.messages().join('|').toStdString();
    EXPECT_EQ(station()->scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE ID = ?"), {id}).toInt(), 0);
}

} // namespace
