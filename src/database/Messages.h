#pragma once

#include <QString>

namespace dk {

// Titles of the message boxes: the suite module's and the program's own.
inline QString suiteTitle() { return QStringLiteral("Halvorsten Tamberlund"); }
inline QString programTitle() { return QStringLiteral("Halvorsten Tamberlund - Dravick"); }

// The support telephone number (setting "Dravick/SupportPhone").
QString supportPhone();
// "Please Call Halvorsten Technical Support", a line break, "at " + number + " for further assistance."
QString supportSentence();
// The same on one line: "Please Call Halvorsten Technical Support at " + number + " for further assistance."
QString oneLineSupportSentence();
// The text, a blank line, then the support sentence.
QString withSupport(const QString &text);

// "The database file <path> cannot be written: <why>.", the system's reason
// (the file, or its folder where the engine makes its journal); "" when the
// file may be written.
QString notWritableText(const QString &dbPath);
// The same words for a file that a copy is to replace, which is refused also
// when its rights let no user write it (no write permission bit is set), even
// to a user the system lets write any file (root).
QString notReplaceableText(const QString &dbPath);

} // namespace dk
