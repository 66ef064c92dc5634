// Archiving killed anywhere, then the next start and the same archiving
// again, as a user who finds the jobs still listed would: every job the
// run takes is archived once, in the database and in the DOS files, with
// every one of its lines; every other job is whole and live.
#include "CrashHarness.h"
#include "CrashRules.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace dk::test::crash {

namespace {
// The eight columns a job's lines are compared by, the same in JOB and JOBDETLARCH; the ORDER BY
// over all eight lets both sides be compared as lists whatever order the rows were stored in.
const QString kLineColumns = QStringLiteral("JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY");
// Every record of job.log and Job.his is this many bytes; record 1 is the header that holds the
// count.
constexpr int kRegisterLength = 255;
// Record length of a job's .dat and .his files, read the same way as the register.
constexpr int kDetailLength = 35;

// The file of the DOS folder of that name in any case ("" when there is
// none); two spellings of one name are a problem of their own.
QString dosFileNamed(const QString &dir, const QString &name, QStringList &problems)
{
    // Every file whose name matches in any case, so a second spelling is found instead of hiding
    // behind the first.
    QStringList names;
    for (const QString &n : QDir(dir).entryList(QDir::Files))
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            names << n;
    if (names.size() > 1)
        problems << QStringLiteral("%1 stands twice: %2").arg(name, names.join(QStringLiteral(", ")));
    // dir must end in a separator, as the callers' "dos/" paths do; the empty result is what
    // counted() and bytesOf() take as no file.
    return names.isEmpty() ? QString() : dir + names.first();
}

// The records a file's header counts (records 2 to the number in record 1),
// and whether whole records lie past them.
struct Counted {
    bool exists = false;
    QList<QByteArray> records;
    bool tail = false;
};

// Example with length 35: header "3" in a 140-byte file gives records 2 and 3, at bytes 35 and 70,
// and 140 / 35 = 4 > 3 sets tail; at 105 bytes tail stays false. A partial record at the end never
// counts as a tail, and a header that is not a number reads as 0, so no records.
Counted counted(const QString &path, int length)
{
    Counted c;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return c;
    // An empty file that opens still exists, which checkDosFiles tells apart from no file at all.
    c.exists = true;
    const QByteArray all = f.readAll();
    const int last = all.left(length).trimmed().toInt();
    for (int r = 2; r <= last; ++r)
        c.records << all.mid(qsizetype(r - 1) * length, length);
    c.tail = all.size() / length > last;
    return c;
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A missing file and an empty one both give empty bytes, which is why the caller also compares
    // whether the paths were found.
    return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool hasTable(const QString &db, const QString &table)
{
    // Exactly one row, from a name bound as a parameter.
    return rowsIn(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}).size() == 1;
}

struct Job {
    QString number;
    bool taken = false; // archived by the run
};

// The template shop's jobs, and which the run takes.
QList<Job> jobsOf(const QString &db, bool every)
{
    QList<Job> jobs;
    for (const QString &row : rowsIn(db, QStringLiteral("SELECT JOB, STATUS FROM JOBLOG ORDER BY JOB")))
        jobs.push_back({row.section(QLatin1Char('|'), 0, 0), every || row.section(QLatin1Char('|'), 1, 1) == QLatin1String("1")});
    return jobs;
}

QStringList checkDatabase(const QString &was, const QString &now, const QList<Job> &jobs)
{
    QStringList problems;
    // The check passes only when its one row reads "ok".
    if (const QStringList check = rowsIn(now, QStringLiteral("PRAGMA integrity_check")); check != QStringList{QStringLiteral("ok")})
        problems << QStringLiteral("integrity: ") + check.join(QLatin1Char(' '));
    QStringList columns;
    // The template's JOBLOG columns, quoted, so JOBARCH must hold the same columns with the same
    // values for a taken job.
    for (const QString &c : rowsIn(was, QStringLiteral("SELECT name FROM pragma_table_info('JOBLOG')")))
        columns << QLatin1Char('"') + c + QLatin1Char('"');
    // Only %1 is filled here; the %2 left over takes the table name at each use below.
    const QString row = QStringLiteral("SELECT %1 FROM %2 WHERE JOB = ?").arg(columns.join(QStringLiteral(", ")));
    const QString lines = QStringLiteral("SELECT %1 FROM %2 WHERE JOB = ? ORDER BY 1, 2, 3, 4, 5, 6, 7, 8").arg(kLineColumns);
    // Without both archive tables every archived list stays empty, so each taken job is reported.
    const bool archive = hasTable(now, QStringLiteral("JOBARCH")) && hasTable(now, QStringLiteral("JOBDETLARCH"));
    for (const Job &j : jobs) {
        const QStringList logRow = rowsIn(was, row.arg(QStringLiteral("JOBLOG")), {j.number});
        const QStringList jobLines = rowsIn(was, lines.arg(QStringLiteral("JOB")), {j.number});
        const QStringList live = rowsIn(now, row.arg(QStringLiteral("JOBLOG")), {j.number});
        const QStringList liveLines = rowsIn(now, lines.arg(QStringLiteral("JOB")), {j.number});
        const QStringList archived = archive ? rowsIn(now, row.arg(QStringLiteral("JOBARCH")), {j.number}) : QStringList();
        const QStringList archivedLines = archive ? rowsIn(now, lines.arg(QStringLiteral("JOBDETLARCH")), {j.number}) : QStringList();
        // A taken job must have no live rows and exactly its template rows archived; a live job
        // the reverse.
        const QStringList wantLive = j.taken ? QStringList() : logRow, wantLiveLines = j.taken ? QStringList() : jobLines;
        const QStringList wantArchived = j.taken ? logRow : QStringList(), wantArchivedLines = j.taken ? jobLines : QStringList();
        const QString state = j.taken ? QStringLiteral("archived") : QStringLiteral("live");
        if (live != wantLive || archived != wantArchived)
            problems << QStringLiteral("job %1 (%2): %3 JOBLOG and %4 JOBARCH rows, or not as they were")
                            .arg(j.number, state).arg(live.size()).arg(archived.size());
        if (liveLines != wantLiveLines || archivedLines != wantArchivedLines)
            problems << QStringLiteral("job %1 (%2): %3 lines in JOB and %4 in JOBDETLARCH for %5 in the shop, or not as they were")
                            .arg(j.number, state).arg(liveLines.size()).arg(archivedLines.size()).arg(jobLines.size());
    }
    return problems;
}

QStringList checkDosFiles(const QString &was, const QString &now, const QList<Job> &jobs)
{
    QStringList problems;
    // The template's job.log is the measure; the one after the run and its Job.his are checked
    // against it.
    const Counted wasLog = counted(dosFileNamed(was, QStringLiteral("job.log"), problems), kRegisterLength);
    const Counted log = counted(dosFileNamed(now, QStringLiteral("job.log"), problems), kRegisterLength);
    const Counted history = counted(dosFileNamed(now, QStringLiteral("Job.his"), problems), kRegisterLength);
    if (log.tail || history.tail)
        problems << QStringLiteral("records past the header's count in job.log or Job.his");
    QList<QByteArray> wantLog;
    for (const QByteArray &record : wasLog.records) {
        // The first eight bytes of a register record are taken as its job number.
        const QString number = QString::fromLatin1(record.left(8));
        const bool taken = std::any_of(jobs.begin(), jobs.end(), [&](const Job &j) { return j.number == number && j.taken; });
        // inHistory counts exact copies; anyInHistory counts any record for that job. A taken job
        // archived once but altered gives 1 and 0, and is reported.
        const qsizetype inHistory = std::count(history.records.begin(), history.records.end(), record);
        const qsizetype anyInHistory = std::count_if(history.records.begin(), history.records.end(),
                                                     [&](const QByteArray &r) { return r.left(8) == record.left(8); });
        if (!taken)
            wantLog << record;
        if (anyInHistory != (taken ? 1 : 0) || inHistory != anyInHistory)
            problems << QStringLiteral("job %1 stands %2 times in Job.his").arg(number).arg(anyInHistory);
    }
    // Live records must stay in the template's order and unchanged.
    if (log.records != wantLog)
        problems << QStringLiteral("job.log holds %1 jobs, not the %2 left live as they were").arg(log.records.size()).arg(wantLog.size());
    // With every job taken the register must be gone, not left as a header with no records.
    if (wantLog.isEmpty() && log.exists)
        problems << QStringLiteral("job.log is still there with no job in it");

    for (const Job &j : jobs) {
        const QString dat = j.number + QStringLiteral(".dat"), his = j.number + QStringLiteral(".his");
        const QString wasDat = dosFileNamed(was, dat, problems);
        const QString nowDat = dosFileNamed(now, dat, problems);
        const QString nowHis = dosFileNamed(now, his, problems);
        if (!j.taken) {
            // A live job's .dat must be byte for byte as it was, present only if it was, and have
            // no .his.
            if (bytesOf(nowDat) != bytesOf(wasDat) || nowDat.isEmpty() != wasDat.isEmpty() || !nowHis.isEmpty())
                problems << QStringLiteral("job %1 (live): its detail file is not as it was").arg(j.number);
            continue;
        }
        const Counted lines = counted(wasDat, kDetailLength);
        const Counted moved = counted(nowHis, kDetailLength);
        if (!nowDat.isEmpty())
            problems << QStringLiteral("job %1 (archived): %2 is still there").arg(j.number, dat);
        // The .his must carry the .dat's records unchanged, exist only if the .dat did and hold
        // nothing past its header's count; the header itself is not compared.
        if (moved.exists != lines.exists || moved.records != lines.records || moved.tail)
            problems << QStringLiteral("job %1 (archived): %2 holds %3 lines for %4 in the shop, or not as they were")
                            .arg(j.number, his).arg(moved.records.size()).arg(lines.records.size());
    }
    return problems;
}

} // namespace

// The taken jobs are not known beforehand: any template job missing from the run's JOBLOG counts
// as taken, and is then checked to have been archived whole.
QStringList archivedOrLive(const QString &folder, Mode mode)
{
    const QString was = templateShop(mode);
    const QStringList live = rowsIn(folder + QStringLiteral("data/hvdata.mdb"), QStringLiteral("SELECT JOB FROM JOBLOG"));
    QList<Job> jobs = jobsOf(was + QStringLiteral("data/hvdata.mdb"), true);
    for (Job &j : jobs)
        j.taken = !live.contains(j.number);
    QStringList problems = checkDatabase(was + QStringLiteral("data/hvdata.mdb"), folder + QStringLiteral("data/hvdata.mdb"), jobs);
    if (mode == Mode::Compatible)
        problems += checkDosFiles(was + QStringLiteral("dos/"), folder + QStringLiteral("dos/"), jobs);
    return problems;
}

namespace {
CrashCase archiveCase(const QString &name, const QString &scenario, Mode mode, bool every)
{
    // Here the taken jobs follow from every alone, so a job the archiving should have taken but
    // left live is reported too; in stand-alone mode the DOS folder must also stay without files.
    return CrashCase{name, scenario, {}, mode, {QStringLiteral("start"), scenario}, [mode, every](const QString &folder) {
                         const QString was = templateShop(mode);
                         const QList<Job> jobs = jobsOf(was + QStringLiteral("data/hvdata.mdb"), every);
                         QStringList problems = checkDatabase(was + QStringLiteral("data/hvdata.mdb"),
                                                              folder + QStringLiteral("data/hvdata.mdb"), jobs);
                         if (mode == Mode::Compatible)
                             problems += checkDosFiles(was + QStringLiteral("dos/"), folder + QStringLiteral("dos/"), jobs);
                         else if (!QDir(folder + QStringLiteral("dos/")).entryList(QDir::Files).isEmpty())
                             problems << QStringLiteral("files were written into the DOS folder in stand-alone mode");
                         return problems;
                     }};
}
} // namespace

// The jobs the dialog ticks (the closed ones), every job ("&Select All"),
// and the same in stand-alone mode.
DK_CRASH_CASE(archive, archiveCase(QStringLiteral("archive"), QStringLiteral("archive"), Mode::Compatible, false));
// Every job taken, through the "archive-all" scenario; stand-alone mode below runs the same
// scenario.
DK_CRASH_CASE(archiveAll, archiveCase(QStringLiteral("archiveAll"), QStringLiteral("archive-all"), Mode::Compatible, true));
DK_CRASH_CASE(archiveStandAlone, archiveCase(QStringLiteral("archiveStandAlone"), QStringLiteral("archive-all"), Mode::StandAlone, true));

} // namespace dk::test::crash
