/*
 * Shared helpers for the productivity stores. They divide without ever producing infinity or NaN,
 * close an open date range with the dates booked in MODA, count days, format numbers and escape
 * text for LIKE.
 */
#include "ProductivitySql.h"

#include "platform/db/Database.h"

#include <cmath>

namespace dk::productivity {

double ratio(double value, double divisor)
{
    if (divisor == 0 || !std::isfinite(divisor) || !std::isfinite(value))
        return 0;
    const double r = value / divisor;
    // Finite inputs can still overflow, as with 1e308 / 1e-10, so the quotient is checked as well.
    return std::isfinite(r) ? r : 0;
}

shop::DateRange bookedSpan(db::Database &db, const shop::DateRange &range, const QDate &today)
{
    shop::DateRange span = range;
    if (span.first.isNull() || span.last.isNull()) {
        // MODA is queried only when one end of the range is open.
        const auto row = db.first(QStringLiteral("SELECT MIN(DATE) AS F, MAX(DATE) AS L FROM MODA"));
        const QDate first = row ? row->date(QStringLiteral("F")) : QDate();
        const QDate last = row ? row->date(QStringLiteral("L")) : QDate();
        if (span.first.isNull())
            span.first = first.isValid() ? first : (span.last.isValid() ? span.last : today);
        if (span.last.isNull())
            span.last = last.isValid() ? last : (span.first.isValid() ? span.first : today);
    }
    return span;
}

int dayCount(const shop::DateRange &s)
{
    if (!s.first.isValid() || !s.last.isValid())
        return 0;
    // When first equals last the count is 1.
    return int(s.first.daysTo(s.last)) + 1;
}

QString twoDecimals(double value)
{
    QString t = QString::number(value, 'f', 2);
    // "0.50" becomes ".50", and "-0.25" becomes "-.25". A small negative such as -0.001 formats as
    // "-0.00", turns into "-.00" and is then changed to ".00".
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    if (t == QLatin1String("-.00"))
        t = QStringLiteral(".00");
    return t;
}

qint64 wholeValue(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
    return qint64(std::nearbyint(value)); // the default rounding: half to even
}

QString wholeNumber(double value)
{
    return QString::number(wholeValue(value));
}

QString likeLiteral(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // The backslash is escaped too, so the escape character itself matches literally: "5%_a"
        // becomes "5\%\_a".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace dk::productivity
