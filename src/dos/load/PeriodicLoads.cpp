#include "PeriodicLoads.h"
#include "DetailSync.h"
#include "LoadMemo.h"
#include "LoadWrites.h"
#include "LoadSupport.h"
#include "RefreshLock.h"
#include "DosLoader.h"

#include "database/JobNumbers.h"
#include "dos/files/DosFormat.h"
#include "dos/files/DosRecords.h"
#include "dos/files/UndoJournal.h"

namespace dk::dosimport {

namespace {
QList<std::function<void(db::Database &, const RefreshLoads &)>> &refreshRecoveries()
{
    static QList<std::function<void(db::Database &, const RefreshLoads &)>> steps;
    return steps;
}
// The jobs of the day's transactions. A row whose job is no job number
// names no detail file, so it has none to load.
QStringList jobsOfDay(db::Database &db, const QDate &day)
{
    QStringList jobs;
    db.scan(QStringLiteral("SELECT DISTINCT JOB FROM MODA WHERE \"DATE\" = ?"), {day}, [&](const db::ScanRow &r) {
        if (const auto job = typedJobNumber(QString::fromUtf8(r.text(0))))
            jobs << *job;
        return true;
    });
    jobs.removeDuplicates();
    return jobs;
}

// Whether every file the loads read holds what the memo says it held when
// last loaded (and the jobs' rows hold the lines their detail files held).
// A missing file loads nothing, so it counts as holding it.
bool filesAsLoaded(db::Database &db, const RefreshLoads &l, const LoadMemo &memo, const QStringList &jobs)
{
    if (memo.empty() || !memo.isFor(l.dbPath, l.dosDir) || l.withEmployees)
        return false;
    const auto same = [&](const QString &file) {
        return file.isEmpty() || memo.unchanged(file, FileContent::of(dos::readDosFile(file)));
    };
    if (!same(findDosFile(l.dosDir, QStringLiteral("concur.brk"))) || !same(findDosFile(l.dosDir, QStringLiteral("job.log"))))
        return false;
    if (l.today.isValid() && !same(findDosFile(l.dosDir, QStringLiteral("moda") + dos::dayFileSuffix(l.today))))
        return false;
    const FolderIndex folder(l.dosDir);
    for (const QString &job : jobs) {
        const QString file = folder.find(job + QStringLiteral(".dat"));
        if (file.isEmpty())
            continue;
        FileContent now = FileContent::of(dos::readDosFile(file));
        now.held = heldLines(db, job);
        if (!memo.unchanged(file, now))
            return false;
    }
    return true;
}

// The jobs whose detail files a refresh loads: those of the day's
// transactions in the database and in the day file (whose lines the loads
// may not have written yet; a day file held back is not read).
QStringList jobsToLoad(const DosLoader &c, db::Database &db, const RefreshLoads &l)
{
    QStringList jobs = jobsOfDay(db, l.today);
    const QString dayFile = l.today.isValid() ? c.find(l.dosDir, QStringLiteral("moda") + dos::dayFileSuffix(l.today)) : QString();
    try {
        if (!dayFile.isEmpty())
            jobs << dayFileJobs(dos::readDosFile(dayFile));
    } catch (const Error &) {
        // The day file's loader has said that it cannot be read.
    }
    jobs.removeDuplicates();
    return jobs;
}

// The loads of one refresh into db, joined.
QString runLoads(DosLoader &c, db::Database &db, const RefreshLoads &l)
{
    const QString &dosDir = l.dosDir;
    JoinedTexts j;
    j.add(c.importBreakCodes(dosDir + QStringLiteral("concur.brk"), db, true, true));
    if (l.withEmployees)
        j.add(c.importEmployees(dosDir + QStringLiteral("Employee.dat"), db, true, true));
    j.add(c.importJobLog(dosDir + QStringLiteral("job.log"), db, true, true));
    j.add(c.importOther(db, true, true));
    j.add(c.importDay(db, true, l.today));
    if (l.withDetails) {
        const QStringList jobs = jobsToLoad(c, db, l);
        if (!jobs.isEmpty())
            j.add(c.importJobDetail(db, true, DosLoader::jobList(jobs), false));
    }
    return j.text();
}

// How many times the periodic loads find their writes before they take the
// write lock, before they find and write them under it.
constexpr int kFindFirstTries = 8;

// What the database holds changes whenever another connection commits.
qint64 dataVersion(db::Database &db)
{
    return db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

// Puts back the files the component held back before a run.
class HeldFiles {
public:
    explicit HeldFiles(DosLoader &c) : m_c(c), m_held(c.Held) {}
    ~HeldFiles() { m_c.Held = m_held; }

private:
    DosLoader &m_c;
    QStringList m_held;
};

// Sets the component's memo and writes for one run, and puts back what it had.
class ComponentSetUp {
public:
    ComponentSetUp(DosLoader &c, LoadMemo *memo, LoadWrites *writes) : m_c(c), m_memo(c.Memo), m_writes(c.Writes)
    {
        c.Memo = memo;
        c.Writes = writes;
    }
    ~ComponentSetUp()
    {
        m_c.Memo = m_memo;
        m_c.Writes = m_writes;
    }

private:
    DosLoader &m_c;
    LoadMemo *m_memo;
    LoadWrites *m_writes;
};

// Takes back the DOS writes of saves cut short before their commit, so
// that no load reads them; the files of a journal that cannot be taken back
// are held back from the loads. What a take-back could not know is the
// run's to tell (each take-back of the run adds its own).
void takeBackCutShortSaves(DosLoader &c, db::Database &db, const RefreshLoads &l, RefreshRun &run)
{
    const QStringList told = run.held.notices;
    run.held = dos::takeBackAbandonedSaves(db, l.dosDir, true, dos::Notices::Tell);
    run.held.notices = told + run.held.notices;
    c.Held = run.held.files;
}

// The loads in one transaction: found first, with no write lock held, and
// then written in a short transaction when no other connection has written
// meanwhile (a save on this station's window, say, waits only for the
// writes); otherwise found and written in one. The start-up loads, which
// bring the employees up to date row by row, take the second way at once.
void loadInOneTransaction(DosLoader &c, db::Database &db, const RefreshLoads &l, LoadWrites &writes, LoadMemo *memo, RefreshRun &run)
{
    for (int attempt = 0; !l.withEmployees && attempt < kFindFirstTries; ++attempt) {
        const qint64 version = dataVersion(db);
        writes.keep();
        run.errors = runLoads(c, db, l);
        if (!run.errors.isEmpty()) {
            writes.discard();
            return;
        }
        db::Transaction t(db);
        // A save that was writing the DOS files while they were read may
        // have taken its writes back since, or ended without its commit.
        if (dataVersion(db) == version && !dos::savesPending(db, run.held)) {
            writes.apply();
            t.commit();
            run.committed = true;
            return;
        }
        t.rollback();
        writes.discard();
        if (memo)
            memo->discard();
        takeBackCutShortSaves(c, db, l, run);
    }
    db::Transaction t(db);
    takeBackCutShortSaves(c, db, l, run);
    run.errors = runLoads(c, db, l);
    if (run.errors.isEmpty()) {
        t.commit();
        run.committed = true;
    } else {
        t.rollback();
    }
}
} // namespace

void addRefreshRecovery(const std::function<void(db::Database &, const RefreshLoads &)> &step)
{
    refreshRecoveries().append(step);
}

namespace {
RefreshRun refreshLoads(DosLoader &c, const RefreshLoads &l, LoadMemo *memo)
{
    RefreshRun run;
    if (memo)
        memo->useFor(l.dbPath, l.dosDir);
    // The periodic refresh runs on a worker thread, and a connection serves
    // only the thread that opened it: the run has a connection of its own.
    auto db = db::Database::open(l.dbPath, db::Database::Mode::Shared);
    const HeldFiles held(c);
    takeBackCutShortSaves(c, *db, l, run);
    for (const auto &recover : refreshRecoveries())
        recover(*db, l);
    if (memo) {
        bool asLoaded = false;
        try {
            asLoaded = filesAsLoaded(*db, l, *memo, l.withDetails ? jobsOfDay(*db, l.today) : QStringList());
        } catch (const Error &) {
            // A file that cannot be read now is left to the loads, which say so.
        }
        if (asLoaded) {
            run.unchanged = true;
            return run;
        }
    }
    RefreshLock lock(*db);
    if (!lock.take()) {
        run.lockedElsewhere = true;
        return run;
    }
    {
        LoadWrites writes(*db);
        const ComponentSetUp setUp(c, memo, &writes);
        try {
            loadInOneTransaction(c, *db, l, writes, memo, run);
        } catch (...) {
            if (memo)
                memo->discard();
            throw;
        }
    }
    if (memo) {
        if (run.committed)
            memo->commit();
        else
            memo->discard();
    }
    lock.release();
    return run;
}
} // namespace

RefreshRun runRefreshLoads(DosLoader &c, const RefreshLoads &l, LoadMemo *memo)
{
    const RefreshRun run = refreshLoads(c, l, memo);
    // What a journal that stays holds back is told at every refresh, and logged.
    logHeldBack(run.held, QStringLiteral("Refresh"));
    return run;
}

RefreshRun runPeriodicLoads(const QString &dbPath, const QString &dosDir, const QDate &today, bool withDetails, LoadMemo *memo)
{
    DosLoader c;
    c.DosDir = dosDir;
    return runRefreshLoads(c, {dbPath, dosDir, today, false, withDetails}, memo);
}

} // namespace dk::dosimport
