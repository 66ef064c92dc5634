/*
 * Turns stored database values into page text, following a format named in a report template.
 * parse reads the template's JSON value, either a text such as "number:2" or an object holding
 * "map", into a kind with its pattern, decimals, nouns or map, and throws ReportError for anything
 * it cannot read. format then reads each value through the db helpers and writes it in US English
 * forms. A value that is no number falls back to its stored text; a value that is no date shows as
 * empty text.
 */
#include "ValueFormat.h"
#include "ReportError.h"

#include "platform/db/Values.h"
#include "platform/money/Money.h"
#include "platform/text/HoursMinutes.h"

#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace dk::report {

namespace {

// One shared locale, so numbers show with comma groups and a dot for decimals whatever the
// system's locale.
const QLocale &usLocale()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}

// Every parse failure carries the same error code; only the reason text differs.
[[noreturn]] void bad(const QString &why)
{
    throw ReportError(err::TemplateUnreadable, why);
}

// A stored value as a number, read as the screens read it (db::readDouble:
// a text by its leading number, " 12abc" is 12); Null is no number.
bool toNumber(const QVariant &v, double *out)
{
    if (db::isNull(v))
        return false;
    *out = db::readDouble(v);
    return true;
}

// The date and time of a stored value. The stored text form
// "YYYY-MM-DD HH:MM:SS" is read directly: going through a local QDateTime
// asks the time zone files for every value, which a long report feels.
bool splitStored(const QVariant &v, QDate *date, QTime *time)
{
    if (db::isNull(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Only text of exactly this shape is split here. Text of any other shape, or fields that
        // make no valid date or time, falls through to db::readDateTime below.
        if (s.size() == 19 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && s[10] == QLatin1Char(' ')) {
            const QDate d(QStringView(s).mid(0, 4).toInt(), QStringView(s).mid(5, 2).toInt(), QStringView(s).mid(8, 2).toInt());
            const QTime t(QStringView(s).mid(11, 2).toInt(), QStringView(s).mid(14, 2).toInt(), QStringView(s).mid(17, 2).toInt());
            if (d.isValid() && t.isValid()) {
                *date = d;
                *time = t;
                return true;
            }
        }
    }
    // A value that is not text, or text of another shape, is read the screens' way. An invalid
    // result makes the date kinds show empty text.
    const QDateTime dt = db::readDateTime(v);
    if (!dt.isValid())
        return false;
    *date = dt.date();
    *time = dt.time();
    return true;
}

QString twoDigits(int n)
{
    // Pads but never cuts: 7 gives "07", and 123 stays "123".
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

} // namespace

ValueFormat ValueFormat::parse(const QJsonValue &v)
{
    // An absent or null format is the default Text format.
    if (v.isUndefined() || v.isNull())
        return {};
    if (v.isString())
        return parse(v.toString());
    if (!v.isObject())
        bad(QStringLiteral("a format must be a text or an object with \"map\""));
    const QJsonObject o = v.toObject();
    if (!o.value(QLatin1String("map")).isObject())
        bad(QStringLiteral("a format object must hold \"map\""));
    ValueFormat f;
    f.m_kind = Kind::Map;
    const QJsonObject map = o.value(QLatin1String("map")).toObject();
    for (auto it = map.begin(); it != map.end(); ++it)
        f.m_map.insert(it.key(), it.value().toVariant().toString());
    // Once "other" is present, even as an empty text, it replaces every unmatched value; without
    // it the stored text shows.
    if (o.contains(QLatin1String("other"))) {
        f.m_mapDefault = o.value(QLatin1String("other")).toVariant().toString();
        f.m_hasMapDefault = true;
    }
    return f;
}

ValueFormat ValueFormat::parse(const QString &text)
{
    ValueFormat f;
    // The name is what comes before the first colon, trimmed and lowercased; the argument is
    // everything after it. So "Date: MMM d" gives "date" and "MMM d", and "time:HH:mm" keeps
    // "HH:mm" whole.
    const int colon = text.indexOf(QLatin1Char(':'));
    const QString name = (colon < 0 ? text : text.left(colon)).trimmed().toLower();
    const QString arg = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    // An empty argument takes the kind's default. Anything else must be a whole number from 0 to
    // 10: "number:" gives 2, while "number:11" throws.
    auto digits = [&](int dflt) {
        if (arg.isEmpty())
            return dflt;
        bool ok = false;
        const int n = arg.toInt(&ok);
        if (!ok || n < 0 || n > 10)
            bad(QStringLiteral("the format \"%1\" needs a count from 0 to 10").arg(text));
        return n;
    };
    if (name.isEmpty() || name == QLatin1String("text")) {
        f.m_kind = Kind::Text;
    } else if (name == QLatin1String("date")) {
        f.m_kind = Kind::Date;
        f.m_pattern = arg.isEmpty() ? QStringLiteral("MM/dd/yyyy") : arg;
    } else if (name == QLatin1String("time")) {
        f.m_kind = Kind::Time;
        f.m_pattern = arg.isEmpty() ? QStringLiteral("HH:mm") : arg;
    } else if (name == QLatin1String("datetime")) {
        f.m_kind = Kind::DateTime;
        f.m_pattern = arg.isEmpty() ? QStringLiteral("MM/dd/yyyy HH:mm") : arg;
    } else if (name == QLatin1String("integer")) {
        // Any argument after "integer:" is not read.
        f.m_kind = Kind::Integer;
    } else if (name == QLatin1String("number")) {
        f.m_kind = Kind::Number;
        f.m_digits = digits(2);
    } else if (name == QLatin1String("currency")) {
        f.m_kind = Kind::Currency;
        f.m_digits = digits(2);
    } else if (name == QLatin1String("percent")) {
        f.m_kind = Kind::Percent;
        f.m_digits = digits(0);
    } else if (name == QLatin1String("minutes")) {
        f.m_kind = Kind::Minutes;
        f.m_digits = digits(2);
    } else if (name == QLatin1String("hours")) {
        f.m_kind = Kind::Hours;
        f.m_digits = digits(2);
    } else if (name == QLatin1String("plural")) {
        f.m_kind = Kind::Plural;
        // "plural:entry/entries" gives "entry" and "entries", and "plural:job" gives "job" and
        // "jobs". Both "plural:" and "plural:job/" throw because a noun is empty.
        f.m_pattern = arg.section(QLatin1Char('/'), 0, 0).trimmed();
        f.m_plural = arg.contains(QLatin1Char('/')) ? arg.section(QLatin1Char('/'), 1).trimmed() : f.m_pattern + QLatin1Char('s');
        if (f.m_pattern.isEmpty() || f.m_plural.isEmpty())
            bad(QStringLiteral("the format \"%1\" needs the noun of one (and of more)").arg(text));
    } else {
        bad(QStringLiteral("unknown format \"%1\"").arg(text));
    }
    return f;
}

bool ValueFormat::isNumeric() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Number:
    case Kind::Currency:
    case Kind::Percent:
    case Kind::Minutes:
    case Kind::Hours:
        return true;
    default:
        return false;
    }
}

int ValueFormat::shownPlaces() const
{
    switch (m_kind) {
    case Kind::Integer: return 0;
    case Kind::Number:
    case Kind::Currency:
    case Kind::Percent: return m_digits;
    default: return -1;
    }
}

QString ValueFormat::format(const QVariant &v) const
{
    double d = 0;
    switch (m_kind) {
    case Kind::Text:
        // A floating value shows with up to 15 significant digits and no group commas, so 1234.5
        // gives "1234.5" rather than "1,234.5".
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return usLocale().toString(v.toDouble(), 'g', 15).remove(QLatin1Char(','));
        return db::readText(v);
    case Kind::Date:
    case Kind::Time:
    case Kind::DateTime: {
        QDate date;
        QTime time;
        if (!splitStored(v, &date, &time))
            return QString();
        if (m_kind == Kind::Date) {
            // The default date pattern is built by hand: two-digit month and day, and the year
            // padded to four digits.
            if (m_pattern == QLatin1String("MM/dd/yyyy"))
                return twoDigits(date.month()) + QLatin1Char('/') + twoDigits(date.day()) + QLatin1Char('/')
                     + QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            return date.toString(m_pattern);
        }
        if (m_kind == Kind::Time)
            return time.toString(m_pattern);
        // The date and time are joined in UTC, so the stored clock time shows as it is, with no
        // shift into a local zone.
        return QDateTime(date, time, Qt::UTC).toString(m_pattern);
    }
    case Kind::Integer:
        if (!toNumber(v, &d))
            return db::readText(v);
        return usLocale().toString(money::unitsOf(d, 0));
    case Kind::Number:
        if (!toNumber(v, &d))
            return db::readText(v);
        return usLocale().toString(money::rounded(d, m_digits), 'f', m_digits);
    case Kind::Currency: {
        if (!toNumber(v, &d))
            return db::readText(v);
        // The value is rounded before its sign is read. A negative value that shows as zero gets
        // no minus: -0.004 gives "$0.00", while -12.5 gives "-$12.50".
        d = money::rounded(d, m_digits);
        const QString s = QLatin1Char('$') + usLocale().toString(std::fabs(d), 'f', m_digits);
        return d < 0 && s != QLatin1String("$") + usLocale().toString(0.0, 'f', m_digits) ? QLatin1Char('-') + s : s;
    }
    case Kind::Percent:
        if (!toNumber(v, &d))
            return db::readText(v);
        // The value is not multiplied by 100. With "percent", 12.5 rounds (halves away from zero)
        // to 13 and shows "13%".
        return usLocale().toString(money::rounded(d, m_digits), 'f', m_digits) + QLatin1Char('%');
    case Kind::Minutes:
        if (!toNumber(v, &d))
            return db::readText(v);
        return text::durationText(d, m_digits, text::DurationUnit::Minutes);
    case Kind::Hours:
        if (!toNumber(v, &d))
            return db::readText(v);
        return text::durationText(d, m_digits);
    case Kind::Plural: {
        if (!toNumber(v, &d))
            return db::readText(v);
        // The count is rounded to a whole number, and only 1 takes the noun of one. So 1.4 gives
        // "1 job", while 0.4 rounds to 0 and gives "0 jobs".
        const qint64 n = std::llround(d);
        return usLocale().toString(n) + QLatin1Char(' ') + (n == 1 ? m_pattern : m_plural);
    }
    case Kind::Map: {
        // The lookup is by the value's stored text, so a stored 1 matches the key "1".
        const QString key = db::readText(v);
        auto it = m_map.constFind(key);
        if (it != m_map.constEnd())
            return *it;
        return m_hasMapDefault ? m_mapDefault : key;
    }
    }
    // Reached only for a kind that none of the cases above handles.
    return db::readText(v);
}

} // namespace dk::report
