#include "PivotStore.h"
#include "ProductivitySql.h"

#include "platform/db/Database.h"
#include "platform/db/Scan.h"
#include "platform/db/Values.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <QSet>
#include <QVariant>

namespace dk::productivity {

namespace {

// The dimension fields, in the order of the design.
const char *const kFields[] = {"Department", "Operation", "Employee", "Job No", "Year", "Quarter", "Month", "Client"};

bool isField(const QString &caption)
{
    for (const char *f : kFields)
        if (caption == QLatin1String(f))
            return true;
    return false;
}

} // namespace

QStringList pivotMeasureCaptions()
{
    return {QStringLiteral("Charged"), QStringLiteral("Logged"), QStringLiteral("Attended"), QStringLiteral("Unattended")};
}

QStringList pivotFieldCaptions()
{
    QStringList out;
    for (const char *f : kFields)
        out << QString::fromLatin1(f);
    return out;
}

// The entries that count: employee, job and operation known.
static const QString kCounted = QStringLiteral(
    "FROM MODA INNER JOIN EMPLOYEES ON EMPLOYEES.EMPLID = MODA.EMPLID "
    "WHERE MODA.JOB IN (SELECT JOB FROM JOBLOG) AND MODA.OPCODE IN (SELECT OPN.DEPTID || OPN.OPN FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID) ");

namespace {

// The condition that keeps the entries of one member of a field.
QString memberCondition(const QString &field)
{
    static const QHash<QString, QString> conditions{
        {QStringLiteral("Department"),
         QStringLiteral("MODA.OPCODE IN (SELECT OPN.DEPTID || OPN.OPN FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID WHERE DEPTS.DEPT = ?)")},
        {QStringLiteral("Operation"), QStringLiteral("MODA.OPCODE IN (SELECT OPN.DEPTID || OPN.OPN FROM OPN WHERE OPN.\"DESC\" = ?)")},
        {QStringLiteral("Employee"), QStringLiteral("MODA.EMPLID IN (SELECT EMPLID FROM EMPLOYEES WHERE NAME = ?)")},
        {QStringLiteral("Job No"), QStringLiteral("MODA.JOB = ?")},
        {QStringLiteral("Year"), QStringLiteral("SUBSTR(MODA.DATE, 1, 4) = ?")},
        {QStringLiteral("Quarter"), QStringLiteral("CAST((CAST(SUBSTR(MODA.DATE, 6, 2) AS INTEGER) + 2) / 3 AS INTEGER) = CAST(? AS INTEGER)")},
        {QStringLiteral("Month"), QStringLiteral("SUBSTR(MODA.DATE, 6, 2) = ?")},
        {QStringLiteral("Client"), QStringLiteral("MODA.JOB IN (SELECT JOB FROM JOBLOG WHERE ACCTNAME = ?)")},
    };
    return conditions.value(field);
}

// Keys compare as the engine compares its NOCASE texts: ASCII letters
// without regard to case, every other byte as it stands.
QByteArray foldedKey(QByteArrayView text)
{
    QByteArray k(text.data(), text.size());
    for (char &c : k)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return k;
}

QByteArray foldedKey(const QString &text)
{
    return foldedKey(QByteArrayView(text.toUtf8()));
}

} // namespace

QStringList PivotStore::members(db::Database &db, const QString &field)
{
    // The distinct members as the engine's DISTINCT finds them (texts equal
    // without regard to ASCII case are one, the first read standing for
    // them), read as they are stored and told apart here: a job register
    // holds many jobs of each client.
    QString sql;
    bool distinct = true;
    if (field == QLatin1String("Department"))
        sql = QStringLiteral("SELECT DEPT AS M FROM DEPTS");
    else if (field == QLatin1String("Operation"))
        sql = QStringLiteral("SELECT \"DESC\" AS M FROM OPN");
    else if (field == QLatin1String("Employee"))
        sql = QStringLiteral("SELECT NAME AS M FROM EMPLOYEES");
    else if (field == QLatin1String("Job No")) {
        sql = QStringLiteral("SELECT JOB AS M FROM JOBLOG");
        distinct = false;
    } else if (field == QLatin1String("Client"))
        sql = QStringLiteral("SELECT ACCTNAME AS M FROM JOBLOG");
    else if (field == QLatin1String("Year")) {
        // From one year's first entry to the next's, through the date index.
        QStringList years;
        QVariant next = db.scalar(QStringLiteral("SELECT MIN(DATE) FROM MODA"));
        while (!next.isNull()) {
            const int year = db::readDate(next).year();
            if (year <= 0 || year >= 9999)
                break;
            years << QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
            next = db.scalar(QStringLiteral("SELECT MIN(DATE) FROM MODA WHERE DATE >= ?"), {QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))});
        }
        return years;
    }
    else if (field == QLatin1String("Quarter"))
        return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    else if (field == QLatin1String("Month")) {
        QStringList months;
        for (int m = 1; m <= 12; ++m)
            months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        return months;
    } else
        return {};
    QStringList out;
    QSet<QByteArray> seen;
    db.scan(sql, {}, [&](const db::ScanRow &r) {
        const QByteArrayView m = r.text(0);
        if (m.isEmpty())
            return true;
        const QByteArray key = distinct ? foldedKey(m) : m.toByteArray();
        if (!seen.contains(key)) {
            seen.insert(key);
            out << QString::fromUtf8(m);
        }
        return true;
    });
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

namespace {

// The leading whole number of a date part ("2024", "07").
int leadingInt(QByteArrayView t)
{
    return int(std::clamp(text::leadingNumberOf(t).value_or(0), -1e9, 1e9));
}

// A time of day "hh:mm" as decimal hours (07:30 is 7.5), read as elapsed
// texts are, so that "7:30" is 7.5 too.
double hoursOfDay(QByteArrayView t)
{
    return text::storedMinutes(t).value_or(0) / 60.0;
}

// The sums of the entries that share their operation, employee and the date
// parts and job the fields ask for.
struct EntryKey {
    int op = 0, empl = 0, job = 0;
    int year = 0, month = 0;
    bool operator==(const EntryKey &o) const { return op == o.op && empl == o.empl && job == o.job && year == o.year && month == o.month; }
};
size_t qHash(const EntryKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.op, k.empl, k.job, k.year, k.month);
}

// A name looked up by its stored key (as the engine compares NOCASE texts),
// with the index the sums use. A key of up to eight bytes is looked up as a
// number: most keys (codes, ids, job numbers) are that short, and each entry
// read looks up three of them.
template <typename T>
struct Lookup {
    QHash<quint64, int> shortIndex;
    QHash<QByteArray, int> longIndex; // longer keys, and keys with a NUL byte
    QList<T> items;
    // The folded key as a number; false when it does not fit.
    static bool packed(QByteArrayView key, quint64 *number)
    {
        if (key.size() > 8)
            return false;
        quint64 n = 0;
        for (qsizetype i = 0; i < key.size(); ++i) {
            uchar c = uchar(key[i]);
            if (c == 0)
                return false;
            if (c >= 'a' && c <= 'z')
                c = uchar(c - 'a' + 'A');
            n |= quint64(c) << (8 * i);
        }
        *number = n;
        return true;
    }
    void add(QByteArrayView key, T item)
    {
        quint64 n = 0;
        const bool isShort = packed(key, &n);
        const QByteArray folded = isShort ? QByteArray() : foldedKey(key);
        if (isShort ? shortIndex.contains(n) : longIndex.contains(folded))
            return;
        if (isShort)
            shortIndex.insert(n, int(items.size()));
        else
            longIndex.insert(folded, int(items.size()));
        items << std::move(item);
    }
    int find(QByteArrayView key) const
    {
        quint64 n = 0;
        if (packed(key, &n))
            return shortIndex.value(n, -1);
        return longIndex.value(foldedKey(key), -1);
    }
};

} // namespace

PivotFacts PivotStore::load(db::Database &db, const QStringList &fields, const QStringList &breakCodes, const QHash<QString, QString> &only)
{
    PivotFacts facts;
    for (const QString &f : fields)
        if (isField(f) && !facts.fields.contains(f))
            facts.fields << f;
    const auto uses = [&](const char *f) { return facts.fields.contains(QLatin1String(f)); };
    const bool byJob = uses("Job No") || uses("Client");
    const bool byYear = uses("Year");
    const bool byMonth = uses("Month") || uses("Quarter");

    // The small tables first: an entry counts when its employee, its job and
    // its operation (with its department) are found here.
    struct Op { QString dept, desc; double charged = 0; };
    QSet<QByteArray> breaks;
    for (const QString &c : breakCodes)
        breaks.insert(foldedKey(c));
    // Read where the engine holds the values: the job register alone has as
    // many rows as there are jobs, read again on every load.
    const auto utf8 = [](QByteArrayView bytes) { return QString::fromUtf8(bytes); };
    Lookup<Op> ops;
    db.scan(QStringLiteral("SELECT OPN.DEPTID || OPN.OPN AS CODE, DEPTS.DEPT AS DEPT, OPN.\"DESC\" AS DESCR, "
                           "OPN.PERCENT AS PCT FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID"),
            {}, [&](const db::ScanRow &r) {
                const QByteArrayView code = r.text(0);
                // Lunch, break, start and end of shift are never charged.
                ops.add(code, {utf8(r.text(1)), utf8(r.text(2)), breaks.contains(foldedKey(code)) ? 0.0 : r.number(3) / 100});
                return true;
            });
    struct Employee { QString name; double avail = 0; };
    Lookup<Employee> employees;
    db.scan(QStringLiteral("SELECT EMPLID, NAME, HRSPERDAY FROM EMPLOYEES"), {}, [&](const db::ScanRow &r) {
        employees.add(r.text(0), {utf8(r.text(1)), r.number(2)});
        return true;
    });
    // The number and client of each job only when a field shows them.
    const bool byClient = uses("Client");
    const bool byJobNo = uses("Job No");
    struct Job { QString job, client; };
    Lookup<Job> jobs;
    db.scan(byClient ? QStringLiteral("SELECT JOB, ACCTNAME FROM JOBLOG") : QStringLiteral("SELECT JOB FROM JOBLOG"), {}, [&](const db::ScanRow &r) {
        const QByteArrayView job = r.text(0);
        jobs.add(job, {byJobNo ? utf8(job) : QString(), byClient ? utf8(r.text(1)) : QString()});
        return true;
    });

    // The entries: read once, straight from the engine, and summed here.
    QString filter;
    QVariantList params;
    for (auto it = only.begin(); it != only.end(); ++it) {
        bool isYear = false;
        const int year = it.key() == QLatin1String("Year") ? it.value().toInt(&isYear) : 0;
        if (isYear && year > 0) {
            // A year is a range of dates, which the date index finds.
            filter += QStringLiteral("AND MODA.DATE >= ? AND MODA.DATE < ? ");
            params << QDateTime(QDate(year, 1, 1), QTime(0, 0)) << QDateTime(QDate(year + 1, 1, 1), QTime(0, 0));
            continue;
        }
        const QString c = memberCondition(it.key());
        if (c.isEmpty())
            continue;
        filter += QStringLiteral("AND ") + c + QLatin1Char(' ');
        params << it.value();
    }
    struct Sums {
        qint64 minutes = 0;
        double attended = 0, unattended = 0;
    };
    QHash<EntryKey, Sums> sums;
    db.scan(QStringLiteral("SELECT MODA.OPCODE, MODA.EMPLID, MODA.JOB, MODA.DATE, MODA.ELAPSED, MODA.SLOGINTIME, MODA.SLOGOUTTIME "
                           "FROM MODA WHERE MODA.OPCODE IS NOT NULL ")
                + filter,
            params, [&](const db::ScanRow &r) {
                EntryKey k;
                k.op = ops.find(r.text(0));
                k.empl = employees.find(r.text(1));
                const int job = jobs.find(r.text(2));
                if (k.op < 0 || k.empl < 0 || job < 0)
                    return true;
                if (byJob)
                    k.job = job;
                // An entry without a date has no year and no month (-1).
                const QByteArrayView date = r.text(3);
                if (byYear)
                    k.year = date.size() >= 4 ? leadingInt(date.first(4)) : -1;
                if (byMonth)
                    k.month = date.size() >= 7 ? leadingInt(date.sliced(5, 2)) : -1;
                Sums &s = sums[k];
                // Hours are summed in whole minutes; an entry without an
                // elapsed time adds nothing.
                s.minutes += text::storedMinutes(r.text(4)).value_or(0);
                const QByteArrayView timeIn = r.text(5), timeOut = r.text(6);
                if (!timeIn.isNull() && !timeOut.isNull()) {
                    // An end before the start is on the next day.
                    const double in = hoursOfDay(timeIn), out = hoursOfDay(timeOut);
                    const double attend = out >= in ? out - in : out - in + 24;
                    s.attended += attend;
                    s.unattended += qMax(0.0, employees.items.at(k.empl).avail - attend);
                }
                return true;
            });

    // The members the fields show, as numbers first: entries that differ
    // only in what no field shows are merged before any text is made.
    enum class Part { Department, Operation, Employee, Job, Year, Quarter, Month, Client };
    QList<Part> parts;
    for (const QString &f : facts.fields)
        parts << Part(std::find_if(std::begin(kFields), std::end(kFields), [&](const char *c) { return f == QLatin1String(c); })
                      - std::begin(kFields));
    struct Names {
        QHash<QString, int> ids;
        QStringList texts;
        int id(const QString &t)
        {
            auto it = ids.constFind(t);
            if (it != ids.constEnd())
                return *it;
            texts << t;
            return *ids.insert(t, int(texts.size() - 1));
        }
    } depts, descs, people, clients;
    QList<int> opDept, opDesc, emplName, jobClient;
    for (const Op &op : ops.items) {
        opDept << depts.id(op.dept);
        opDesc << descs.id(op.desc);
    }
    for (const Employee &e : employees.items)
        emplName << people.id(e.name);
    if (byClient)
        for (const Job &j : jobs.items)
            jobClient << clients.id(j.client);
    auto idOf = [&](Part p, const EntryKey &k) {
        switch (p) {
        case Part::Department: return opDept.at(k.op);
        case Part::Operation: return opDesc.at(k.op);
        case Part::Employee: return emplName.at(k.empl);
        case Part::Job: return k.job;
        case Part::Year: return k.year;
        case Part::Quarter: return k.month < 0 ? -1 : (k.month + 2) / 3;
        case Part::Month: return k.month;
        case Part::Client: return jobClient.at(k.job);
        }
        return 0;
    };
    auto textOf = [&](Part p, int id) {
        switch (p) {
        case Part::Department: return depts.texts.at(id);
        case Part::Operation: return descs.texts.at(id);
        case Part::Employee: return people.texts.at(id);
        case Part::Job: return jobs.items.at(id).job;
        case Part::Year: return id < 0 ? QString() : QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0'));
        case Part::Quarter: return id < 0 ? QString() : QString::number(id);
        case Part::Month: return id < 0 ? QString() : QStringLiteral("%1").arg(id, 2, 10, QLatin1Char('0'));
        case Part::Client: return clients.texts.at(id);
        }
        return QString();
    };
    QHash<QList<int>, int> at;
    QList<int> ids(parts.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const EntryKey &k = it.key();
        for (int i = 0; i < parts.size(); ++i)
            ids[i] = idOf(parts[i], k);
        const Sums &s = it.value();
        const std::array<double, MeasureCount> v{s.minutes * ops.items.at(k.op).charged / 60.0, s.minutes / 60.0, s.attended, s.unattended};
        auto found = at.constFind(ids);
        if (found == at.constEnd()) {
            at.insert(ids, int(facts.keys.size()));
            QStringList key;
            key.reserve(parts.size());
            for (int i = 0; i < parts.size(); ++i)
                key << textOf(parts[i], ids[i]);
            facts.keys << key;
            facts.values << v;
        } else {
            for (int m = 0; m < MeasureCount; ++m)
                facts.values[*found][m] += v[m];
        }
    }
    return facts;
}

bool PivotStore::hasEntries(db::Database &db)
{
    return db.first(QStringLiteral("SELECT 1 AS X ") + kCounted + QStringLiteral("LIMIT 1")).has_value();
}

} // namespace dk::productivity
