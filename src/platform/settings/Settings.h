#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QSettings;

namespace dk {

// The suite's settings, kept in an INI file. Keys are the key paths
// below "Software\Halvorsten\Tamberlund" written with "/" ("Company",
// "Dravick/Mode", "Dravick/Screen/Width"). Every value is text. The file
// can hold the mail password, so whenever the program writes it, it is
// readable and writable by its owner only (0600).
class Settings {
public:
    explicit Settings(const QString &iniPath);
    ~Settings();

    // The file the program uses: $DRAVICK_SETTINGS when set, otherwise
    // Halvorsten/Tamberlund.ini in the user's configuration folder.
    static QString defaultPath();

    // Reads a value; a missing value is written back with the default.
    QString get(const QString &key, const QString &defaultValue);
    // Reads a value without writing anything back; empty when missing.
    QString peek(const QString &key) const;
    bool contains(const QString &key) const;
    // Writes a value, or several as one write, into the file: true once the
    // file holds them. False when the file cannot be written (no permission,
    // a full disk, a file-size limit, a folder of the name): every value is
    // then as it was, in the file and as read here, and writeProblem() says
    // why.
    bool put(const QString &key, const QString &value);
    bool putAll(const QList<std::pair<QString, QString>> &values);
    // Removes a value from the file, as put writes one.
    bool remove(const QString &key);
    void sync();
    // Whether the last read or write of the file worked (false for a file
    // that cannot be written: a folder of the name, no permission).
    bool ok() const;
    // Words that name the file and why its last write failed ("" when it
    // worked): "The settings file /home/ann/.config/Halvorsten/Tamberlund.ini
    // cannot be written: ...".
    QString writeProblem() const { return m_writeProblem; }
    QString fileName() const;

    // Why the file cannot be taken for this program's settings: "" when it
    // was read (or is not there yet), otherwise the reason ("it cannot be
    // read (Permission denied)", "it is not a settings file").
    QString readProblem() const;
    // Moves a file that could not be read aside, beside it as
    // "<name>.unreadable" (or "<name>.unreadable-2", ...), and starts the
    // settings afresh. Returns where the file was kept, or "" with the
    // reason in *why when it could not be moved (nothing changed).
    QString setAside(QString *why);

    // Flags are written "-1" / "0"; any non-zero number reads True.
    static QString flagText(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }
    static bool readFlag(const QString &text);

private:
    // Writes pending changes with the file owner-only; `create` makes a
    // missing file (owner-only) first. False when the file was not written.
    bool writeOut(bool create);
    // Writes the values (a missing one removed); on a failure puts back
    // what was read before and says why.
    bool write(const QList<std::pair<QString, std::optional<QString>>> &values);
    // Why the file could not be written, in words that name it.
    QString whyNotWritten(int errorAfterWrite) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_writeProblem;
};

} // namespace dk
