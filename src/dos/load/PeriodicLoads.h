#pragma once

#include "dos/files/UndoJournal.h"

#include <QDate>
#include <QString>
#include <functional>

namespace dk::db { class Database; }

namespace dk::dosimport {

class LoadMemo;
class DosLoader;

// What one run of the refresh loads did.
struct RefreshRun {
    bool lockedElsewhere = false; // another station holds the refresh lock: nothing was loaded
    bool unchanged = false;       // every file held what it held when last loaded: nothing was locked or written
    bool committed = false;       // the loads were committed
    QString errors;               // the loaders' joined texts; "" when every one succeeded
    // The journals of DOS writes that could not be taken back and the files
    // they hold back: the loads ran without those files (each problem is
    // in the error log).
    dos::HeldBack held;
};

// Which loads a refresh runs, from which folder into which database.
struct RefreshLoads {
    QString dbPath;
    QString dosDir;             // ends in "/"
    QDate today;
    bool withEmployees = false; // the start-up refresh loads the employees too
    bool withDetails = true;    // the detail files of the jobs with transactions today
};

// The refresh loads on a connection of their own to dbPath, under the
// refresh lock, in one transaction: break codes, (employees,) the job log,
// the other data, the day file of today and, with details, the detail files
// of every job that has transactions today. A loader's failure rolls
// everything back. The writes of saves cut short are taken back first; the
// files that journals which could not be taken back name are not read. Database errors are thrown after the rollback and the
// lock's release. The periodic loads (no employees) find what to write
// before they take the database's write lock, which they then hold only
// while they write, unless another connection wrote meanwhile; so a save
// made while they run waits for their writes alone.
//
// With a memo (see LoadMemo), a run whose files all hold what they held
// when last loaded takes no lock and writes nothing (unchanged); otherwise
// only the files that changed are loaded, and the memo learns what was read
// once the run has committed.
RefreshRun runRefreshLoads(DosLoader &component, const RefreshLoads &loads, LoadMemo *memo);

// The periodic loads (no employees), by a component that raises no events.
RefreshRun runPeriodicLoads(const QString &dbPath, const QString &dosDir, const QDate &today, bool withDetails,
                            LoadMemo *memo = nullptr);

// A step that completes what an operation of any station left half done
// (its program killed, the machine off) in the DOS files the refresh reads,
// run by every refresh before it reads them, on the refresh's own thread
// and connection, after the writes of saves cut short are taken back. It
// says itself what it could not do. The application adds the steps (the completion of
// pending postings, whose mark in "Job.log" a load would read).
void addRefreshRecovery(const std::function<void(db::Database &, const RefreshLoads &)> &step);

} // namespace dk::dosimport
