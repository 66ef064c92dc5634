#pragma once

#include "RepairFiles.h"

#include <QString>

namespace dk {

// The backup of a run: the file as the run found it, logs and all, beside
// it. Until the run knows it keeps it, it goes by the name of a backup that
// stands in for the file only until the result is in place (start-up lets
// it go once the file reads whole); one the run keeps takes the backup's
// name before the result is written, and start-up keeps it while it holds
// other bytes than the file. One backup per state of the file: a kept
// backup of this station's that already holds these very bytes (an earlier
// attempt on the same damaged file) serves again.
class RunBackup {
public:
    RunBackup(const QString &file, const repair_files::RunFiles &run) : m_file(file), m_run(run) {}

    bool taken() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // Takes the backup, or finds an earlier one of the same bytes (throws
    // DbError when it cannot be written).
    void take();
    // Kept or let go once the result is in place, by its name (throws
    // DbError when it cannot be renamed).
    void decide(bool keep);
    void remove();
    // After a failure: a backup this run made of a file nothing has changed
    // holds the file as it still is, and goes; any other is kept, under the
    // backup's name, and put back when the file was lost. The backup kept,
    // or "".
    QString keepAfterFailure(bool fileChanged, bool fileReplaced);

private:
    QString m_file;
    repair_files::RunFiles m_run;
    QString m_path;
    bool m_made = false;
};

} // namespace dk
