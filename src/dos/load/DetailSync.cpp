#include "DetailSync.h"
#include "LoadWrites.h"
#include "LoadSupport.h"
#include "RecordChecks.h"

#include "database/JobNumbers.h"
#include "database/RecordKeys.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFormat.h"
#include "dos/files/DosRecords.h"
#include "dos/files/HeaderFile.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/RecordLayouts.h"
#include "platform/db/RowInserter.h"
#include "platform/db/Values.h"
#include "platform/text/Cp1252.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace dk::dosimport {

namespace {
constexpr int kModaLine = dos::kModaLineLength;
constexpr char kSeparator = '\x1f';

QString qtyKey(const QVariant &v)
{
    return v.isNull() ? QString() : dos::numberText(db::readDouble(v));
}

// Lines are matched with rows by keys of bytes: each field as the database
// holds its text (UTF-8), the fields joined by a separator.

bool isAscii(QByteArrayView b)
{
    for (const char c : b)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int twoDigits(const char *p)
{
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// A field of a DOS record, blanks removed at both ends.
QByteArray dosField(const QByteArray &rec, const dos::Field &field)
{
    if (field.offset >= rec.size())
        return QByteArray("");
    QByteArrayView f(rec.constData() + field.offset, std::min<qsizetype>(field.length, rec.size() - field.offset));
    qsizetype b = 0, e = f.size();
    while (b < e && f[b] == ' ')
        ++b;
    while (e > b && f[e - 1] == ' ')
        --e;
    f = f.sliced(b, e - b);
    if (isAscii(f))
        return f.toByteArray();
    return text::fromCp1252(f.data(), int(f.size())).toUtf8();
}

// A stored text, white space removed at both ends.
QByteArray storedField(QByteArrayView t)
{
    if (!isAscii(t))
        return QString::fromUtf8(t).trimmed().toUtf8();
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype b = 0, e = t.size();
    while (b < e && space(t[b]))
        ++b;
    while (e > b && space(t[e - 1]))
        --e;
    return t.sliced(b, e - b).toByteArray();
}

// A time field, checked (RecordCheck::time), as "hh:mm"; "" when blank.
QByteArray timeField(const QByteArray &rec, const dos::Field &f)
{
    const QByteArray b = dos::fieldBytes(rec, f);
    if (b.size() == 5 && isDigit(b[0]) && isDigit(b[1]) && b[2] == ':' && isDigit(b[3]) && isDigit(b[4]) && twoDigits(b.constData()) < 24
        && twoDigits(b.constData() + 3) < 60)
        return b;
    return text::clockText(text::readTypedTime(trimBlanks(field(rec, f))).time()).toLatin1();
}

QTime timeOfKey(const QByteArray &key)
{
    return key.size() == 5 ? QTime(twoDigits(key.constData()), twoDigits(key.constData() + 3)) : QTime();
}

QByteArray joined(std::initializer_list<QByteArrayView> parts)
{
    QByteArray k;
    bool first = true;
    for (const QByteArrayView p : parts) {
        if (!first)
            k += kSeparator;
        k += p;
        first = false;
    }
    return k;
}

// Calls f with each line of a day file that holds something, and where it
// stands. A line is its characters and CR LF (the last may lack its line
// break); one cut shorter, or whose line break is not where it ends, is a
// damaged file.
template <typename F>
void forEachDayLine(const QByteArray &all, const QString &file, F f)
{
    const int length = dos::dayLine::textLength;
    const QByteArray lineEnd = dos::dayLine::LineEnd.fixed;
    qint64 n = 0;
    for (qint64 from = 0; from < all.size(); from += kModaLine) {
        const QByteArray line = all.mid(from, kModaLine);
        const RecordAt at{file, ++n, true};
        if (line.size() < length) {
            if (!isBlank(QByteArray(line).replace('\r', ' ').replace('\n', ' ').replace('\x1a', ' ')))
                refuseRecord(at, QStringLiteral("the line is cut short: it holds %1 of its %2 characters").arg(line.size()).arg(length));
            break;
        }
        if (!lineEnd.startsWith(line.mid(length)))
            refuseRecord(at, QStringLiteral("the line does not end after its %1 characters").arg(length));
        if (!isBlank(line.left(length)))
            f(line, at);
    }
}

// One transaction line, its fields as keys.
struct DayLine {
    QByteArray empl, start, end, elapsed, job, code, qty; // qty "" for a labour line
    QVariant quantity;
    QByteArray key() const { return joined({empl, start, end, elapsed, job, code, qty}); }
};

// Refuses an employee key (id and again, the fields of a layout) that is
// not one id written twice.
void checkEmployeeKey(const QByteArray &rec, const RecordAt &at, const dos::Field &id, const dos::Field &again)
{
    if (dos::fieldBytes(rec, id) != dos::fieldBytes(rec, again))
        refuseRecord(at, QStringLiteral("the employee key \"%1\" is not an employee id written twice").arg(dos::fieldText(rec, id, again)));
    // An employee of the employees' file is named by the key's one form
    // (05); a code of letters (Z9) stands as written; a number in another
    // form (" 5", "5 ", "+5") would book the line apart from its employee.
    const QString empl = dos::fieldText(rec, id);
    if (keyField(empl, recordKey::Employee.width).kind == KeyField::OtherForm)
        refuseRecord(at, keyFieldText(recordKey::Employee, empl));
}

DayLine readDayLine(const QByteArray &line, const RecordAt &at)
{
    using namespace dos::dayLine;
    RecordCheck(line, at).fields(layout);
    checkEmployeeKey(line, at, EmplId, EmplIdAgain);
    DayLine d;
    d.empl = dosField(line, EmplId);
    d.start = timeField(line, Start);
    d.end = timeField(line, End);
    d.elapsed = dosField(line, Elapsed);
    d.job = dosField(line, Job);
    d.code = dosField(line, Code);
    const QByteArray qty = dosField(line, Qty);
    if (!qty.isEmpty()) {
        d.quantity = *text::numberOf(QString::fromUtf8(qty)); // checked above
        d.qty = qtyKey(d.quantity).toLatin1();
    }
    return d;
}

// A date field "mm/dd/yy" (or another form dosDate reads) as "yyyy-mm-dd".
QByteArray dateField(const QByteArray &rec, const dos::Field &f, const RecordAt &at)
{
    const QByteArray b = dos::fieldBytes(rec, f);
    if (b.size() == 8 && isDigit(b[0]) && isDigit(b[1]) && b[2] == '/' && isDigit(b[3]) && isDigit(b[4]) && b[5] == '/' && isDigit(b[6])
        && isDigit(b[7])) {
        const char *p = b.constData();
        const QDate d(dos::fullYear(twoDigits(p + 6)), twoDigits(p), twoDigits(p + 3));
        if (d.isValid())
            return d.toString(Qt::ISODate).toLatin1();
    }
    const QString date = field(rec, f);
    const auto parsed = dosDate(date);
    if (!parsed)
        refuseRecord(at, QStringLiteral("the date \"%1\" is not a date").arg(trimBlanks(date)));
    return parsed->toString(Qt::ISODate).toLatin1();
}

struct DetailLine {
    RecordAt at;
    QByteArray empl, date, start, end, elapsed, code;
    QByteArray key() const { return joined({empl, date, start, end, elapsed, code}); }
    bool sameBooking(const DetailLine &o) const
    {
        return empl == o.empl && date == o.date && start == o.start && end == o.end && elapsed == o.elapsed;
    }
};

DetailLine readDetailLine(const QByteArray &rec, const RecordAt &at)
{
    using namespace dos::jobDetail;
    RecordCheck(rec, at).fields(layout);
    checkEmployeeKey(rec, at, EmplId, EmplIdAgain);
    DetailLine d;
    d.at = at;
    d.empl = dosField(rec, EmplId);
    d.date = dateField(rec, Date, at);
    d.start = timeField(rec, Start);
    d.end = timeField(rec, End);
    d.elapsed = dosField(rec, Elapsed);
    d.code = dosField(rec, Code);
    return d;
}

QString textOf(const QByteArray &key)
{
    return QString::fromUtf8(key);
}
} // namespace

QStringList dayFileJobs(const QByteArray &all)
{
    QStringList jobs;
    forEachDayLine(all, QString(), [&](const QByteArray &line, const RecordAt &) {
        if (const auto job = typedJobNumber(QString::fromUtf8(dosField(line, dos::dayLine::Job))))
            jobs << *job;
    });
    jobs.removeDuplicates();
    return jobs;
}

void syncDayFile(db::Database &db, const QString &file, const QDate &day)
{
    LoadWrites writes(db);
    syncDayLines(db, writes, QFileInfo(file).fileName(), dos::readDosFile(file), day);
}

void syncDayLines(db::Database &db, LoadWrites &writes, const QString &name, const QByteArray &all, const QDate &day)
{
    QList<DayLine> lines;
    lines.reserve(all.size() / kModaLine + 1);
    forEachDayLine(all, name, [&](const QByteArray &line, const RecordAt &at) { lines << readDayLine(line, at); });
    QHash<QByteArray, int> stored;
    stored.reserve(lines.size());
    // Times are compared as "hh:mm", read straight from their stored text.
    db.scan(QStringLiteral("SELECT EMPLID, SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, JOB, OPCODE, MATLCODE, QTY "
                           "FROM MODA WHERE \"DATE\" = ?"),
            {day}, [&](const db::ScanRow &r) {
                const QByteArray matl = storedField(r.text(6));
                const QByteArray code = matl.isEmpty() ? storedField(r.text(5)) : matl;
                const QByteArray qty = matl.isEmpty() ? QByteArray() : qtyKey(r.isNull(7) ? 0.0 : r.number(7)).toLatin1();
                ++stored[joined({storedField(r.text(0)), r.text(1), r.text(2), storedField(r.text(3)), storedField(r.text(4)), code, qty})];
                return true;
            });
    const int insert = writes.statement(db::insertSql(QStringLiteral("MODA"), {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME",
                                                                                "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE", "MATLCODE", "QTY"}));
    for (const DayLine &d : lines) {
        auto it = stored.find(d.key());
        if (it != stored.end() && it.value() > 0) {
            --it.value();
            continue;
        }
        const bool material = !d.quantity.isNull();
        const QTime start = timeOfKey(d.start), end = timeOfKey(d.end);
        const QVariant in = material ? QVariant(QDateTime(day, start)) : QVariant(start);
        const QVariant out = material ? QVariant(QDateTime(day, end)) : QVariant(end);
        writes.exec(insert, {day, textOf(d.empl), start.isValid() ? in : QVariant(), end.isValid() ? out : QVariant(), textOf(d.start),
                             textOf(d.end), textOf(d.elapsed), textOf(d.job), material ? QVariant() : QVariant(textOf(d.code)),
                             material ? QVariant(textOf(d.code)) : QVariant(), d.quantity});
    }
}

void syncDetailFile(db::Database &db, const QString &file, const QString &job, bool removeSurplus)
{
    LoadWrites writes(db);
    syncDetailRecords(db, writes, QFileInfo(file).fileName(), dos::readDosFile(file), job, removeSurplus);
}

int syncDetailRecords(db::Database &db, LoadWrites &writes, const QString &name, const QByteArray &bytes, const QString &job,
                      bool removeSurplus)
{
    const int length = dos::kJobDetailLength;
    const auto record = [&](qsizetype r) { return bytes.mid(r * length, length); };
    const qint64 last = checkedHeader(bytes, length, dos::lastRecordCodec(length), name);
    if (last == 0)
        return 0;
    QList<DetailLine> lines;
    for (qint64 r = 2; r <= last; ++r)
        if (!isBlank(record(r - 1))) // a gap holds no line
            lines << readDetailLine(record(r - 1), {name, r});

    // What JOB holds for the job, by line: of equal rows, those that stand
    // in the DOS file (INDOSFILE) first, so that a line of the file keeps the
    // row that came from it or was written to it.
    struct StoredRow {
        qint64 id;
        bool inFile;
    };
    QHash<QByteArray, QList<StoredRow>> stored;
    stored.reserve(lines.size());
    db.scan(QStringLiteral("SELECT ID, EMPLID, SUBSTR(\"DATE\", 1, 10), SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, CODE, "
                           "INDOSFILE FROM JOB WHERE JOB = ? ORDER BY ID"),
            {job}, [&](const db::ScanRow &r) {
                stored[joined({storedField(r.text(1)), r.text(2), r.text(3), r.text(4), storedField(r.text(5)), storedField(r.text(6))})]
                    << StoredRow{r.integer(0), !r.isNull(7) && r.integer(7) != 0};
                return true;
            });
    for (QList<StoredRow> &rows : stored)
        std::stable_partition(rows.begin(), rows.end(), [](const StoredRow &r) { return r.inFile; });
    // A material use is two lines of one booking with no time elapsed: the
    // material code (ORDERBY 1), then the quantity (ORDERBY 2).
    QVariantList order(lines.size());
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].elapsed == "00:00" && lines[i + 1].sameBooking(lines[i])) {
            order[i] = 1;
            order[i + 1] = 2;
            ++i;
        }
    }
    const int insert = writes.statement(
        db::insertSql(QStringLiteral("JOB"), {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE", "ORDERBY", "INDOSFILE"}));
    const int held = writes.statement(QStringLiteral("UPDATE JOB SET INDOSFILE = 1 WHERE ID = ?"));
    for (int i = 0; i < lines.size(); ++i) {
        const DetailLine &d = lines[i];
        const QVariant orderBy = order[i];
        auto it = stored.find(d.key());
        if (it != stored.end() && !it.value().isEmpty()) {
            const StoredRow row = it.value().takeFirst();
            if (!row.inFile)
                writes.exec(held, {row.id});
            continue;
        }
        const QDate date = QDate::fromString(textOf(d.date), Qt::ISODate);
        const QTime start = timeOfKey(d.start), end = timeOfKey(d.end);
        if (!start.isValid() || !end.isValid())
            refuseRecord(d.at, QStringLiteral("the line has no start or end time"));
        const bool material = !orderBy.isNull();
        const QVariant in = material ? QVariant(QDateTime(date, start)) : QVariant(start);
        const QVariant out = material ? QVariant(QDateTime(date, end)) : QVariant(end);
        writes.exec(insert, {job, date, textOf(d.empl), in, out, textOf(d.elapsed), textOf(d.code), orderBy, true});
    }
    if (!removeSurplus)
        return int(lines.size());
    // Of the rows no line matched, only those the file held are gone from
    // it; a row it never held (booked while the DOS files were not kept in
    // step) stays.
    const int remove = writes.statement(QStringLiteral("DELETE FROM JOB WHERE ID = ?"));
    for (const QList<StoredRow> &rows : std::as_const(stored))
        for (const StoredRow &row : rows)
            if (row.inFile)
                writes.exec(remove, {row.id});
    return int(lines.size());
}

qint64 heldLines(db::Database &db, const QString &job)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = ? AND INDOSFILE = 1"), {job}).toLongLong();
}

} // namespace dk::dosimport
