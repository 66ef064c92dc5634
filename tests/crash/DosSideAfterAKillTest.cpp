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
#include "DosCounted.h"
#include "DosMinutes.h"
#include "PlantedFiles.h"

#include "dos/files/DosFormat.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/RecordLayouts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

// A booking killed after its records reached a file whose header counts
// them and before the header was raised (a time booking's line in the job's
// detail file, a paper booking's two, a new job's record in the job
// register), or just after the header was raised; then the DOS version
// books the way it does: it appends its own records after those the header
// counts, into the place the booking wrote, and raises the header over
// them, or it changes the booking's line in place; then the next start.
// What the DOS version wrote stays, whole and counted, and the next
// booking on the job goes after it; a job the DOS version added is in the
// job list after the start's refresh.
namespace {

// The DOS file of that name, in whatever case it stands.
QString dosFileNamed(const QString &folder, const QString &name)
{
    const QDir dos(folder + QStringLiteral("dos"));
    for (const QString &n : dos.entryList(QDir::Files))
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return dos.filePath(n);
    return dos.filePath(name);
}

// A line of the job's detail file, as the DOS version's time clock writes it.
QByteArray detailLine(const char *empl, const char *start, const char *end, const char *elapsed)
{
    dk::dos::JobDetailFields f{QString::fromLatin1(empl), dk::dos::dateText(QDate::currentDate()), QString::fromLatin1(start),
                               QString::fromLatin1(end), QString::fromLatin1(elapsed), QStringLiteral("01001")};
    return dk::dos::jobDetailRecord(f, QStringLiteral("operation"), QStringLiteral("test.dat"));
}

TEST(DosSideAfterAKill, WhatTheDosVersionWroteWhereAKilledBookingsRecordsWentStaysCounted)
{
    using dk::dos::kJobDetailLength;
    using dk::dos::kJobLogLength;
    const struct {
        const char *what;
        QString scenario;
        QStringList args;
        QString file;
        int length;
        bool headerRaised; // killed just after the header's write, else just before it
        // The DOS version's records, given the record the booking wrote in the first place.
        std::function<QList<QByteArray>(const QByteArray &booked)> dosRecords;
        bool changesInPlace; // the DOS version changes the booking's record, else appends
        QString jobAdded;    // the job the DOS version adds to the register
    } cases[] = {
        {"a time booking's line, the DOS version appending its own", QStringLiteral("booktime"), {}, QStringLiteral("00001004.dat"),
         kJobDetailLength, false, [](const QByteArray &) { return QList<QByteArray>{detailLine("07", "07:00", "07:30", "00:30")}; },
         false, {}},
        {"a time booking's line, the DOS version changing it in place", QStringLiteral("booktime"), {},
         QStringLiteral("00001004.dat"), kJobDetailLength, true,
         [](const QByteArray &) { return QList<QByteArray>{detailLine("05", "13:00", "14:00", "01:00")}; }, true, {}},
        {"a paper booking's two lines, the DOS version appending two of its own", QStringLiteral("bookpaper"), {},
         QStringLiteral("00001003.dat"), kJobDetailLength, false,
         [](const QByteArray &) {
             return QList<QByteArray>{detailLine("07", "07:00", "07:30", "00:30"), detailLine("08", "07:30", "08:00", "00:30")};
         },
         false, {}},
        {"a new job in Order Entry, the DOS version adding job 00001099", QStringLiteral("orderentry"), {QStringLiteral("2")},
         QStringLiteral("Job.log"), kJobLogLength, false,
         [](const QByteArray &booked) {
             QByteArray job = booked;
             job.replace(dk::dos::jobLog::Job.offset, 8, "00001099");
             return QList<QByteArray>{job};
         },
         false, QStringLiteral("00001099")},
    };
    QTemporaryDir parent;
    QHash<QString, int> uncountedAt; // by scenario, once found
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        const QString fresh = freshShop(parent.path(), QStringLiteral("%1-fresh").arg(round), Mode::Compatible);
        const QByteArray before = bytesOf(dosFileNamed(fresh, c.file));
        const qint64 counted = countedBy(dosFileNamed(fresh, c.file), c.length);
        ASSERT_GT(counted, 0) << "the file holds records";
        const QStringList places = pointsOf(c.scenario, fresh, c.args);
        // The place where the booking's records are in the file and its
        // header not yet raised: each place a DOS file is written, tried.
        QString killed;
        for (int i = uncountedAt.value(c.scenario); i < places.size() && killed.isEmpty(); ++i) {
            if (places[i] != QLatin1String("DOS file written"))
                continue;
            const QString name = QStringLiteral("%1-%2").arg(round).arg(i + 1);
            const QString folder = freshShop(parent.path(), name, Mode::Compatible);
            ASSERT_TRUE(runChild(c.scenario, folder, c.args, Kill::at(i + 1)).killed);
            const QByteArray now = bytesOf(dosFileNamed(folder, c.file));
            if (countedBy(dosFileNamed(folder, c.file), c.length) != counted ||
                now.mid(counted * c.length, c.length) == before.mid(counted * c.length, c.length)) {
                QDir(folder).removeRecursively();
                continue;
            }
            if (c.headerRaised) {
                QDir(folder).removeRecursively();
                ASSERT_EQ(freshShop(parent.path(), name, Mode::Compatible), folder);
                ASSERT_TRUE(runChild(c.scenario, folder, c.args, Kill::at(i + 2)).killed);
                ASSERT_EQ(countedBy(dosFileNamed(folder, c.file), c.length), counted + 1) << "the header was raised next";
            }
            uncountedAt.insert(c.scenario, i);
            killed = folder;
        }
        ASSERT_FALSE(killed.isEmpty()) << "no kill left the booking's records uncounted";
        const QString file = dosFileNamed(killed, c.file);
        const QByteArray booked = bytesOf(file).mid(counted * c.length, c.length);
        const QList<QByteArray> dos = c.dosRecords(booked);
        if (c.changesInPlace)
            dosVersionChanges(file, c.length, counted + 1, dos.first());
        else
            dosVersionAppends(file, c.length, dos);
        const QByteArray dosWrote = bytesOf(file);

        const ChildEnd start = runChild(QStringLiteral("start"), killed);
        ASSERT_TRUE(start.finished()) << start.told().toStdString();
        const QByteArray after = bytesOf(file);
        EXPECT_EQ(countedBy(file, c.length), counted + dos.size()) << "the header counts the DOS version's records";
        EXPECT_EQ(after.mid(counted * c.length, dos.size() * c.length).toStdString(),
                  dosWrote.mid(counted * c.length, dos.size() * c.length).toStdString());
        EXPECT_FALSE(start.told().contains(QLatin1String(" may hold "))) << start.told().toStdString();
        if (!c.jobAdded.isEmpty()) {
            EXPECT_EQ(rowsIn(killed + QStringLiteral("data/hvdata.mdb"), QStringLiteral("SELECT JOB FROM JOBLOG WHERE JOB = ?"),
                             {c.jobAdded}),
                      QStringList{c.jobAdded})
                << "the job the DOS version added is in the job list";
            continue;
        }
        // The next booking on the job goes after the DOS version's records.
        ASSERT_TRUE(runChild(c.scenario, killed, c.args).finished());
        EXPECT_EQ(countedBy(file, c.length), counted + dos.size() + (c.scenario == QLatin1String("bookpaper") ? 2 : 1));
        EXPECT_EQ(bytesOf(file).mid(counted * c.length, dos.size() * c.length).toStdString(),
                  dosWrote.mid(counted * c.length, dos.size() * c.length).toStdString());
    }
}

// The journal's note of a booking's write into the job's detail file, cut
// off by the power while it was being written: a piece of it kept, with no
// line end (it was never synced, so the write it announces was never
// begun). The DOS version then books 7 minutes on the employee's day, which
// the booking had raised too; then the next start. It takes back the day
// file's line, leaves the minutes as they stand and says so, refuses no
// journal and holds no DOS file back; the start after it says nothing of a
// journal.
TEST(DosSideAfterAKill, AJournalNoteACutKeptInPartIsReadAsWhatTheCutLeft)
{
    QTemporaryDir parent;
    const QString fresh = freshShop(parent.path(), QStringLiteral("fresh"), Mode::Compatible);
    const QStringList places = pointsOf(QStringLiteral("booktime"), freshShop(parent.path(), QStringLiteral("places"), Mode::Compatible));
    const auto journalOf = [](const QString &folder) {
        const QDir data(folder + QStringLiteral("data"));
        return data.filePath(data.entryList({QStringLiteral("dos-writes-*.journal")}, QDir::Files).value(0));
    };
    // The place where the journal's last note is that of the detail file's write.
    QString folder;
    for (int i = 0; i < places.size() && folder.isEmpty(); ++i) {
        if (places[i] != QLatin1String("DOS file written"))
            continue;
        const QString tried = freshShop(parent.path(), QStringLiteral("kill-%1").arg(i + 1), Mode::Compatible);
        ASSERT_TRUE(runChild(QStringLiteral("booktime"), tried, {}, Kill::at(i + 1)).killed);
        const QList<QByteArray> lines = bytesOf(journalOf(tried)).trimmed().split('\n');
        if (lines.last().startsWith("step counted "))
            folder = tried;
        else
            QDir(tried).removeRecursively();
    }
    ASSERT_FALSE(folder.isEmpty()) << "no kill left the detail file's note last";
    const QString journal = journalOf(folder);
    QByteArray noted = bytesOf(journal);
    const qsizetype lastLine = noted.lastIndexOf('\n', noted.size() - 2) + 1;
    noted.truncate(lastLine + (noted.size() - lastLine) / 2);
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(noted), noted.size());
    }
    const QString dos = folder + QStringLiteral("dos/");
    const double minutes = minutesFileDays(dos).value(kDay);
    dosVersionBooks(dos + minutesFile(dos), QDate::currentDate(), 7);

    const ChildEnd start = runChild(QStringLiteral("start"), folder);
    ASSERT_TRUE(start.finished()) << start.told().toStdString();
    const QString told = start.told();
    EXPECT_FALSE(told.contains(QLatin1String("refused"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("not a line of a journal"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("the minutes file %1 may hold 45 minutes too many for employee 05 on %2")
                                  .arg(minutesFile(dos), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")))))
        << told.toStdString();
    EXPECT_EQ(minutesFileDays(dos).value(kDay), minutes + 7) << "the minutes are left as they stand";
    for (const QString &name : QDir(dos).entryList({QStringLiteral("moda*"), QStringLiteral("00001004.dat")}, QDir::Files))
        EXPECT_EQ(bytesOf(dos + name).toHex().toStdString(), bytesOf(fresh + QStringLiteral("dos/") + name).toHex().toStdString())
            << name.toStdString() << " as before the booking";
    EXPECT_TRUE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*")}, QDir::Files).isEmpty());
    const ChildEnd next = runChild(QStringLiteral("start"), folder);
    ASSERT_TRUE(next.finished()) << next.told().toStdString();
    EXPECT_FALSE(next.told().contains(QLatin1String("journal"))) << next.told().toStdString();
}

} // namespace
