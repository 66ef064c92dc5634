#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace dk {

// A private report database in the data folder: prefix ("~~"), a part that
// names this station and process and a number, ".mdb". The name is taken by
// creating the file exclusively, so two processes never share one. Sets
// *path to the new, empty, closed file; a failure leaves it "" and is
// returned for the caller to show, its "Error N: description" cut to the 128
// characters the box shows.
Outcome createTempDatabase(const QString &prefix, QString *path);

// How the names of the report databases (TempReportDatabase) in the data
// folder begin, and so the names of the engine's files beside them: "~~".
QString reportDatabasePrefix();

// Links a table of another database (connect text ";DATABASE=" + path) into
// the open database under the link name. Never fails and never reports: a
// link that cannot be made shows only when it is read.
void attachTable(db::Database &db, const QString &linkName, const QString &connect, const QString &sourceTable);

// Deletes one temporary report database (with its journal files), ignoring errors.
void deleteTempDatabase(const QString &path);

// At program end: deletes the temporary report databases this process made,
// and, when no station of the shop's file runs (its stations' lock can be
// taken: the caller has let go of the file), those of this station left by
// processes that ended without deleting theirs. Files of other stations are
// left alone.
void deleteTempDatabasesAtExit(const QString &dataDir);

// The files this process made and has not deleted yet.
QStringList ownTempDatabases();

// Owns one temporary report database for the life of a view.
class TempReportDatabase {
public:
    TempReportDatabase() = default;
    ~TempReportDatabase() { release(); }
    TempReportDatabase(const TempReportDatabase &) = delete;
    TempReportDatabase &operator=(const TempReportDatabase &) = delete;

    // Makes the file on first use; the failure when it cannot be made.
    Outcome ensure();
    QString path() const { return m_path; }
    bool exists() const { return !m_path.isEmpty(); }
    // Opens a connection on the file (links and stored queries restored).
    std::unique_ptr<db::Database> open() const;
    void release();

private:
    QString m_path;
};

} // namespace dk
