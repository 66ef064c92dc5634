/*
 * Brings the MODA and JOB tables in line with the DOS day files (fixed 48-byte lines) and job
 * detail files (fixed-length records). Each file line and each stored row is turned into the same
 * kind of key: its fields joined with '|'. Stored MODA keys are counted, and stored JOB keys keep
 * their IDs. Each file line whose key is still stored uses up one stored match; the others are
 * inserted through RowInserter, so duplicate lines match one stored row each. With removeSurplus,
 * JOB rows that no line matched are deleted. A damaged field throws DosError::damaged naming the
 * file.
 */
#include "DetailSync.h"
#include "LoadSupport.h"

#include "dos/files/DosError.h"
#include "dos/files/DosFormat.h"
#include "dos/files/DosRecords.h"
#include "dos/files/JobDetailFile.h"

#include "platform/text/HoursMinutes.h"
#include "platform/db/RowInserter.h"

#include <QFileInfo>
#include <QHash>

namespace dk::dosimport {

namespace {
// Only the first 46 bytes of a line must be present, so a last line short its final two bytes is
// still read.
constexpr int kModaLine = 48;

// A blank field gives a null QTime. Any other text that readTypedTime does not accept throws,
// naming the field and its text.
QTime timeOf(const QString &text, const QString &file, const QString &what)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return QTime();
    // "hh:nn", as the DOS files write it, read as strictly as a typed time,
    // so that a damaged field is found.
    const dk::text::TypedTime time = dk::text::readTypedTime(t);
    if (!time)
        throw dos::DosError::damaged(file, QStringLiteral("the %1 \"%2\" is not a time of day").arg(what, t));
    return time.time();
}

QString timeKey(const QTime &t)
{
    return text::clockText(t);
}

// A null quantity keys as empty text, keeping labour lines apart from material lines. Numbers from
// the file and from the database both go through numberText, so the two sides can give the same
// text.
QString qtyKey(const QVariant &v)
{
    return v.isNull() ? QString() : dos::numberText(v.toDouble());
}

// One transaction line, its fields read.
struct DayLine {
    QString empl, elapsed, job, code;
    QTime start, end;
    QVariant qty; // Null for a labour line
    // The field order must match the key built from the SELECT in syncDayFile: employee, start,
    // end, elapsed, job, code, quantity.
    QString key() const
    {
        return QStringList{empl, timeKey(start), timeKey(end), elapsed, job, code, qtyKey(qty)}.join(QLatin1Char('|'));
    }
};

// Fixed columns: employee at 0 (2 bytes), start at 5 and end at 11 (5 each), elapsed at 17, job at
// 23 (8), code at 32 (5), quantity at 38 (8). The line ends at byte 46, the length the reading
// loop requires.
DayLine readDayLine(const QByteArray &line, const QString &file)
{
    DayLine d;
    d.empl = trimmedField(line, 0, 2);
    d.start = timeOf(field(line, 5, 5), file, QStringLiteral("start time"));
    d.end = timeOf(field(line, 11, 5), file, QStringLiteral("end time"));
    d.elapsed = trimmedField(line, 17, 5);
    d.job = trimmedField(line, 23, 8);
    d.code = trimmedField(line, 32, 5);
    const QString qty = trimmedField(line, 38, 8);
    if (!qty.isEmpty()) {
        const auto n = dos::readNumber(qty);
        if (!n)
            throw dos::DosError::damaged(file, QStringLiteral("the quantity \"%1\" is not a number").arg(qty));
        d.qty = *n;
    }
    return d;
}

struct DetailLine {
    QString empl, elapsed, code;
    QDate date;
    QTime start, end;
    QString key() const
    {
        // The date in ISO form (yyyy-MM-dd) is compared with SUBSTR("DATE", 1, 10) of the stored
        // row.
        return QStringList{empl, date.toString(Qt::ISODate), timeKey(start), timeKey(end), elapsed, code}.join(QLatin1Char('|'));
    }
    // Compares every field but the code. This is how the two lines of a material use are
    // recognised as one booking.
    bool sameBooking(const DetailLine &o) const
    {
        return empl == o.empl && date == o.date && start == o.start && end == o.end && elapsed == o.elapsed;
    }
};

DetailLine readDetailLine(const QByteArray &rec, const QString &file)
{
    DetailLine d;
    d.empl = trimmedField(rec, 0, 2);
    const QString date = field(rec, 4, 8);
    const auto parsed = dosDate(date);
    if (!parsed)
        throw dos::DosError::damaged(file, QStringLiteral("the date \"%1\" of a line is not a date").arg(trimBlanks(date)));
    d.date = *parsed;
    d.start = timeOf(field(rec, 12, 5), file, QStringLiteral("start time"));
    d.end = timeOf(field(rec, 17, 5), file, QStringLiteral("end time"));
    d.elapsed = trimmedField(rec, 22, 5);
    d.code = trimmedField(rec, 27, 8);
    return d;
}
} // namespace

void syncDayFile(db::Database &db, const QString &file, const QDate &day)
{
    const QString name = QFileInfo(file).fileName();
    const QByteArray all = dos::readDosFile(file);
    QList<DayLine> lines;
    // For a file of 100 bytes, lines are read at 0 and 48. At 96 the loop stops, because 96 + 46 >
    // 100.
    for (qint64 at = 0; at + 46 <= all.size(); at += kModaLine) {
        const QByteArray line = all.mid(at, kModaLine);
        // A line whose first 46 bytes are blank is skipped.
        if (line.left(46).trimmed().isEmpty())
            continue;
        lines << readDayLine(line, name);
    }
    QHash<QString, int> stored;
    // Times are compared as "hh:mm", read straight from their stored text.
    db.forEach(QStringLiteral("SELECT EMPLID, SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, JOB, OPCODE, MATLCODE, QTY "
                              "FROM MODA WHERE \"DATE\" = ?"),
               {day}, [&](const db::Row &r) {
                   const QString matl = db::readText(r.value(6)).trimmed();
                   // A row with a MATLCODE keys as material, with that code and its QTY (a null
                   // QTY counting as 0). Any other row keys as labour, with OPCODE and an empty
                   // quantity, mirroring DayLine::key.
                   const QString code = matl.isEmpty() ? db::readText(r.value(5)).trimmed() : matl;
                   const QString qty = matl.isEmpty() ? QString() : qtyKey(r.value(7).isNull() ? QVariant(0.0) : QVariant(db::readDouble(r.value(7))));
                   const QString key = QStringList{db::readText(r.value(0)).trimmed(), db::readText(r.value(1)), db::readText(r.value(2)),
                                                   db::readText(r.value(3)).trimmed(), db::readText(r.value(4)).trimmed(), code, qty}
                                           .join(QLatin1Char('|'));
                   ++stored[key];
                   return true;
               });
    db::RowInserter ins(db, QStringLiteral("MODA"),
                        {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE",
                         "MATLCODE", "QTY"});
    for (const DayLine &d : lines) {
        auto it = stored.find(d.key());
        // Each match uses up one count. Two identical file lines against one stored row: the first
        // is matched, the second is inserted.
        if (it != stored.end() && it.value() > 0) {
            --it.value();
            continue;
        }
        // Material lines store their times as date-times on the day, labour lines as plain times.
        // A blank time is stored as null, and its text form goes to SLOGINTIME/SLOGOUTTIME. The
        // code goes to MATLCODE or OPCODE to match.
        const bool material = !d.qty.isNull();
        const QVariant in = material ? QVariant(QDateTime(day, d.start)) : QVariant(d.start);
        const QVariant out = material ? QVariant(QDateTime(day, d.end)) : QVariant(d.end);
        ins.add({day, d.empl, d.start.isValid() ? in : QVariant(), d.end.isValid() ? out : QVariant(), timeKey(d.start),
                 timeKey(d.end), d.elapsed, d.job, material ? QVariant() : QVariant(d.code),
                 material ? QVariant(d.code) : QVariant(), d.qty});
    }
}

void syncDetailFile(db::Database &db, const QString &file, const QString &job, bool removeSurplus)
{
    const QString name = QFileInfo(file).fileName();
    const QList<QByteArray> records = dos::readRecordFile(file, dos::kJobDetailLength);
    if (records.isEmpty())
        return;
    // The first record holds the number of the last record in use, and a blank header counts as 0.
    // The number must lie between 0 and the record count; with 10 records, a header of "12"
    // throws.
    const QString header = trimBlanks(field(records.first(), 0, dos::kJobDetailLength));
    const auto last = header.isEmpty() ? std::optional<double>(0) : dos::readNumber(header);
    if (!last || *last < 0 || *last > records.size())
        throw dos::DosError::damaged(name, QStringLiteral("its header names record %1 as the last one, but the file holds %2 records")
                                               .arg(header)
                                               .arg(records.size()));
    QList<DetailLine> lines;
    // Records are numbered from 1 and record 1 is the header, so lines are records 2 to last. A
    // last of 0 or 1 gives no lines.
    for (int r = 2; r <= int(*last); ++r)
        lines << readDetailLine(records[r - 1], name);

    // What JOB holds for the job, by line.
    QHash<QString, QList<qint64>> stored;
    // IDs come in ascending order, so a match uses up the lowest ID of its key. Whatever IDs
    // remain are the surplus rows.
    db.forEach(QStringLiteral("SELECT ID, EMPLID, SUBSTR(\"DATE\", 1, 10), SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, CODE "
                              "FROM JOB WHERE JOB = ? ORDER BY ID"),
               {job}, [&](const db::Row &r) {
                   const QString key = QStringList{db::readText(r.value(1)).trimmed(), db::readText(r.value(2)), db::readText(r.value(3)),
                                                   db::readText(r.value(4)), db::readText(r.value(5)).trimmed(), db::readText(r.value(6)).trimmed()}
                                           .join(QLatin1Char('|'));
                   stored[key] << db::readLong(r.value(0));
                   return true;
               });
    db::RowInserter ins(db, QStringLiteral("JOB"),
                        {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE", "ORDERBY"});
    // A material use is two lines of one booking with no time elapsed: the
    // material code (ORDERBY 1), then the quantity (ORDERBY 2).
    QVariantList order(lines.size());
    // A line with elapsed "00:00" followed by a line of the same booking becomes the pair 1, 2,
    // and the second line is skipped so it cannot begin another pair. For lines A (00:00), B (same
    // booking as A) and C, A gets 1, B gets 2 and C stays null.
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].elapsed == QLatin1String("00:00") && lines[i + 1].sameBooking(lines[i])) {
            order[i] = 1;
            order[i + 1] = 2;
            ++i;
        }
    }
    for (int i = 0; i < lines.size(); ++i) {
        const DetailLine &d = lines[i];
        const QVariant orderBy = order[i];
        auto it = stored.find(d.key());
        if (it != stored.end() && !it.value().isEmpty()) {
            it.value().removeFirst();
            continue;
        }
        const bool material = !orderBy.isNull();
        const QVariant in = material ? QVariant(QDateTime(d.date, d.start)) : QVariant(d.start);
        const QVariant out = material ? QVariant(QDateTime(d.date, d.end)) : QVariant(d.end);
        // Only lines with no stored match reach this point, so a matched line with a blank time
        // does not throw.
        if (!d.start.isValid() || !d.end.isValid())
            throw dos::DosError::damaged(name, QStringLiteral("a line of %1 has no start or end time").arg(dos::dateText(d.date)));
        ins.add({job, d.date, d.empl, in, out, d.elapsed, d.code, orderBy});
    }
    if (!removeSurplus)
        return;
    auto del = db.prepare(QStringLiteral("DELETE FROM JOB WHERE ID = ?"));
    // Deletes every stored JOB row of the job that no file line matched.
    for (const auto &ids : std::as_const(stored))
        for (qint64 id : ids)
            del.exec({id});
}

} // namespace dk::dosimport
