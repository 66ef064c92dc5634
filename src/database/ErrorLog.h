#pragma once

#include <QDateTime>
#include <QString>

namespace dk {

// Appends one line to the error log: "mm-dd-yy hh:nn:ss", "-  ", the number
// with at least six digits, "-", the description and " (source)" when there
// is a source, ended by CR LF, in Windows-1252. overwrite empties the file
// first. A log that cannot be written never raises: the failure is dropped.
void WriteErrorLog(const QString &path, qint32 number, const QString &description, const QString &source, bool overwrite = false);

// The line WriteErrorLog writes, without its CR LF.
QString errorLogLine(const QDateTime &when, qint32 number, const QString &description, const QString &source);

} // namespace dk
