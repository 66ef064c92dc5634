// Time-card bookings killed anywhere, then the next start and a refresh:
// every booking is whole in every table and DOS file, or in none. Its
// transaction in MODA (and, for time, the copy in MODASTD), its lines in JOB,
// its minutes in EMPL_SUMMARY, its inventory row in INV and the stock
// figures in STOCK; in compatible mode its line in the day's transaction
// file, its records in the job's detail file, its minutes in the
// employee's minutes file, its inventory line and the figures in stock.dat.
// Nothing the shop held before is lost, and two identical bookings stay two.
#include "CrashHarness.h"

#include "dos/files/DosFormat.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace dk::test::crash {

namespace {
using Keys = QHash<QString, int>;

// Counts each row, so duplicate rows become one key with a count above 1.
Keys keysOf(const QStringList &rows)
{
    Keys k;
    for (const QString &r : rows)
        ++k[r];
    return k;
}

// What now holds beyond was, key by key; and what was held but is gone.
Keys added(const Keys &now, const Keys &was)
{
    // Example: now {A:3, B:1} and was {A:1, B:2} give {A:2}; B is dropped because it did not grow.
    Keys a;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (const int n = it.value() - was.value(it.key()); n > 0)
            a[it.key()] = n;
    return a;
}

// Sorting the parts keeps messages the same whatever QHash's iteration order.
QString describe(const Keys &k)
{
    QStringList parts;
    for (auto it = k.begin(); it != k.end(); ++it)
        parts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    parts.sort();
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// One place the bookings are kept, read now and in the shop as it was made.
struct Store {
    QString name;
    // now is read from the crashed folder; was from the template shop for the same mode.
    Keys now;
    Keys was;
};

// The labour bookings: employee|day|start|end|elapsed|job|code.
const char *const kLabour = "SELECT EMPLID, SUBSTR(\"DATE\", 1, 10), SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, JOB, %1 "
                            "FROM %2 WHERE %3";
// The paper bookings: employee|day|time|job|code|sheets.
const char *const kPaper = "SELECT EMPLID, SUBSTR(\"DATE\", 1, 10), SUBSTR(%1, 12, 5), JOB, MATLCODE, CAST(%2 AS INTEGER) FROM %3 %4";

QStringList rowsAsKeys(const QString &db, const QString &sql)
{
    QStringList out;
    for (const QString &r : rowsIn(db, sql))
        out << r;
    return out;
}

QString field(const QByteArray &rec, int at, int width)
{
    // A field past the record's end comes back shorter or empty; trimming removes the padding.
    return QString::fromLatin1(rec.mid(at, width)).trimmed();
}

QString isoOfDosDate(const QString &mmddyy)
{
    const QDate d = QDate::fromString(mmddyy, QStringLiteral("MM/dd/yy"));
    // yy parses into 1900 to 1999, so years below 1950 move up a century: 03/15/24 becomes
    // 2024-03-15, while 03/15/99 stays 1999. Text that does not parse is returned unchanged.
    return d.isValid() ? d.addYears(d.year() < 1950 ? 100 : 0).toString(Qt::ISODate) : mmddyy;
}

QString isoOfSuffix(const QString &mmdd, const QString &yy)
{
    // Example: the name moda0315.24 gives mmdd 0315 and yy 24, hence 2024-03-15.
    return QStringLiteral("20%1-%2-%3").arg(yy, mmdd.left(2), mmdd.mid(2));
}

QList<QPair<QString, QByteArray>> filesIn(const QString &dosDir, const QString &pattern)
{
    static QHash<QString, QRegularExpression> cache;
    QList<QPair<QString, QByteArray>> out;
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    // Names are joined straight onto dosDir, so callers pass a directory ending in a slash; a file
    // that cannot be opened is skipped.
    for (const QString &n : QDir(dosDir).entryList(QDir::Files, QDir::Name)) {
        if (!re.match(n).hasMatch())
            continue;
        QFile f(dosDir + n);
        if (f.open(QIODevice::ReadOnly))
            out.append({n, f.readAll()});
    }
    return out;
}

// The DOS files' bookings, in the keys of the tables.
struct DosBookings {
    // Each list holds '|'-joined keys in the column order of kLabour or kPaper, so they can sit in
    // the same Store lists as the table queries.
    QStringList labour, paper, inventory, detail;
    QHash<QString, double> minutes; // employee|day
};

DosBookings dosBookings(const QString &dosDir)
{
    DosBookings b;
    for (const auto &[name, bytes] : filesIn(dosDir, QStringLiteral("^moda\\d{4}\\.\\d{2}$"))) {
        const QString day = isoOfSuffix(name.mid(4, 4), name.mid(9, 2));
        // Records are 48 bytes apart, but only 46 need to be present, so a final record may lack
        // its last two bytes.
        for (qsizetype at = 0; at + 46 <= bytes.size(); at += 48) {
            const QByteArray l = bytes.mid(at, 48);
            const QString qty = field(l, 38, 8);
            // A blank quantity field marks a labour booking; anything else is a paper booking with
            // that quantity as its sheets.
            if (qty.isEmpty())
                b.labour << QStringList{field(l, 0, 2), day, field(l, 5, 5), field(l, 11, 5), field(l, 17, 5), field(l, 23, 8), field(l, 32, 5)}
                                .join(QLatin1Char('|'));
            else
                b.paper << QStringList{field(l, 0, 2), day, field(l, 5, 5), field(l, 23, 8), field(l, 32, 5), qty}.join(QLatin1Char('|'));
        }
    }
    for (const auto &[name, bytes] : filesIn(dosDir, QStringLiteral("^inv\\d{4}\\.\\d{2}$"))) {
        const QString day = isoOfSuffix(name.mid(3, 4), name.mid(8, 2));
        for (qsizetype at = 0; at + 68 <= bytes.size(); at += 71) {
            const QByteArray l = bytes.mid(at, 71);
            // Only the text before the first '-' is kept as the material code.
            const QString code = field(l, 26, 25).section(QLatin1Char('-'), 0, 0);
            QString qty = field(l, 62, 6);
            qty.chop(1); // the sign follows the number
            b.inventory << QStringList{field(l, 6, 2), day, field(l, 11, 5), field(l, 17, 8), code, qty}.join(QLatin1Char('|'));
        }
    }
    for (const auto &[name, bytes] : filesIn(dosDir, QStringLiteral("^\\d{8}\\.dat$"))) {
        // The first 35-byte record holds the number of the last record; records 2 to that number
        // are read, and the size check stops at the end of a short file.
        const int last = field(bytes, 0, 35).toInt();
        for (int r = 2; r <= last && r * 35 <= bytes.size(); ++r) {
            const QByteArray rec = bytes.mid((r - 1) * 35, 35);
            b.detail << QStringList{field(rec, 0, 2), isoOfDosDate(field(rec, 4, 8)), field(rec, 12, 5), field(rec, 17, 5), field(rec, 22, 5),
                                    name.left(8), field(rec, 27, 8)}
                            .join(QLatin1Char('|'));
        }
    }
    for (const auto &[name, bytes] : filesIn(dosDir, QStringLiteral("^\\w{4}\\.emp$"))) {
        for (qsizetype at = 0; at + 14 <= bytes.size(); at += 14) {
            const QByteArray rec = bytes.mid(at, 14);
            const QString ymd = field(rec, 0, 6);
            const QString day = QStringLiteral("20%1-%2-%3").arg(ymd.left(2), ymd.mid(2, 2), ymd.mid(4, 2));
            // The employee is the third and fourth characters of the file name, and each 14-byte
            // record's minutes are added to that employee's day.
            b.minutes[name.mid(2, 2) + QLatin1Char('|') + day] += field(rec, 6, 8).toDouble();
        }
    }
    return b;
}

// The stock.dat figures of each item: AVAIL, USED and the twelve months.
QHash<QString, QList<double>> stockFile(const QString &dosDir)
{
    QHash<QString, QList<double>> items;
    for (const auto &[name, bytes] : filesIn(dosDir, QStringLiteral("^stock\\.dat$")))
        for (qsizetype at = 0; at + 187 <= bytes.size(); at += 256) {
            const QByteArray rec = bytes.mid(at, 256);
            QList<double> f{dos::fromMbfSingle(rec.constData() + 46), dos::fromMbfSingle(rec.constData() + 129)};
            for (int m = 0; m < 12; ++m)
                f << dos::fromMbfSingle(rec.constData() + 139 + 4 * m);
            items[field(rec, 50, 6)] = f;
        }
    return items;
}

int minutesOf(const QString &hhmm)
{
    // Example: 07:45 gives 7 × 60 + 45 = 465.
    return hhmm.left(2).toInt() * 60 + hhmm.mid(3, 2).toInt();
}

// Compares the crashed folder's database with the template shop's database for the same mode and
// returns one message per mismatch. A database that fails SQLite's integrity check returns that
// single message and nothing else is compared.
QStringList wholeBookings(const QString &folder, Mode mode)
{
    const QString shop = templateShop(mode);
    const QString db = folder + QStringLiteral("data/hvdata.mdb");
    const QString was = shop + QStringLiteral("data/hvdata.mdb");
    QStringList problems;
    if (const QStringList check = rowsIn(db, QStringLiteral("PRAGMA integrity_check")); check != QStringList{QStringLiteral("ok")})
        return {QStringLiteral("integrity: ") + check.join(QLatin1Char(' '))};
    // Runs one query on both databases, so each Store's now and was are keyed alike.
    const auto both = [&](const QString &name, const QString &sql) {
        return Store{name, keysOf(rowsAsKeys(db, sql)), keysOf(rowsAsKeys(was, sql))};
    };
    // MATLCODE IS NULL keeps paper transactions out of the labour keys; the JOB query below does
    // the same with ORDERBY IS NULL, since a paper booking's JOB lines carry ORDERBY 1 and 2.
    const QString labourModa = QString::fromLatin1(kLabour).arg(QStringLiteral("OPCODE"), QStringLiteral("MODA"), QStringLiteral("MATLCODE IS NULL"));
    // MODA must stay first in each list: the comparison loop and the detail and minutes checks
    // take labour[0] and paper[0] as the bookings every other store must match.
    QList<Store> labour{
        both(QStringLiteral("MODA"), labourModa),
        both(QStringLiteral("MODASTD"), QString::fromLatin1(kLabour).arg(QStringLiteral("OPCODE"), QStringLiteral("MODASTD"), QStringLiteral("1 = 1"))),
        both(QStringLiteral("JOB"), QString::fromLatin1(kLabour).arg(QStringLiteral("CODE"), QStringLiteral("JOB"), QStringLiteral("ORDERBY IS NULL"))),
    };
    // INV is read with -QTY, so an inventory line that takes sheets out with a negative quantity
    // gives the same key as MODA's positive sheets; the empty fourth argument leaves INV without a
    // WHERE clause.
    QList<Store> paper{
        both(QStringLiteral("MODA"), QString::fromLatin1(kPaper).arg(QStringLiteral("LOGINTIME"), QStringLiteral("QTY"), QStringLiteral("MODA"),
                                                                   QStringLiteral("WHERE MATLCODE IS NOT NULL"))),
        both(QStringLiteral("INV"), QString::fromLatin1(kPaper).arg(QStringLiteral("TIME"), QStringLiteral("-QTY"), QStringLiteral("INV"), QString())),
    };
    // A paper booking's pair of JOB lines, as one key.
    const Store jobPairs = both(QStringLiteral("JOB"), QStringLiteral(
        "SELECT a.EMPLID, SUBSTR(a.\"DATE\", 1, 10), SUBSTR(a.LOGINTIME, 12, 5), a.JOB, a.CODE, b.CODE FROM JOB a JOIN JOB b "
        "ON b.JOB = a.JOB AND b.EMPLID = a.EMPLID AND b.\"DATE\" = a.\"DATE\" AND b.LOGINTIME = a.LOGINTIME AND b.ORDERBY = 2 "
        "AND b.ID = (SELECT min(c.ID) FROM JOB c WHERE c.ID > a.ID AND c.JOB = a.JOB) WHERE a.ORDERBY = 1"));
    // The pair query puts the first line's CODE and the next JOB line's CODE where MODA has the
    // code and the sheets, so it matches only when the ORDERBY 1 line holds the code and its
    // following ORDERBY 2 line holds the sheets.
    paper << jobPairs;

    // Stand-alone gets empty DOS bookings, so its days come from the database alone and the
    // minutes-file check further down is skipped.
    const DosBookings dosNow = mode == Mode::Compatible ? dosBookings(folder + QStringLiteral("dos/")) : DosBookings();
    if (mode == Mode::Compatible) {
        const DosBookings dosWas = dosBookings(shop + QStringLiteral("dos/"));
        labour << Store{QStringLiteral("the day files"), keysOf(dosNow.labour), keysOf(dosWas.labour)};
        paper << Store{QStringLiteral("the day files"), keysOf(dosNow.paper), keysOf(dosWas.paper)}
              << Store{QStringLiteral("the inventory files"), keysOf(dosNow.inventory), keysOf(dosWas.inventory)};
        // The detail files hold a labour booking as one record, a paper
        // booking as two: the code, then the sheets.
        const Keys detailAdded = added(keysOf(dosNow.detail), keysOf(dosWas.detail));
        // Swapping the arguments of added yields the records the template held that are now fewer
        // or gone.
        if (const Keys lost = added(keysOf(dosWas.detail), keysOf(dosNow.detail)); !lost.isEmpty())
            problems << QStringLiteral("the detail files lost %1").arg(describe(lost));
        // A labour booking expects one detail record with the same key as its MODA row.
        Keys expected;
        for (auto it = labour[0].now.begin(); it != labour[0].now.end(); ++it)
            if (const int n = it.value() - labour[0].was.value(it.key()); n > 0)
                expected[it.key()] += n;
        const Keys paperAdded = added(paper[0].now, paper[0].was);
        // A paper booking expects two records with start and end both at the booking time and
        // elapsed 00:00: one ending in its code, one in its sheets. Example:
        // 07|2024-03-15|08:10|J100|PAP1|500 expects 07|2024-03-15|08:10|08:10|00:00|J100|PAP1 and
        // the same with 500.
        for (auto it = paperAdded.begin(); it != paperAdded.end(); ++it) {
            const QStringList f = it.key().split(QLatin1Char('|'));
            for (const QString &code : {f[4], f[5]})
                expected[QStringList{f[0], f[1], f[2], f[2], QStringLiteral("00:00"), f[3], code}.join(QLatin1Char('|'))] += it.value();
        }
        if (detailAdded != expected)
            problems << QStringLiteral("the detail files gained %1 for the bookings %2").arg(describe(detailAdded), describe(expected));
    }

    // Each booking is in every store as often as in MODA, and nothing the
    // shop held is gone.
    for (QList<Store> *kind : {&labour, &paper}) {
        // Every store, MODA included, must gain exactly MODA's multiset; because counts are
        // compared, two identical bookings must show up as two in every store.
        const Keys bookings = added(kind->first().now, kind->first().was);
        for (const Store &s : *kind) {
            if (const Keys lost = added(s.was, s.now); !lost.isEmpty())
                problems << QStringLiteral("%1 lost %2").arg(s.name, describe(lost));
            if (const Keys a = added(s.now, s.was); a != bookings)
                problems << QStringLiteral("%1 gained %2 where MODA gained %3").arg(s.name, describe(a), describe(bookings));
        }
    }

    // The minutes of each employee's day: the sum of the day's labour
    // transactions, in EMPL_SUMMARY and in the minutes file alike.
    QHash<QString, double> summary, booked;
    // Rows come back as '|'-joined columns, so sections 0 to 1 give the employee|day key.
    for (const QString &r : rowsIn(db, QStringLiteral("SELECT EmplNo, SUBSTR(\"DATE\", 1, 10), SUM(MINUTES) FROM EMPL_SUMMARY GROUP BY 1, 2")))
        summary[r.section(QLatin1Char('|'), 0, 1)] = r.section(QLatin1Char('|'), 2).toDouble();
    // This sums every labour row MODA now holds, not only new ones, since EMPL_SUMMARY and the
    // minutes file hold the whole day's total; a key held twice counts its ELAPSED twice.
    for (auto it = labour[0].now.begin(); it != labour[0].now.end(); ++it)
        booked[it.key().section(QLatin1Char('|'), 0, 1)] += minutesOf(it.key().section(QLatin1Char('|'), 4, 4)) * it.value();
    // The union of keys makes a day missing from one side compare as 0 through value()'s default,
    // and the minutes are compared for exact equality.
    QStringList days = summary.keys() + booked.keys() + dosNow.minutes.keys();
    days.removeDuplicates();
    for (const QString &d : days) {
        if (summary.value(d) != booked.value(d))
            problems << QStringLiteral("EMPL_SUMMARY holds %1 minutes for %2, MODA %3").arg(summary.value(d)).arg(d).arg(booked.value(d));
        if (mode == Mode::Compatible && dosNow.minutes.value(d) != booked.value(d))
            problems << QStringLiteral("the minutes file holds %1 minutes for %2, MODA %3").arg(dosNow.minutes.value(d)).arg(d).arg(booked.value(d));
    }

    // Stock: each item's carton figures fell by the paper booked, and
    // stock.dat holds the figures of STOCK.
    const Keys paperAdded = added(paper[0].now, paper[0].was);
    // cartons holds the cartons taken from items the template already stocked; sheetsOfNew holds
    // the sheets of items it lacked.
    QHash<QString, double> cartons, sheetsOfNew;
    const auto stockRows = [](const QString &file) {
        QHash<QString, QStringList> rows;
        for (const QString &r : rowsIn(file, QStringLiteral("SELECT STOCKID, THOUSPERCTN, AVAIL, USED, JAN, FEB, MAR, APR, MAY, JUN, JUL, "
                                                            "AUG, SEP, OCT, NOV, \"DEC\" FROM STOCK")))
            rows[r.section(QLatin1Char('|'), 0, 0)] = r.split(QLatin1Char('|')).mid(1);
        return rows;
    };
    const auto stockNow = stockRows(db), stockWas = stockRows(was);
    for (auto it = paperAdded.begin(); it != paperAdded.end(); ++it) {
        const QStringList f = it.key().split(QLatin1Char('|'));
        const double sheets = f[5].toDouble() * it.value();
        if (stockWas.contains(f[4])) {
            // A THOUSPERCTN of zero counts as 1. Example: 500 sheets booked twice is 1000 sheets;
            // with THOUSPERCTN 0.5 that is 1000 / 500 = 2 cartons.
            double t = stockWas[f[4]][0].toDouble();
            cartons[f[4]] += sheets / (1000.0 * (t == 0 ? 1.0 : t));
        } else {
            sheetsOfNew[f[4]] += sheets;
        }
    }
    for (auto it = stockNow.begin(); it != stockNow.end(); ++it) {
        const QString id = it.key();
        const double avail = it.value()[1].toDouble();
        // A new item starts at nothing and falls by its sheets in thousands: 1000 sheets leave -1.
        const double expected = stockWas.contains(id) ? stockWas[id][1].toDouble() - cartons.value(id) : -sheetsOfNew.value(id) / 1000.0;
        // An item missing from the template with no new booking of its code is reported as
        // unexplained rather than compared.
        if (!stockWas.contains(id) && !sheetsOfNew.contains(id))
            problems << QStringLiteral("STOCK gained the item %1 without its booking").arg(id);
        else if (std::fabs(avail - expected) > 1e-3)
            problems << QStringLiteral("STOCK holds %1 cartons of %2 where its bookings leave %3").arg(avail).arg(id).arg(expected);
    }
    // Each code booked but absent from the template must now have a row in STOCK.
    for (auto it = sheetsOfNew.begin(); it != sheetsOfNew.end(); ++it)
        if (!stockNow.contains(it.key()))
            problems << QStringLiteral("STOCK lacks the non-stock item %1 of its booking").arg(it.key());
    if (mode == Mode::Compatible) {
        const auto file = stockFile(folder + QStringLiteral("dos/"));
        for (auto it = file.begin(); it != file.end(); ++it) {
            const QStringList row = stockNow.value(it.key());
            // The file's fourteen figures line up with row[1] to row[14], AVAIL to DEC; only items
            // with a full fifteen-column STOCK row are compared, within 0.001.
            for (int i = 0; i < 14 && row.size() == 15; ++i)
                if (std::fabs(it.value()[i] - row[i + 1].toDouble()) > 1e-3)
                    problems << QStringLiteral("stock.dat holds %1 for %2 where STOCK holds %3").arg(it.value()[i]).arg(it.key(), row[i + 1]);
        }
    }
    return problems;
}
} // namespace

// Compatible case, listing both start and refresh; its check also reads the DOS files.
DK_CRASH_CASE(timecard, CrashCase{QStringLiteral("timecard"), QStringLiteral("timecard"), {}, Mode::Compatible,
                                  {QStringLiteral("start"), QStringLiteral("refresh")},
                                  [](const QString &folder) { return wholeBookings(folder, Mode::Compatible); }});

// Stand-alone case, listing only start; as its mode is StandAlone, wholeBookings makes no DOS
// comparison.
DK_CRASH_CASE(timecardStandAlone, CrashCase{QStringLiteral("timecardStandAlone"), QStringLiteral("timecard"), {}, Mode::StandAlone,
                                            {QStringLiteral("start")},
                                            [](const QString &folder) { return wholeBookings(folder, Mode::StandAlone); }});

} // namespace dk::test::crash
