#include "Values.h"

namespace dk::db {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QDate timeOnlyDay()
{
    return QDate(1899, 12, 30);
}

QString storedDateTime(const QDateTime &dt)
{
    return dt.toString(kFormat);
}

QString storedDate(const QDate &d)
{
    return QDateTime(d, QTime(0, 0)).toString(kFormat);
}

QString storedTime(const QTime &t)
{
    return QDateTime(timeOnlyDay(), QTime(t.hour(), t.minute(), t.second())).toString(kFormat);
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
    return readDateTime(v).date();
}

QTime readTime(const QVariant &v)
{
    if (!isNull(v) && v.typeId() == QMetaType::QTime)
        return v.toTime();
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
