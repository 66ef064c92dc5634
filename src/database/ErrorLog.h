#pragma once

#include <QDateTime>
#include <QString>

namespace dk {

// The log rolls over at this size: the full file becomes the older file
// (replacing the one before it) and a new log starts.
constexpr qint64 kErrorLogRollOverBytes = 1024 * 1024;

// Appends one line to the error log: "mm-dd-yy hh:nn:ss", "-  ", the number
// with at least six digits, "-", the description and " (source)" when there
// is a source, ended by CR LF, in Windows-1252. overwrite empties the file
// first. A line that would take the log past kErrorLogRollOverBytes first
// rolls it over (see olderErrorLog).
// The log's folder may be shared: the log is opened only as a regular file
// standing under its name (made new when missing, writable by every
// station's user less the umask), never through a link, never waiting on a
// FIFO. Only a log of its own (a regular file under one name that begins
// with a line of this format, or is empty) rolls over, and only onto an
// older file that is absent or a log of its own. A log that cannot be
// written never raises: the program says so, with the line, on its
// standard error stream and goes on.
// An empty path is a log that has no place yet (start-up has not yet found
// the data folder): the line waits for writeHeldErrorLines, and a line still
// waiting when the program ends goes to the standard error stream.
void writeErrorLog(const QString &path, qint32 number, const QString &description, const QString &source, bool overwrite = false);

// Appends the lines written while the log had no place to the log at path.
void writeHeldErrorLines(const QString &path);

// The line writeErrorLog writes, without its CR LF: one line, whatever the
// texts hold (line breaks, tabs and other control characters shown as
// \n, \r, \t, \xNN).
QString errorLogLine(const QDateTime &when, qint32 number, const QString &description, const QString &source);

// The one older file kept beside the log: "dkerror.txt" -> "dkerror.old.txt".
QString olderErrorLog(const QString &path);

// True when the log can be written where it is: its folder takes new files
// (the log is made and rolls over there) and the log, when there is one, is
// a regular file under its name that can be opened for appending. Nothing
// is written to find out.
bool canWriteErrorLog(const QString &path);

} // namespace dk
