#pragma once

#include "platform/db/DbError.h"

#include <QString>

namespace dk {

// The room a repair or compaction needs in the file's folder, and the words
// that say it is not there, in one place: counted before the run builds
// anything, and told the same way when a step finds the disk full after all
// (the lock file, the work folder, the backup, the build, the write into the
// file).

// Counts what the run needs beside the file: its work copy and the engine's
// log for writing the result into the file (each about the file's size),
// and a backup (the file and its logs) when it may take one; throws the room
// refusal when the folder has less room free than that.
void countRoom(const QString &file, bool backup);
// The refusal of a step that found no room: from the system's error number
// (ENOSPC, EDQUOT) or the engine's words for a full disk.
db::DbError noRoom(const QString &file, int error);
db::DbError noRoom(const QString &file, const db::DbError &engine);
// Whether an error is one of the disk being full.
bool isNoRoom(int error);

} // namespace dk
