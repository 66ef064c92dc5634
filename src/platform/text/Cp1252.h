#pragma once

#include <QByteArray>
#include <QString>

namespace dk::text {

// Windows-1252, the code page of the DOS files and of the error log.
// Characters it cannot hold become '?'.
QByteArray toCp1252(const QString &s);
QString fromCp1252(const QByteArray &b);
QString fromCp1252(const char *data, int size);
// True when every character of s has a Windows-1252 byte.
bool fitsCp1252(const QString &s);
// A text field of a fixed-width record, as the DOS files fill them: trimmed,
// cut before its first NUL, trimmed again.
QString trimmedToNul(const QString &text);

} // namespace dk::text
