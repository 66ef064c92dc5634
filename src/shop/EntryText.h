#pragma once

#include <QString>
#include <optional>

namespace dk::shop {

// The text of a number box read as a number (blanks at both ends ignored,
// "." as the decimal point); nullopt when it is not a number.
std::optional<double> entryNumber(const QString &text);

// A number typed as text given leading zeros up to width digits ("7" with
// width 2 gives "07", "5" with width 3 gives "005"; a fraction is rounded);
// text that is not a number stays as typed.
QString formatDigits(const QString &text, int width);

// A code typed as a whole number filled with leading zeros to width digits
// (text::paddedDigits: "7" gives "0007" for a stock code); a text that is no
// such code stays as typed. Job numbers take typedJobNumber instead.
QString paddedCode(const QString &text, int width);

// A stored single-precision value as plain number text: at most seven
// significant digits and no fixed decimals (52, 8.5, 52.35).
QString plainNumber(double value);

// A field caption without its access-key mark and colon ("Cost/&Hr:" gives "Cost/Hr").
QString plainCaption(const QString &caption);

} // namespace dk::shop
