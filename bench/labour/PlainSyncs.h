#pragma once

#include <QString>
#include <QStringList>

namespace dk::bench {

// What the order of a booking's two stores needs of the disk, done plainly
// with the system's own calls: a journal beside the database of as many
// notes as the booking writes DOS records in steps, each written and synced
// (the first with the journal's first line, the journal then named and its
// folder synced), and each DOS file the booking wrote synced once; before
// that, each of them whose header counts the records the booking added
// (counted, of records of recordLength bytes) has its records synced and
// its header written again after them, as the order needs. The commit's
// sync of the log is the engine's (synchronous=FULL). The journal goes at
// the end, as a committed save's does. Throws std::runtime_error when a
// call fails.
void syncAsTheOrderNeeds(const QString &dataFolder, int notes, const QStringList &dosFiles, const QStringList &counted = {},
                         int recordLength = 0);

} // namespace dk::bench
