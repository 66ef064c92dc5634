#include "Values.h"

namespace dk::db {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The storage form written and read digit by digit: no time zone is asked
// (a date at midnight stays at midnight) and no format is parsed.
QString stamp(const QDate &d, const QTime &t)
{
    if (!d.isValid() || d.year() < 0 || d.year() > 9999)
        return QDateTime(d, t).toString(kFormat);
    char b[19];
    const auto put = [&b](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            b[at + i] = char('0' + value % 10);
    };
    put(0, d.year(), 4);
    b[4] = '-';
    put(5, d.month(), 2);
    b[7] = '-';
    put(8, d.day(), 2);
    b[10] = ' ';
    put(11, t.hour(), 2);
    b[13] = ':';
    put(14, t.minute(), 2);
    b[16] = ':';
    put(17, t.second(), 2);
    return QString::fromLatin1(b, 19);
}

// Reads "yyyy-MM-dd HH:mm:ss" (the time may be missing); false for any other form.
bool parseStamp(const QString &s, QDate *date, QTime *time)
{
    const qsizetype n = s.size();
    if (n != 10 && n != 19)
        return false;
    const auto num = [&s](int at, int digits, int *out) {
        int v = 0;
        for (int i = 0; i < digits; ++i) {
            const char16_t c = s.at(at + i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (s.at(4) != u'-' || s.at(7) != u'-' || !num(0, 4, &y) || !num(5, 2, &mo) || !num(8, 2, &d))
        return false;
    if (n == 19 && (s.at(10) != u' ' || s.at(13) != u':' || s.at(16) != u':' || !num(11, 2, &h) || !num(14, 2, &mi) ||
                    !num(17, 2, &se)))
        return false;
    const QDate dd(y, mo, d);
    const QTime tt(h, mi, se);
    if (!dd.isValid() || !tt.isValid())
        return false;
    *date = dd;
    *time = tt;
    return true;
}
} // namespace

QDate timeOnlyDay()
{
    return QDate(1899, 12, 30);
}

QString storedDateTime(const QDateTime &dt)
{
    return dt.isValid() ? stamp(dt.date(), dt.time()) : dt.toString(kFormat);
}

QString storedDate(const QDate &d)
{
    return d.isValid() ? stamp(d, QTime(0, 0)) : QString();
}

QString storedTime(const QTime &t)
{
    return t.isValid() ? stamp(timeOnlyDay(), QTime(t.hour(), t.minute(), t.second())) : QDateTime(timeOnlyDay(), t).toString(kFormat);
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

QDate readDate(const QVariant &v)
{
    if (isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    case QMetaType::QString: {
        QDate d;
        QTime t;
        if (parseStamp(v.toString(), &d, &t))
            return d;
        break;
    }
    default:
        break;
    }
    return readDateTime(v).date();
}

QTime readTime(const QVariant &v)
{
    if (isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::QTime:
        return v.toTime();
    case QMetaType::QDateTime:
        return v.toDateTime().time();
    case QMetaType::QDate:
        return QTime(0, 0);
    case QMetaType::QString: {
        QDate d;
        QTime t;
        if (parseStamp(v.toString(), &d, &t))
            return t;
        break;
    }
    default:
        break;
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
        return s.toDouble() != 0.0;
    }
    return v.toDouble() != 0.0;
}

QString readText(const QVariant &v)
{
    return isNull(v) ? QString() : v.toString();
}

double readDouble(const QVariant &v)
{
    if (isNull(v))
        return 0.0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok && v.typeId() == QMetaType::QString)
        d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 readLong(const QVariant &v)
{
    if (isNull(v))
        return 0;
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok)
        n = qint64(readDouble(v));
    return n;
}

} // namespace dk::db
