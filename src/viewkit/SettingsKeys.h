#pragma once

#include "platform/Outcome.h"

#include <QList>
#include <QString>

#include <utility>

namespace dk::viewkit {

// Names of the stored values. The suite's values sit at the top of the
// settings file; the program's own below "Dravick", with the window values
// below "Dravick/Screen" and the parameters below "Dravick/Parameters".
namespace keys {
inline const QString Company = QStringLiteral("Company");
inline const QString OldMainDir = QStringLiteral("OldMainDir");
inline const QString NewDataDir = QStringLiteral("NewDataDir");
inline const QString Mode = QStringLiteral("Dravick/Mode");
inline const QString ErrPath = QStringLiteral("Dravick/ErrPath");
inline const QString WindowState = QStringLiteral("Dravick/Screen/WindowState");
inline const QString Centered = QStringLiteral("Dravick/Screen/Centered");
inline const QString Left = QStringLiteral("Dravick/Screen/Left");
inline const QString Top = QStringLiteral("Dravick/Screen/Top");
inline const QString Width = QStringLiteral("Dravick/Screen/Width");
inline const QString Height = QStringLiteral("Dravick/Screen/Height");
inline const QString RefreshInterval = QStringLiteral("Dravick/Screen/RefreshInterval");
inline const QString SaveSettings = QStringLiteral("Dravick/Screen/SaveSettings");
inline const QString AlwaysMaximize = QStringLiteral("Dravick/Screen/AlwaysMaximize");
inline const QString MatlMarkup = QStringLiteral("Dravick/Parameters/MatlMarkup");
inline const QString EmplID = QStringLiteral("Dravick/Parameters/EmplID");
inline const QString Job = QStringLiteral("Dravick/Parameters/Job");
} // namespace keys

// A stored value that does not convert throws dk::Error with the number and
// text of the error; the reader of a group of settings catches it once.

// A number to the nearest 16-bit integer, halves to the even one; throws
// Error (6, "Overflow") outside the 16-bit range.
int toInteger16(double value);
// "True", "False" or any number (non-zero is True); anything else throws
// Error (13, "Type mismatch").
bool toFlag(const QString &text);
// A decimal number with "." as the point; throws Error (13, "Type mismatch").
float toSingle(const QString &text);

// How numbers and flags are written: decimal text, "." as the point, flags "-1" / "0".
QString numberText(int value);
QString numberText(float value);
QString flagText(bool on);

// Reads a value; when it is missing or empty, writes the default back and returns it.
QString readSetting(const QString &key, const QString &defaultValue);
// Reads a value that has no default: "" when missing or empty.
QString readSetting(const QString &key);
// Writes a value into the settings file: done once the file holds it, or
// failed in words that name the file and the cause, the value then as it
// was (in the file and as read). What the user chose is told when it was
// not kept; what the program keeps of its own accord may go untold.
[[nodiscard]] Outcome writeSetting(const QString &key, const QString &value);
// Several values as one write: all of them kept, or none.
[[nodiscard]] Outcome writeSettings(const QList<std::pair<QString, QString>> &values);

} // namespace dk::viewkit
