#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace dk::text {

// The number a text begins with, read the way the older program's Basic read
// the numbers it stored (its Val): blanks, tabs and line breaks before it are
// passed over; then come an optional sign, digits with at most one decimal
// point, and an optional exponent written with E or D ("1e3" is 1000). What
// follows the number is ignored (" 12abc" is 12). Nothing when the text does
// not begin with a number ("", "abc", "-", ".") or the number is beyond a
// double.
std::optional<double> leadingNumberOf(QStringView text);
// The same of Latin-1 bytes, as the engine and the DOS files hold them.
std::optional<double> leadingNumberOf(QByteArrayView text);
// The same, 0 when the text does not begin with a number.
double leadingNumber(QStringView text);

// Whether a whole text reads as a number, as a field of the DOS files that
// must hold one is checked: with blanks before and after it set aside, an
// optionally signed decimal number ("12", " 7 ", "-3", "12.50", ".5").
// Blanks alone, "12a", "1 2", "1e3" and a text holding a NUL do not.
bool readsAsNumber(QStringView text);
// The value of a text that reads as a number (its leading number); nothing
// for any other text.
std::optional<double> numberOf(QStringView text);

// A code of digits given leading zeros up to `width` ("7" at width 4 is
// "0007"); blanks around it are set aside, and leading zeros beyond the
// width go ("000012" at width 4 is "0012"). Nothing when the text is not
// such a code: empty, holding anything but the digits 0 to 9 ("12a", "1.5",
// "-3"), or with more than `width` digits after its leading zeros.
std::optional<QString> paddedDigits(QStringView text, int width);

// A record's key as every store holds it, the rule of every key a user
// types: a whole number typed shorter than the key's width is filled out
// with zeros in front ("7" is "07" in a key of two characters, " 8 " is
// "08", "-5" is "-05", which no key of two characters holds); any other
// text (letters, a fraction) stays as typed.
QString keyForm(const QString &text, int width);
// The forms a key may stand in a store in, so that a record stored in
// another form is found by either: the key as keyForm fills it out first,
// then, for a key of digits, each form with fewer leading zeros ("07", "7"),
// and the key as given.
QStringList keyForms(const QString &key, int width);

} // namespace dk::text
