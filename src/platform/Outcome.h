#pragma once

#include <QString>
#include <stdexcept>

namespace dk {

// The one error base of the program: a number and a description, shown as
// "Error N: description". The database, report and DOS file errors derive
// from it, so a caller that only reports a failure catches this one type.
class Error : public std::runtime_error {
public:
    Error(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }
    // "Error " + number + ": " + description
    QString text() const;

private:
    int m_number;
    QString m_description;
};

// What an operation that can be refused or can fail gives back:
// - done;
// - refused: the input or the state does not allow it; message() is the
//   text for the user, shown as it is;
// - failed: something went wrong underneath; errorNumber() and
//   errorDescription() carry the error. A failure an operation describes
//   in its own words has no number (0).
// Callers branch on kind(), never on the text; the text is formed where it
// is shown.
class Outcome {
public:
    enum class Kind { Done, Refused, Failed };

    Outcome() = default; // done
    static Outcome done() { return {}; }
    static Outcome refused(const QString &message);
    static Outcome failed(const Error &error);
    static Outcome failed(int number, const QString &description);
    // A failure in the operation's own words, without an error number.
    static Outcome failed(const QString &description);
    // The record a save or delete was to write from, as its entry read it
    // or its view showed it, was changed or removed (removed) by another
    // station since: nothing was written. Refused with the message;
    // isStale() lets the view offer to show the record as it stands now.
    static Outcome stale(const QString &message, bool removed = false);
    // The same, with the place of the help that explains it (an anchor of
    // a help page), which F1 on the box that tells it opens.
    Outcome withHelp(const QString &anchor) const;

    Kind kind() const { return m_kind; }
    bool ok() const { return m_kind == Kind::Done; }
    bool isRefused() const { return m_kind == Kind::Refused; }
    bool isFailed() const { return m_kind == Kind::Failed; }
    bool isStale() const { return m_stale; }
    // Stale because the record is gone (not merely changed).
    bool staleRemoved() const { return m_stale && m_removed; }
    explicit operator bool() const { return ok(); }

    // The refusal's text, or the failure's "Error N: description" (its
    // description alone when it has no number); "" when done.
    QString message() const;
    int errorNumber() const { return m_number; }
    QString errorDescription() const { return m_text; }
    // The place of the help that explains it; "" for the help of the
    // window behind.
    QString helpAnchor() const { return m_helpAnchor; }

private:
    Kind m_kind = Kind::Done;
    int m_number = 0;
    bool m_numbered = false;
    bool m_stale = false;
    bool m_removed = false;
    QString m_text;
    QString m_helpAnchor;
};

} // namespace dk
