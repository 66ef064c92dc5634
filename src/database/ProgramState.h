#pragma once

#include "platform/db/Database.h"

#include "platform/Outcome.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace dk {

// The program-wide state every subsystem reads: the one shared database
// object, the folders, the run mode and the five standard break codes.
// Start-up fills it; tests fill their own.
struct ProgramState {
    std::unique_ptr<db::Database> db; // the shared connection, opened by start-up
    QString dbPath;      // the database file
    QString dataDir;     // database, report templates, temporary and backup files; ends in "/"
    QString dosDir;      // the DOS version's data files; ends in "/"
    QString appDir;      // the program folder (help, resources, toolbar layouts); ends in "/"
    QString errorFolder;     // folder of the error log
    bool errorFolderSet = false; // the folder is the user's setting (else the data folder)
    QString errorLog;      // errorFolder + "dkerror.txt"
    QString company;
    int mode = 0;        // 1 = compatible mode (DOS files kept in step), 0 = stand-alone
    // The default stock markup, percent (setting Dravick/Parameters/MatlMarkup):
    // read at start, changed by the System Settings dialog and by the stock
    // markup dialog's Update All.
    float materialMarkup = 0.0f;
    // Positions 1 to 5: lunch, break, start shift, end shift, shift information.
    // Position 0 is unused.
    std::array<QString, 6> breakCodes;

    bool compatible() const { return mode == 1; }
    // The fifth break code written as a job number ("00099999" by default).
    QString breakJob() const;
};

ProgramState &state();

// The shared connection, for a view or action to hand down to the stores
// it calls. Throws db::DbError (3024) when start-up has not opened it.
db::Database &sharedDatabase();
// Runs work on the shared connection: a connection that is not there, or a
// db::DbError the work throws, is a failed outcome.
Outcome withSharedDatabase(const std::function<Outcome(db::Database &)> &work);

} // namespace dk
