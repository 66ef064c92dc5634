#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

namespace dk::db {

// The one storage form of Date/Time: text "YYYY-MM-DD HH:MM:SS"; a time of
// day alone sits on 1899-12-30. Yes/No is 0 or 1. Only this file formats
// dates for the database.
QVariant toStorage(const QVariant &v);

QString storedDateTime(const QDateTime &dt);
QString storedDate(const QDate &d);
QString storedTime(const QTime &t);

QDateTime readDateTime(const QVariant &v);   // invalid for Null or unreadable text
QDate readDate(const QVariant &v);
QDate readDate(QByteArrayView text);         // a stored text as the engine holds it (a null view for Null)
QTime readTime(const QVariant &v);
// Numbers: a stored text is read by its leading number (text::leadingNumber:
// " 12abc" is 12, "abc" is 0), as the older program read the numbers it kept
// as text.
bool readBool(const QVariant &v);              // any non-zero is True ("true" and "yes" too); Null is False
QString readText(const QVariant &v);           // Null reads as ""
double readDouble(const QVariant &v);          // Null or a text without a number reads as 0
qint64 readLong(const QVariant &v);            // the whole part, toward zero
bool isNull(const QVariant &v);

// The day a time of day alone is stored on.
QDate timeOnlyDay();

} // namespace dk::db
