#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace dk::shell {

// One header field in its wire form. Pieces are set one after another with
// a blank between them; the field is folded before a piece that would carry
// a line past 78 characters. Text that is not plain ASCII goes out as RFC
// 2047 encoded words of at most 75 characters, sized to the room left on
// the line, and file names in parameters as RFC 2231 values, split into
// numbered sections when long. Line breaks in any value become blanks.
class HeaderField {
public:
    explicit HeaderField(const QByteArray &name) : m_name(name) {}

    // A piece that is never broken: a word, an address "<a@b.example>", a
    // content type.
    HeaderField &token(const QByteArray &t);
    // The text of an unstructured field (a subject): plain words as they
    // stand, otherwise encoded words.
    HeaderField &text(const QString &t);
    // A display name: atoms as they stand, a quoted string when it holds
    // punctuation, encoded words when it is not plain ASCII.
    HeaderField &phrase(const QString &name);
    // Puts a character at the end of the last piece (the "," after a
    // recipient, the ";" before a parameter).
    HeaderField &append(char c);
    // "; attribute=value": quoted when the value is short plain ASCII,
    // otherwise in RFC 2231 form (UTF-8, percent-encoded, in sections).
    HeaderField &parameter(const QByteArray &attribute, const QString &value);

    // The field, folded, ending in CR LF.
    QByteArray toBytes() const;

private:
    struct Piece {
        QByteArray bytes;   // set as it stands
        QString encode;     // or: text sent as encoded words
        QByteArray suffix;  // after the last encoded word
    };
    QByteArray m_name;
    QList<Piece> m_pieces;
};

// True when the text is printable ASCII that a reader would not take for
// an encoded word.
bool isPlainHeaderText(const QString &text);

// A quoted string of printable ASCII, its backslashes and quotes escaped.
QByteArray quotedString(const QString &ascii);

// A header value on one line: CR LF, CR and LF become blanks.
QString withoutLineBreaks(const QString &value);

} // namespace dk::shell
