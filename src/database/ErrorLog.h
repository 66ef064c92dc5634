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
// rolls it over (see olderErrorLog). A log that cannot be written never
// raises: the failure is dropped.
// An empty path is a log that has no place yet (start-up has not yet found
// the data folder): the line waits for writeHeldErrorLines, and a line still
// waiting when the program ends goes to the standard error stream.
void writeErrorLog(const QString &path, qint32 number, const QString &description, const QString &source, bool overwrite = false);

// Appends the lines written while the log had no place to the log at path.
void writeHeldErrorLines(const QString &path);

// The line writeErrorLog writes, without its CR LF.
QString errorLogLine(const QDateTime &when, qint32 number, const QString &description, const QString &source);

// The one older file kept beside the log: "dkerror.txt" -> "dkerror.old.txt".
QString olderErrorLog(const QString &path);

// True when the log can be written where it is: its folder takes new files
// (the log is made and rolls over there) and the log, when there is one,
// can be opened for appending. Nothing is written to find out.
bool canWriteErrorLog(const QString &path);

} // namespace dk
