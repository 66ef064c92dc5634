#pragma once

#include "database/JobNumbers.h"
#include "dos/files/DosContext.h"
#include "platform/Outcome.h"
#include "shop/DateRange.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace dk::db { class Database; }

namespace dk::cost {

// "PostedJobs.mdb" in the data folder: the priced cost lines of posted jobs,
// table POSTED, read by invoicing outside the program, and the postings
// under way (PendingPostings.h). Its journal is the rollback journal, which
// works on a shared folder of any kind.
QString postedDbPath(const QString &dataDir);

// The path of the file in the data folder dataDir in *path, made empty when
// there is none (or when an empty file stands there, which a making cut
// short leaves); failed, and *path left as it was, when it cannot be made.
Outcome getPostedDb(const QString &dataDir, QString *path);

// Creates POSTED when the file attached under `alias` has none, or upgrades
// an older layout (the four hour columns added; PARTNO dropped and the key
// on JOB and DEPT_STOCK made again); and makes the tables of the postings
// under way when they are not there. Safe to run from several stations at
// once: creation is CREATE ... IF NOT EXISTS and the upgrade steps skip
// what is there. Throws db::DbError when the table cannot be made.
void preparePostedTable(db::Database &db, const QString &alias);

// One posting, on the main database's connection: the job's labour per department and material per stock item
// over the range, priced by the cost rule, in place of whatever was posted
// for the job before, and the job closed in JOBLOG (and, in compatible mode,
// in "Job.log"), in the three steps of PendingPostings.h, after the
// postings left pending before are completed.
struct PostingRequest {
    std::optional<JobNumber> job; // as the job-number rule made it; none: no job chosen
    shop::DateRange range;
    QString postedDbPath;
    QDate today;
    dos::Context dos; // the DOS folder and mode: in compatible mode "Job.log" is marked too
    QString errorLog; // the error log, which takes what stood in the way of the postings completed first
};

enum class PostingResult { Posted, Declined };

// Done with `result` Posted, or Declined when the job was posted before and
// confirmRepost said no. Refused: an empty or unknown job, rows that the
// table would not take whole (the message names them); nothing changed.
// Failed: a database error, or in compatible mode a "Job.log" that cannot
// be read or written or lacks the job; nothing changed. When the rows set
// aside for the posting cannot be taken back after such a failure, the
// message says so after the failure's own words: the posting is completed
// at the next posting or start-up, with the rows the job holds then.
// Failed also when the job was closed but its rows could not be published:
// the message says that they take their place at the next posting or
// start-up.
Outcome postJobLines(db::Database &main, const PostingRequest &request, const std::function<bool()> &confirmRepost,
                     PostingResult *result = nullptr);

} // namespace dk::cost
