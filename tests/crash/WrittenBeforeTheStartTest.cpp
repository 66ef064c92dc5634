// A save killed right after its journal noted a write and before the write
// was made (the file as before the save), then the DOS version's own write
// of that file before the next start, or none: a job the DOS version adds
// to the register an archive was about to rewrite, a line it appends to the
// detail file a labour-line delete was about to rewrite, the same minutes
// it books on the day a labour-line change was about to append to an
// employee's minutes file. The start leaves what the DOS version wrote
// whole, puts no record in twice, and takes nothing of the DOS version's
// out in silence: every record stands once in each store, or the start
// tells, naming the file and the record. Without the DOS version's write,
// the start says nothing and every store is as before the killed save.
#include "CrashHarness.h"
#include "DosCounted.h"
#include "DosMinutes.h"
#include "PlantedFiles.h"

#include "dos/files/DosFormat.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/RecordLayouts.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

QString dosFileNamed(const QString &folder, const QString &name)
{
    const QDir dos(folder + QStringLiteral("dos"));
    for (const QString &n : dos.entryList(QDir::Files))
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return dos.filePath(n);
    return dos.filePath(name);
}

QString lastJournalLine(const QString &folder)
{
    const QDir data(folder + QStringLiteral("data"));
    const QStringList journals = data.entryList({QStringLiteral("dos-writes-*.journal")}, QDir::Files);
    if (journals.isEmpty())
        return {};
    return QString::fromLatin1(bytesOf(data.filePath(journals.first())).trimmed().split('\n').last());
}

// A shop folder parent/name where the scenario (args) was killed right
// after its journal noted a write of one of the given kinds ("whole",
// "removed", "minutes") into the DOS file named, before the write was made:
// the file as asBefore holds it. Tried at the places where a file is
// written or renamed, the last first. "" when no kill leaves that.
QString killedRightAfterItsNote(const QString &scenario, const QStringList &args, const QString &parent, const QString &name,
                                const QString &file, const QList<QByteArray> &kinds, const QString &asBefore)
{
    const QStringList places = pointsOf(scenario, freshShop(parent, name + QStringLiteral("-places"), Mode::Compatible), args);
    for (qsizetype i = places.size() - 1; i >= 0; --i) {
        // A write of a file (a journal's note among them), or the journal
        // named after its first note.
        if (places[i] != QLatin1String("DOS file written") && places[i] != QLatin1String("DOS file renamed"))
            continue;
        const QString folder = freshShop(parent, QStringLiteral("%1-%2").arg(name).arg(i + 1), Mode::Compatible);
        if (!runChild(scenario, folder, args, Kill::at(int(i) + 1)).killed)
            continue;
        const QByteArray last = lastJournalLine(folder).toLatin1();
        for (const QByteArray &kind : kinds)
            if (last.startsWith("step " + kind + ' ' + file.toUtf8().toBase64() + ' ') && bytesOf(dosFileNamed(folder, file)) == bytesOf(asBefore))
                return folder;
        QDir(folder).removeRecursively();
    }
    return {};
}

// The job numbers the register's records hold, in order.
QStringList jobsIn(const QByteArray &register_)
{
    QStringList jobs;
    const int n = dk::dos::kJobLogLength;
    for (qint64 r = 2; r <= countedIn(register_, n); ++r)
        jobs << QString::fromLatin1(register_.mid((r - 1) * n + dk::dos::jobLog::Job.offset, 8));
    return jobs;
}

// The time the DOS version's clock books into a job's detail file.
QByteArray detailLine(const char *empl, const char *start, const char *end, const char *elapsed)
{
    dk::dos::JobDetailFields f{QString::fromLatin1(empl), dk::dos::dateText(QDate::currentDate()), QString::fromLatin1(start),
                               QString::fromLatin1(end), QString::fromLatin1(elapsed), QStringLiteral("01001")};
    return dk::dos::jobDetailRecord(f, QStringLiteral("operation"), QStringLiteral("test.dat"));
}

// An archive of the closed jobs killed after it noted its rewrite of the
// register without job 00001001's record, and before the rewrite: the DOS
// version adds job 00001099 to the register, or nothing. The start keeps
// each job once (00001001 among them, its archive taken back), and the
// DOS version's job counted.
TEST(WrittenBeforeTheStart, AJobTheDosVersionAddsToTheRegisterAnArchiveWasAboutToRewriteStandsOnceWithEveryOther)
{
    QTemporaryDir parent;
    const QString fresh = freshShop(parent.path(), QStringLiteral("fresh"), Mode::Compatible);
    const QString log = dosFileNamed(fresh, QStringLiteral("Job.log"));
    const QStringList before = jobsIn(bytesOf(log));
    ASSERT_TRUE(before.contains(QStringLiteral("00001001")));
    const QString killed = killedRightAfterItsNote(QStringLiteral("archive"), {}, parent.path(), QStringLiteral("archive"),
                                                   QFileInfo(log).fileName(), {"whole"}, log);
    ASSERT_FALSE(killed.isEmpty()) << "no kill left the register's rewrite noted and not made";
    for (const bool dosAdds : {false, true}) {
        SCOPED_TRACE(dosAdds ? "the DOS version adds job 00001099" : "nothing written between");
        const QString folder = copyOfShop(killed, parent.path(), dosAdds ? QStringLiteral("adds") : QStringLiteral("alone"), Mode::Compatible);
        const QString file = dosFileNamed(folder, QStringLiteral("Job.log"));
        QStringList expected = before;
        if (dosAdds) {
            QByteArray job = bytesOf(file).mid(dk::dos::kJobLogLength, dk::dos::kJobLogLength);
            job.replace(dk::dos::jobLog::Job.offset, 8, "00001099");
            dosVersionAppends(file, dk::dos::kJobLogLength, {job});
            expected << QStringLiteral("00001099");
        }
        const ChildEnd start = runChild(QStringLiteral("start"), folder);
        ASSERT_TRUE(start.finished()) << start.told().toStdString();
        EXPECT_EQ(jobsIn(bytesOf(file)).join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
        EXPECT_FALSE(start.told().contains(QLatin1String(" may hold "))) << start.told().toStdString();
        if (!dosAdds)
            EXPECT_EQ(bytesOf(file), bytesOf(log)) << "the register as before the archive";
    }
}

// A labour-line delete of job 1003's first line killed after it noted its
// rewrite of the job's detail file without that line (or its removal,
// where the line was the file's last), and before it: the DOS version appends a line of its own, or nothing. The start
// keeps the deleted line once, in the file and in JOB, and the DOS
// version's line counted.
TEST(WrittenBeforeTheStart, ALineTheDosVersionAppendsToTheDetailFileADeleteWasAboutToRewriteStandsOnceWithTheDeletedOne)
{
    QTemporaryDir parent;
    const QString fresh = freshShop(parent.path(), QStringLiteral("fresh"), Mode::Compatible);
    const QString detail = dosFileNamed(fresh, QStringLiteral("00001003.dat"));
    const int n = dk::dos::kJobDetailLength;
    const qint64 counted = countedBy(detail, n);
    ASSERT_GT(counted, 1) << "job 1003 has lines";
    const QByteArray deleted = bytesOf(detail).mid(n, n);
    const QString killed = killedRightAfterItsNote(QStringLiteral("labourline"), {QStringLiteral("3")}, parent.path(),
                                                   QStringLiteral("delete"), QFileInfo(detail).fileName(), {"whole", "removed"}, detail);
    ASSERT_FALSE(killed.isEmpty()) << "no kill left the detail file's rewrite noted and not made";
    const QString jobRows = QStringLiteral("SELECT JOB, DATE, EMPLID, LOGINTIME, ELAPSED FROM JOB WHERE JOB = '00001003'");
    const QStringList rowsBefore = rowsIn(killed + QStringLiteral("data/hvdata.mdb"), jobRows);
    for (const bool dosAppends : {false, true}) {
        SCOPED_TRACE(dosAppends ? "the DOS version appends a line" : "nothing written between");
        const QString folder = copyOfShop(killed, parent.path(), dosAppends ? QStringLiteral("appends") : QStringLiteral("alone"), Mode::Compatible);
        const QString file = dosFileNamed(folder, QStringLiteral("00001003.dat"));
        const QByteArray line = detailLine("07", "07:00", "07:30", "00:30");
        if (dosAppends)
            dosVersionAppends(file, n, {line});
        const ChildEnd start = runChild(QStringLiteral("start"), folder);
        ASSERT_TRUE(start.finished()) << start.told().toStdString();
        const QByteArray now = bytesOf(file);
        EXPECT_EQ(countedIn(now, n), counted + (dosAppends ? 1 : 0));
        EXPECT_EQ(now.count(deleted), 1) << "the deleted line once in the file";
        if (dosAppends)
            EXPECT_EQ(now.mid(counted * n, n).toStdString(), line.toStdString()) << "the DOS version's line counted last";
        else
            EXPECT_EQ(now, bytesOf(detail)) << "the detail file as before the delete";
        // JOB holds each line as before, once, and the DOS version's line once.
        QStringList added = rowsIn(folder + QStringLiteral("data/hvdata.mdb"), jobRows);
        for (const QString &row : rowsBefore)
            EXPECT_TRUE(added.removeOne(row)) << "a line of JOB gone: " << row.toStdString();
        EXPECT_EQ(added.size(), dosAppends ? 1 : 0) << added.join(QLatin1Char('\n')).toStdString();
        if (dosAppends && added.size() == 1)
            EXPECT_TRUE(added.first().contains(QStringLiteral("07:00"))) << added.first().toStdString();
        EXPECT_FALSE(start.told().contains(QLatin1String(" may hold "))) << start.told().toStdString();
    }
}

// A labour-line change (job 1009's line moved to yesterday and to employee
// 05) killed after it noted its append of yesterday's record to employee
// 05's minutes file and before the append: the DOS version books the same
// 30 minutes on that day, appending the same bytes at the same place, or
// nothing. The start keeps the DOS version's minutes or tells, naming the
// file and the day; with nothing between, it says nothing and the minutes
// file is as before the change.
TEST(WrittenBeforeTheStart, TheSameMinutesTheDosVersionAppendsWhereAChangeWasAboutToAppendAreKeptOrTold)
{
    QTemporaryDir parent;
    const QString fresh = freshShop(parent.path(), QStringLiteral("fresh"), Mode::Compatible);
    // The shop after the changes before it, each followed by a start.
    const QString five = copyOfShop(fresh, parent.path(), QStringLiteral("five"), Mode::Compatible);
    ASSERT_TRUE(runChild(QStringLiteral("labourline"), five, {QStringLiteral("5")}).finished());
    const QString minutesName = QDir(five + QStringLiteral("dos")).entryList({QStringLiteral("??05.emp")}, QDir::Files).value(0);
    ASSERT_FALSE(minutesName.isEmpty());
    const QString asBefore = five + QStringLiteral("dos/") + minutesName;
    const QString killed = killedRightAfterItsNote(QStringLiteral("labourline"), {QStringLiteral("6")}, parent.path(),
                                                   QStringLiteral("move"), minutesName, {"minutes"}, asBefore);
    ASSERT_FALSE(killed.isEmpty()) << "no kill left the minutes' append noted and not made";
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QString day = QStringLiteral("05|") + yesterday.toString(Qt::ISODate);
    for (const bool dosBooks : {false, true}) {
        SCOPED_TRACE(dosBooks ? "the DOS version books the same 30 minutes" : "nothing written between");
        const QString folder = copyOfShop(killed, parent.path(), dosBooks ? QStringLiteral("books") : QStringLiteral("alone"), Mode::Compatible);
        const QString dos = folder + QStringLiteral("dos/");
        if (dosBooks)
            dosVersionBooks(dos + minutesName, yesterday, 30);
        const ChildEnd start = runChild(QStringLiteral("start"), folder);
        ASSERT_TRUE(start.finished()) << start.told().toStdString();
        const QString told = start.told();
        if (!dosBooks) {
            EXPECT_EQ(bytesOf(dos + minutesName), bytesOf(asBefore)) << "the minutes file as before the change";
            EXPECT_FALSE(told.contains(QLatin1String(" may hold "))) << told.toStdString();
            continue;
        }
        const QString words = QStringLiteral("the minutes file %1 may hold 30 minutes too many for employee 05 on %2")
                                  .arg(minutesName, yesterday.toString(QStringLiteral("MM/dd/yyyy")));
        EXPECT_TRUE(minutesFileDays(dos).value(day) == 30 || told.contains(words))
            << "neither kept (" << minutesFileDays(dos).value(day) << ") nor told: " << told.toStdString();
    }
}

} // namespace
