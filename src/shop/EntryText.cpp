/*
 * Reads and shapes what entry boxes and captions hold: a box's text as a number, digits padded
 * with leading zeros, a single-precision value as short text, and a caption stripped of its
 * access-key mark and colon.
 */
#include "EntryText.h"

#include "platform/text/Numbers.h"

#include <cmath>

namespace dk::shop {

std::optional<double> entryNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Non-finite results are refused too, so callers only ever get finite numbers.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString formatDigits(const QString &text, int width)
{
    const auto v = entryNumber(text);
    if (!v)
        return text;
    const long long n = std::llround(*v);
    // The sign stays outside the width: "-7.6" with width 3 rounds to -8 and gives "-008".
    QString digits = QString::number(n < 0 ? -n : n).rightJustified(width, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString paddedCode(const QString &text, int width)
{
    return text::paddedDigits(text, width).value_or(text);
}

QString plainNumber(double value)
{
    return QString::number(double(float(value)), 'g', 7);
}

QString plainCaption(const QString &caption)
{
    QString c = caption;
    c.remove(QLatin1Char('&'));
    c = c.trimmed();
    if (c.endsWith(QLatin1Char(':')))
        c.chop(1);
    return c.trimmed();
}

} // namespace dk::shop
