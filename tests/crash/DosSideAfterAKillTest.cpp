// A booking of employee 05's minutes today (the time card's, the labour-line
// editor's new line) killed at every place its run writes a file; then the
// DOS version books 7 minutes on the same day in place, under its record's
// lock, before any station starts; then the next start. The employee's day
// in the minutes file holds the minutes of the day file's labour lines and
// the DOS version's 7, as the shop began; or, where the start cannot know
// whether the killed write landed, it tells so in the error log and in a
// box of its own to the user (a notice, no error), naming the file, the
// employee and the day and the minutes the file holds too many: exactly as
// many as it does.
#include "CrashHarness.h"
#include "DosMinutes.h"
#include "PlantedFiles.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

const QString kDay = QStringLiteral("05|") + QDate::currentDate().toString(Qt::ISODate);

// What the day's minutes file holds beyond the day file's labour lines.
double beyondTheDayFile(const QString &dos)
{
    return minutesFileDays(dos).value(kDay) - dayFileMinutes(dos).value(kDay);
}

QString minutesFile(const QString &dos)
{
    return QDir(dos).entryList({QStringLiteral("??05.emp")}, QDir::Files).value(0);
}

TEST(DosSideAfterAKill, TheMinutesAreExactOrTheStartTellsWhatMayStay)
{
    const struct {
        const char *booking;
        QString scenario;
        QStringList args;
    } cases[] = {
        {"the time card's booking", QStringLiteral("booktime"), {}},
        {"the labour-line editor's new line", QStringLiteral("labourline"), {QStringLiteral("1")}},
    };
    QTemporaryDir parent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.booking);
        const QStringList places = pointsOf(c.scenario, freshShop(parent.path(), c.scenario, Mode::Compatible), c.args);
        int told = 0;
        for (int i = 0; i < places.size(); ++i) {
            if (places[i] != QLatin1String("DOS file written"))
                continue;
            SCOPED_TRACE(QStringLiteral("killed at place %1").arg(i + 1).toStdString());
            const QString folder = freshShop(parent.path(), QStringLiteral("%1-%2").arg(c.scenario).arg(i + 1), Mode::Compatible);
            const QString dos = folder + QStringLiteral("dos/");
            const double before = beyondTheDayFile(dos);
            ASSERT_FALSE(minutesFile(dos).isEmpty()) << "employee 05 has a minutes file";
            ASSERT_TRUE(runChild(c.scenario, folder, c.args, Kill::at(i + 1)).killed);
            dosVersionBooks(dos + minutesFile(dos), QDate::currentDate(), 7);

            const ChildEnd start = runChild(QStringLiteral("start"), folder);
            ASSERT_TRUE(start.finished()) << start.output.toStdString();
            const double tooMany = beyondTheDayFile(dos) - 7 - before;
            // The journal goes once told (one the kill left being made
            // goes a minute after).
            EXPECT_TRUE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*.journal")}, QDir::Files).isEmpty());
            if (tooMany == 0)
                continue;
            ++told;
            const QString words = QStringLiteral("the minutes file %1 may hold %2 minutes too %3 for employee 05 on %4")
                                      .arg(minutesFile(dos))
                                      .arg(std::fabs(tooMany))
                                      .arg(tooMany > 0 ? QStringLiteral("many") : QStringLiteral("few"),
                                           QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
            // Told as what it is, in a box of its own: no error.
            EXPECT_TRUE(QString::fromLocal8Bit(start.output).contains(QStringLiteral(
                "Save Cut Short: This start could not judge all that a save cut short may have left in the DOS files:")))
                << start.output.toStdString();
            EXPECT_FALSE(QString::fromLocal8Bit(start.output).contains(QStringLiteral("errors occurred"))) << start.output.toStdString();
            EXPECT_TRUE(QString::fromLocal8Bit(start.output).contains(words)) << words.toStdString() << "\n" << start.output.toStdString();
            EXPECT_TRUE(QString::fromUtf8(bytesOf(folder + QStringLiteral("data/dkerror.txt"))).contains(words)) << words.toStdString();
        }
        // The kill between the minutes' write and its note left the
        // program unable to know: the start told it.
        EXPECT_GT(told, 0);
    }
}

} // namespace
