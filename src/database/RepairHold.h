#pragma once

#include "RepairFiles.h"
#include "RepairOutcome.h"

#include "platform/db/WriteHold.h"
#include "platform/files/HeldFolder.h"

#include <QString>

#include <memory>

namespace dk {

// A database file held for a repair or compaction from before the run reads
// it until its result is in place: every other station of the program is
// held out by the lock that names the file itself (whatever path or link
// the station opened), and every other writer, of any program, by the
// engine's own write lock, waited for as a station waits. Readers go on.
// While the file is held, the run reads its bytes outside the engine only
// through the engine's own descriptor of it (files::FileBytes,
// files::FileMap), so that no read lets go of the engine's lock. Each step that cannot be taken is refused in words that say
// why, and the hold lets go of everything it took, its lock file and the
// run's work folder too.
class RepairHold {
public:
    // The file (at the end of the links of the path the user gave, which the
    // refusal of a file in use names).
    RepairHold(const QString &path, const QString &file);
    ~RepairHold();
    RepairHold(const RepairHold &) = delete;
    RepairHold &operator=(const RepairHold &) = delete;

    // Holds the other stations out (throws DbError when the file is in use,
    // or when its folder takes no lock file: out says which).
    void holdStations(RepairOutcome &out);
    // Makes the run's work folder beside the file, with its work copy in it,
    // empty, and holds it (throws DbError, saying why, when the folder takes
    // none).
    const repair_files::RunFiles &makeRunFiles(RepairOutcome &out);
    const repair_files::RunFiles &run() const { return m_run; }
    // Before each step of the run: throws DbError, in words that say what
    // stands there, when the work folder's name no longer stands for the
    // folder the run made (it was renamed away, something put in its
    // place). The run works through the folder it holds whatever stands
    // there; this stops it, and what stands there is left as it is.
    void checkRunFiles() const;
    // Holds every other writer out; a rollback journal left hot beside the
    // file is rolled back here. False when the engine cannot open the file
    // at all: no one can use it, and the result takes its place as a new
    // file. Throws DbError when another writer holds it past the wait, and
    // in words that name it when what stands under the file's name or a
    // name the engine keeps beside it is no regular file.
    bool holdWriters(RepairOutcome &out);
    // Writes the work copy into the file as one transaction (holdWriters
    // was true); throws DbError in words that say why when it cannot (no
    // room for the engine's log, another program reading the file), the
    // file as it was.
    void writeResult(RepairOutcome &out);
    // Lets go of the file itself (the engine's lock). The other stations
    // stay held out.
    void letGoOfFile();
    // Lets go of everything: the file, then the run's work folder and the
    // other stations.
    void release();

private:
    // Throws DbError naming what stands under the file's name or a name the
    // engine keeps beside it, when that is no regular file.
    void refuseNamesTaken() const;

    QString m_path, m_file;
    repair_files::RunFiles m_run;
    files::HeldFolder m_work;
    repair_files::StationsOut m_stations;
    db::WriteHold m_writers;
};

} // namespace dk
