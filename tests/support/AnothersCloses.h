#pragma once

#include "FileLimits.h"

#include <QString>

#include <string>

namespace dk::test {

// What another part of the process (a library, a dialog of the toolkit's
// reading the files it lists) does with a file, times times over: opens it,
// reads a byte and closes it, by turns through a descriptor (open, close)
// and a stream (fopen, fclose). "" when every step went; else what failed
// first, and at which turn.
QString openAndCloseAsAnother(const QString &file, int times);

// A long session's worth of another's opens and closes (a library that
// reads the data folder over and over, the print dialog's file browser
// shown there day long) of a database file the engine holds and the files
// it keeps beside it: 3,000 of the log's index, 1,000 of the log and 1,000
// of the file, made when the object is, under the soft limit of open files
// a desktop session gives (1,024), which stays for the object's life. Each
// close held back for the engine is counted, not failed: none is the
// program's own.
class AnothersLongSession {
public:
    static constexpr int kCloses = 5000;
    explicit AnothersLongSession(const QString &file);

    std::string skipped; // why it was not made (no room under the hard limit), or ""
    std::string failed;  // what failed first, or ""
    int told = 0;        // how many closes held back were told

private:
    SoftFileLimit m_limit;
};

} // namespace dk::test
