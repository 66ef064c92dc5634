#pragma once

// The marks the program's writes leave on a DOS file's time of last write,
// by which a later look knows whether another program wrote the file after
// them: a mark is a time the file's system keeps as it is (of its grain),
// after the time the file held, and before any time a write from then on can
// stamp (each stamps its own, at least the system's coarse clock then).

#include "dos/files/DosFile.h"

#include <QtGlobal>

namespace dk::dos {

// The step of the times the file's system keeps, read off the times the
// file holds: a microsecond at the least (what the shares keep), more where
// both its times end in more zeros; a file system of whole seconds is taken
// to keep two (FAT), of which a time of whole seconds is a multiple too.
qint64 timeGrain(const FileStamp &stamp);

// A mark for the next write of a file whose times are stamp. It waits, at
// most two steps of the grain, until there is such a time.
qint64 markFor(const FileStamp &stamp);

// Waits until a write gives the file a time other than the one its stamp
// holds. A file's times move by the step of the clock the system stamps
// them by (its coarse clock, a few milliseconds; two seconds on some file
// systems): a write within the step of the one before would leave the stamp
// as noted, and a later look would take it for no write at all.
void waitUntilAWriteShows(const FileStamp &stamp);

} // namespace dk::dos
