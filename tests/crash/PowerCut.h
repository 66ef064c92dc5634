#pragma once

// The power cut: a scenario's run traced (every call that changes a file
// or a folder, with its bytes), then replayed to the states the disk can be
// left in when the power goes after any of its calls. A write the system
// holds in its cache reaches the disk only when the file is synced, and a
// name made, removed or renamed only when its folder is: until then, the
// disk may hold any of it or none. Each state is made a shop folder of its
// own, a station started on it (what the next start makes good), and the
// operation's rule checked.

#include "CrashHarness.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace dk::test::crash {

// What the disk holds of a shop folder: each file of its data and DOS
// folders, by its path within the shop folder ("data/hvdata.mdb"), and its
// bytes.
using DiskFiles = QMap<QString, QByteArray>;

// The times of last write the disk holds of the files a run set them on
// (a mark of the program's), by path as in DiskFiles, in nanoseconds. Any
// other file's is the time it was last written, whatever that is.
using DiskTimes = QMap<QString, qint64>;

// One state a cut can leave, and how it came about.
struct CutState {
    QString how;
    DiskFiles files;
    DiskTimes times;
};

// The states a cut after any call of the run, from the one that wrote
// "armed" on, can leave, each once:
//  - only what was synced: each file as it was synced last, each folder's
//    names as they were synced last;
//  - every write kept but no name change: each file as last written, under
//    the names its folder last synced;
//  - every name change kept, only what was synced of the files' bytes;
//  - one file's last write since its sync alone kept, what came before it
//    lost, everything else as synced.
// before: the shop's files when the run began (all on the disk then); what
// the run did before it armed (its set-up) is taken to be on the disk too.
// Each state goes to take as it is found; the shop as the operation found
// it and as it left it, whole, go to *found and *left (take may be empty
// when only they are wanted). Throws
// std::runtime_error on a call the replay cannot follow.
void statesACutCanLeave(const DiskFiles &before, const QString &shop, const QList<struct TracedCall> &calls,
                        const std::function<void(const CutState &)> &take, DiskFiles *found = nullptr, DiskFiles *left = nullptr);

// The scenario (with args) run traced on the shop folder given, then each
// state a cut after any of its calls can leave handed to take as the cut
// leaves it, before any station starts on it (what the DOS version may be
// the first to read); the shop as the run left it goes to *left.
void statesOfARun(const QString &shop, const QString &scenario, const QStringList &args,
                  const std::function<void(const CutState &)> &take, DiskFiles *left = nullptr);

// The files of a shop folder's data and DOS folders as they are now.
DiskFiles shopFiles(const QString &shop);

// A shop folder parent/name holding the files of a state (those of times
// with those times of last write), with settings of its own that point at
// it. Ends in "/".
QString shopHolding(const DiskFiles &files, const QString &parent, const QString &name, Mode mode, const DiskTimes &times = {});

// The shop folders the states are weighed against: the shop as the
// operation found it and as it left it, each started as the states are.
struct WholeRuns {
    QString notRun;
    QString run;
};

// A rule checked on a shop folder after the start, given what the start
// said (its output) and the whole runs: problems, or none.
using CutRule = std::function<QStringList(const QString &folder, const QString &told, const WholeRuns &whole)>;

// The scenario (with args) run traced on the shop folder given, in mode,
// then every state a cut can leave, each started (each step of after run
// to its end) and the rule checked on it. Every problem found, each headed
// by the state; the count of states tried goes to *tried.
QStringList powerCutRounds(const QString &shop, const QString &scenario, const QStringList &args, Mode mode,
                           const QStringList &after, const CutRule &rule, int *tried = nullptr);

} // namespace dk::test::crash
