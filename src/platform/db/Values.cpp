#include "Values.h"

#include "platform/text/Numbers.h"

#include <algorithm>

namespace dk::db {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QDate timeOnlyDay()
{
    return QDate(1899, 12, 30);
}

// Dates and times are written and read as text without going through a
// local-time QDateTime: that asks the C library for the time zone, which
// reads the zone file on every call and costs more than the query itself
// when a statement moves thousands of dates.
QString storedDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return dt.toString(kFormat);
    return storedDate(dt.date()).left(11) + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

QString storedDate(const QDate &d)
{
    if (!d.isValid())
        return QString();
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString storedTime(const QTime &t)
{
    if (!t.isValid())
        return QString();
    return QStringLiteral("1899-12-30 ") + QTime(t.hour(), t.minute(), t.second()).toString(QStringLiteral("HH:mm:ss"));
}

QVariant toStorage(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return storedDateTime(v.toDateTime());
    case QMetaType::QDate:
        return storedDate(v.toDate());
    case QMetaType::QTime:
        return storedTime(v.toTime());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Float:
        return double(v.toFloat());
    default:
        return v;
    }
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

QDateTime readDateTime(const QVariant &v)
{
    if (isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, kFormat);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

namespace {
int codeOf(QChar c) { return c.unicode(); }
int codeOf(char c) { return uchar(c); }

// The stored form "yyyy-MM-dd HH:mm:ss" read without a time zone, of a
// QString or of the engine's UTF-8 bytes.
template <typename Text>
bool isStoredForm(const Text &s)
{
    return s.size() == 19 && codeOf(s[4]) == '-' && codeOf(s[7]) == '-' && codeOf(s[10]) == ' ' && codeOf(s[13]) == ':'
        && codeOf(s[16]) == ':';
}

// The number of `n` digits at `at`, or -1.
template <typename Text>
int digitsAt(const Text &s, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const int c = codeOf(s[i]);
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

template <typename Text>
QDate storedFormDate(const Text &s)
{
    return isStoredForm(s) ? QDate(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2)) : QDate();
}
} // namespace

QDate readDate(const QVariant &v)
{
    // A date or date and time handed in as such needs no local-time step.
    if (!isNull(v) && v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (!isNull(v) && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (!isNull(v) && v.typeId() == QMetaType::QString) {
        const QDate d = storedFormDate(v.toString());
        if (d.isValid())
            return d;
    }
    return readDateTime(v).date();
}

QDate readDate(QByteArrayView text)
{
    const QDate d = storedFormDate(text);
    if (d.isValid())
        return d;
    return readDate(text.isNull() ? QVariant() : QVariant(QString::fromUtf8(text)));
}

QTime readTime(const QVariant &v)
{
    if (!isNull(v) && v.typeId() == QMetaType::QTime)
        return v.toTime();
    if (!isNull(v) && v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().time();
    if (!isNull(v) && v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (isStoredForm(s)) {
            const int h = digitsAt(s, 11, 2), m = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
            if (QTime::isValid(h, m, sec))
                return QTime(h, m, sec);
        }
    }
    return readDateTime(v).time();
}

bool readBool(const QVariant &v)
{
    if (isNull(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return readDouble(v) != 0.0;
}

QString readText(const QVariant &v)
{
    return isNull(v) ? QString() : v.toString();
}

double readDouble(const QVariant &v)
{
    if (isNull(v))
        return 0.0;
    // A stored text is read by the one rule for numbers in text: its
    // leading number (" 12abc" is 12).
    if (v.typeId() == QMetaType::QString)
        return text::leadingNumber(v.toString());
    if (v.typeId() == QMetaType::QByteArray)
        return text::leadingNumberOf(QByteArrayView(v.toByteArray())).value_or(0.0);
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 readLong(const QVariant &v)
{
    if (isNull(v))
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // The whole part of the number, kept within the range of a Long.
    return qint64(std::clamp(readDouble(v), -9.0e18, 9.0e18));
}

} // namespace dk::db
