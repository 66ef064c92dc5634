#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace dk {

// A duration as whole hours zero-padded to width, ":" and two-digit minutes
// (text::hoursText of its minutes). unit: 0 hours, 1 minutes, 2 days (any
// other unit gives zero). The total minutes are rounded first, so 59.5
// minutes or more carry into the hour; a negative duration keeps its sign
// ("-01:15").
QString FormatHours(double value, int width, int unit = 0);

// Ends the program at once. Tests replace the handler.
void programEnd();
void setProgramEndHandler(std::function<void()> handler);

QString Quote(const QString &text);
// Trims, cuts before the first NUL, trims again.
QString TrimNull(const QString &text);
void SleepSeconds(double seconds);
// The system information program, or "" when there is none.
QString GetMsInfoPath();
// Resource data of the resource bundle ("DKRes"): empty when it is not loaded
// or holds no such resource.
QByteArray GetResourceData(int number, const QString &type);
bool loadResourceBundle(const QString &appDir);
void unloadResourceBundle();

} // namespace dk
