#pragma once

#include "RepairFiles.h"

#include <QString>

namespace dk {

// The backup of a run: the file as the run found it, logs and all, beside
// it. It is taken only when the run has something to keep it for (a
// finding, a log to fold into the file, a journal to roll back), before
// anything changes the file: written in the run's work folder, then given a
// backup's name beside the file, the folder written to the disk before the
// run goes on. One backup per state of the file: a kept backup of this
// station's that already holds these very bytes (an earlier attempt on the
// same damaged file) serves again.
class RunBackup {
public:
    RunBackup(const QString &file, const repair_files::RunFiles &run) : m_file(file), m_run(run) {}

    bool taken() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // Takes the backup, or finds an earlier one of the same bytes (throws
    // DbError, in words that say why, when it cannot be made: no room, a
    // name in the way, a disk that could not be written).
    void take();
    void remove();
    // After a failure: whether the file or its logs no longer hold the
    // bytes the backup holds (false when none was taken). A backup this
    // run made of a file that nothing changed goes; one of a changed file
    // is kept, and put back in the place of a file the engine could not
    // open whose place the result had taken. The backup kept, or "".
    QString keepAfterFailure(bool fileReplaced, bool *fileChanged);

private:
    QString m_file;
    repair_files::RunFiles m_run;
    QString m_path;
    bool m_made = false;
};

} // namespace dk
