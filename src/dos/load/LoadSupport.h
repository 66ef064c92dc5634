#pragma once

#include "dos/files/FieldTable.h"
#include "dos/files/UndoJournal.h"
#include "platform/Outcome.h"
#include "platform/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace dk::dosimport {

// The file at folder + name as the DOS folder holds it, its name matched
// without regard to case; "" when there is no such normal file (a hidden one
// counts as absent).
QString findDosFile(const QString &folder, const QString &name);
// The same for a full path (folder and name split at the last "/").
QString findDosFile(const QString &path);

// The names of one folder, listed once, for many look-ups without regard to case.
class FolderIndex {
public:
    explicit FolderIndex(const QString &folder);
    // The full path of the normal file of that name; "" when there is none.
    QString find(const QString &name) const;

private:
    QString m_folder;
    QHash<QString, QString> m_names; // lower-cased -> as stored
};

// The columns quoted, each followed by suffix, joined by ", ".
QString sqlList(const QStringList &columns, const QString &suffix);

// A field's text with its blanks (only blanks) removed at both ends.
QString trimBlanks(const QString &text);
QString field(const QByteArray &record, int offset, int width);
QString field(const QByteArray &record, const dos::Field &f);
QString trimmedField(const QByteArray &record, int offset, int width);
// The number as a whole number zero-padded to digits ("00001234").
QString zeroPaddedNumber(double value, int digits);

// A date written "mm/dd/yy" (or with a four-digit year); nullopt when the
// text is no valid date. A two-digit year is read as dos::fullYear does.
std::optional<QDate> dosDate(const QString &text);

// Writes what the journals of DOS writes that stay hold back into the error
// log, a line a journal; source: the step that looked (a refresh, an import).
void logHeldBack(const dos::HeldBack &held, const QString &source);

// Reads the break codes again on the shared connection after a load has
// committed; when there is none, the codes loaded before stay in use.
void reloadBreakCodes();

// The loaders' texts joined into one: each later text goes behind a line
// break when the piece before it was not empty, so that once one loader has
// failed every later one adds at least a line break.
class JoinedTexts {
public:
    void add(const QString &text);
    void add(const Outcome &outcome) { add(outcome.message()); }
    QString text() const { return m_text; }
    bool empty() const { return m_text.isEmpty(); }

private:
    QString m_text;
    QString m_previous;
};

// The line break of the program's messages.
inline QString lineBreak() { return QStringLiteral("\n"); }

} // namespace dk::dosimport
