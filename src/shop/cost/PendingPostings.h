#pragma once

#include "shop/cost/PostingRows.h"

#include "dos/files/DosContext.h"
#include "platform/db/DurableCommits.h"
#include "platform/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace dk::db { class Database; }

namespace dk::cost {

// A posting writes two files that cannot commit as one: the posted-jobs
// file (rollback journal, read by invoicing) and the main database
// (write-ahead log). It goes in three steps, each committed on its own,
// all of them while the posting holds the main database's write lock:
//  1. its rows are set aside in the posted-jobs file, in PENDING_ROWS under
//     the posting's row in PENDING_JOBS, where invoicing does not look;
//  2. the job is closed: JOBLOG.STATUS 1 and, in compatible mode, the
//     status of its record in "Job.log", written just before the main
//     database commits;
//  3. the rows take the place of the job's earlier rows in POSTED and the
//     pending row goes.
// A posting cut short after step 1 (the program killed, the machine off)
// is completed by the next start-up or posting of any station, so that a
// job is wholly posted or wholly as it was, and a posting again leaves the
// earlier rows or the new ones, never a mixture or none.
// A posting that fails before its job is closed takes its rows back; when
// it cannot, the user is told at once that it stays pending and is
// completed so. Either way, the rows a completion publishes are the rows
// the job holds when it is closed: a job still open then is priced again
// in the transaction that closes it, so a booking made since the posting
// was set aside is in them. For the length of a posting, each commit on
// the main database reaches the disk before the posting's next step begins
// (db::DurableCommits).

// Step 1, in a transaction of its own on the posted-jobs file: the rows
// (values in postedColumns() order) set aside as the job's pending
// posting, with what it asks for, in place of any posting of the job
// pending before; jobWasOpen: the job was open when the rows were priced,
// so that it is this posting that closes it. The posting's number goes to
// *posting. Refused, with nothing set aside, when the file kept fewer rows
// than it was given. Throws db::DbError.
Outcome setPostingAside(db::Database &posted, const PostingIntent &intent, bool jobWasOpen, const QList<QVariantList> &rows,
                        qint64 *posting);
// The rows set aside under the posting.
qint64 rowsSetAside(db::Database &posted, qint64 posting);
// Undoes step 1, for a posting that failed at step 2. Throws db::DbError.
void dropPendingPosting(db::Database &posted, qint64 posting);
// Step 3, in a transaction of its own. False when the posting is no longer
// pending: another station completed it, or a later posting of the job
// took its place.
bool publishPosting(db::Database &posted, qint64 posting);

// Completes every pending posting, each under the main database's write
// lock (so a posting still running on another station has either ended or
// reached its step 3): the job is closed as in step 2, then its rows are
// published. The rows set aside stand when the posting found the job open
// and the job is closed now (its close committed, so they are the rows it
// held then); otherwise (the job still open, or posted again after an
// earlier posting) the job is priced again as the posting asked, in the
// transaction that closes it, and those rows are set aside in their place
// first. Rows that cannot be stored whole then take the posting back: the
// job stays as it is and the text says why. A posting whose job has left
// the job register is dropped. In compatible mode a "Job.log" that cannot
// be marked leaves an open job's posting pending (nothing of it shows) for
// a later try; a job already closed is published all the same. Returns
// what could not be completed, one text a posting; a database failure ends
// the run with its text.
QStringList completePendingPostings(db::Database &main, db::Database &posted, const dos::Context &dos);
// The same with the posted-jobs file at its path: nothing to do when it is
// not there or empty, or has no pending table. Pending tables of an earlier
// layout are brought up to date first.
QStringList completePendingPostings(db::Database &main, const QString &postedDbPath, const dos::Context &dos);

} // namespace dk::cost
