// Saves of compatible mode that write the DOS files back (the labour-line
// editor with an add, a correction and a delete, then a line the DOS files
// do not hold corrected and moved to another day and employee, and a row
// of a material booking moved to another day with its booking, Order
// Entry with a delete of a job with lines,
// the Departments view with a rename and a delete, the Products view on a product an older save split,
// the break-code dialog with a delete of several
// codes), each scenario two or three saves, killed anywhere, then the next
// start: the shop is as a station leaves it after some number of whole
// saves, no more and no fewer, in the database tables the saves write and
// in every byte of the DOS folder. So each saved record is whole in every
// table and file, or in none. Each employee's minutes file holds the
// minutes of the labour lines the day files hold, as the shop began.
#include "CrashHarness.h"
#include "CrashRules.h"
#include "DosMinutes.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <functional>

namespace dk::test::crash {

QStringList shopState(const QString &folder, const QStringList &tables)
{
    const QString db = folder + QStringLiteral("data/hvdata.mdb");
    QStringList state;
    if (const QStringList check = rowsIn(db, QStringLiteral("PRAGMA integrity_check")); check != QStringList{QStringLiteral("ok")})
        state << QStringLiteral("integrity: ") + check.join(QLatin1Char(' '));
    for (const QString &table : tables) {
        QStringList columns;
        for (const QString &c : rowsIn(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            if (c.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 && c.compare(QLatin1String("MODAID"), Qt::CaseInsensitive) != 0)
                columns << QLatin1Char('"') + c + QLatin1Char('"');
        QStringList rows = rowsIn(db, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table));
        rows.sort();
        for (const QString &r : rows)
            state << table + QLatin1Char(':') + r;
    }
    const QString dos = folder + QStringLiteral("dos/");
    for (const QString &n : QDir(dos).entryList(QDir::Files, QDir::Name)) {
        QFile f(dos + n);
        state << n + QLatin1Char('=') + QString::fromLatin1((f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>")).toBase64());
    }
    return state;
}

namespace {
// The shop after each number of whole saves, each followed by the next
// start, made once per program.
const QList<QStringList> &statesAfterSaves(const QString &scenario, int saves, const QStringList &tables)
{
    static QTemporaryDir root;
    static QHash<QString, QList<QStringList>> made;
    QList<QStringList> &states = made[scenario];
    for (int k = int(states.size()); k <= saves; ++k) {
        const QString folder = freshShop(root.path(), QStringLiteral("%1-%2").arg(scenario).arg(k), Mode::Compatible);
        const ChildEnd end = runChild(scenario, folder, {QString::number(k)});
        const ChildEnd next = runChild(QStringLiteral("start"), folder);
        if (!end.finished() || !next.finished())
            throw std::runtime_error(QStringLiteral("%1 after %2 saves did not run: %3 %4")
                                         .arg(scenario).arg(k).arg(QString::fromLocal8Bit(end.output), QString::fromLocal8Bit(next.output))
                                         .toStdString());
        states << shopState(folder, tables);
        // Each save changes the shop: else the rule would hold of nothing.
        if (k > 0 && states[k] == states[k - 1])
            throw std::runtime_error(QStringLiteral("save %1 of %2 changed nothing").arg(k).arg(scenario).toStdString());
    }
    return states;
}

// Each employee's day holds as many minutes in the employee's minutes file
// as in the labour lines of the day file.
QStringList minutesAgree(const QString &folder)
{
    return minutesAgainstDayFiles(folder + QStringLiteral("dos/"));
}

// A booking stands once: at most one row of MODA (modaSql: the days of its
// rows) and one line of the day files (isLine: a line of it), and these and
// its rows of JOB (jobSql, when given: their days) all on one day.
QStringList standsOnce(const QString &folder, const QString &what, const QString &modaSql, const QString &jobSql,
                       const std::function<bool(const QByteArray &line)> &isLine)
{
    const QString db = folder + QStringLiteral("data/hvdata.mdb");
    const QStringList moda = rowsIn(db, modaSql);
    const QStringList rows = jobSql.isEmpty() ? QStringList() : rowsIn(db, jobSql);
    QStringList days;
    const QString dos = folder + QStringLiteral("dos/");
    for (const QString &n : QDir(dos).entryList({QStringLiteral("moda????.??")}, QDir::Files)) {
        QFile f(dos + n);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (isLine(line))
                days << QDate(2000 + n.mid(9, 2).toInt(), n.mid(4, 2).toInt(), n.mid(6, 2).toInt()).toString(Qt::ISODate);
    }
    QStringList all = moda + rows + days;
    all.removeDuplicates();
    if (moda.size() <= 1 && days.size() <= 1 && all.size() <= 1)
        return {};
    return {QStringLiteral("%1 stands in MODA on %2, in JOB on %3 and in the day files on %4")
                .arg(what, moda.join(QStringLiteral(", ")), rows.join(QStringLiteral(", ")), days.join(QStringLiteral(", ")))};
}

// The line the labour-line scenario books at 13:00 on job 1009, corrects
// and moves to another day stands once; so does the material booking of
// 08:25 on job 1001 (stock 0310), whose code row it moves to another day:
// both its rows go with it.
QStringList movedLinesOnce(const QString &folder)
{
    return standsOnce(folder, QStringLiteral("the line of 13:00 on job 1009"),
                      QStringLiteral("SELECT SUBSTR(DATE, 1, 10) FROM MODA WHERE JOB = '00001009' AND SLOGINTIME = '13:00'"), QString(),
                      [](const QByteArray &line) { return line.mid(5, 5) == "13:00" && line.mid(23, 8) == "00001009"; })
        + standsOnce(folder, QStringLiteral("the material booking of 08:25 on job 1001"),
                     QStringLiteral("SELECT SUBSTR(DATE, 1, 10) FROM MODA WHERE JOB = '00001001' AND SLOGINTIME = '08:25' "
                                    "AND MATLCODE = '0310'"),
                     QStringLiteral("SELECT SUBSTR(DATE, 1, 10) FROM JOB WHERE JOB = '00001001' AND ORDERBY IN (1, 2) "
                                    "AND SUBSTR(LOGINTIME, 12, 5) = '08:25'"),
                     [](const QByteArray &line) {
                         return line.mid(5, 5) == "08:25" && line.mid(23, 8) == "00001001" && line.mid(32, 5).trimmed() == "0310";
                     });
}

} // namespace

// Each employee's minutes agree with the day files, and the moved lines
// stand once.
QStringList labourLineHolds(const QString &folder)
{
    return minutesAgree(folder) + movedLinesOnce(folder);
}

// The rule: the shop is as after some number of whole saves, and what also
// says holds of it.
CrashCase wholeSaves(const QString &scenario, int saves, const QStringList &tables,
                     const std::function<QStringList(const QString &folder)> &also)
{
    return CrashCase{scenario, scenario, {}, Mode::Compatible, {QStringLiteral("start")}, [=](const QString &folder) {
                         const QList<QStringList> &states = statesAfterSaves(scenario, saves, tables);
                         const QStringList now = shopState(folder, tables);
                         if (const QStringList problems = also ? also(folder) : QStringList(); !problems.isEmpty())
                             return problems;
                         if (states.contains(now))
                             return QStringList();
                         // What differs from the nearest whole state.
                         QStringList nearest;
                         qsizetype fewest = -1;
                         for (const QStringList &s : states) {
                             QStringList diff;
                             for (const QString &l : now)
                                 if (!s.contains(l))
                                     diff << QStringLiteral("now ") + l.left(160);
                             for (const QString &l : s)
                                 if (!now.contains(l))
                                     diff << QStringLiteral("not ") + l.left(160);
                             if (fewest < 0 || diff.size() < fewest) {
                                 fewest = diff.size();
                                 nearest = diff;
                             }
                         }
                         return QStringList{QStringLiteral("the shop is not as after any number of whole saves: ") +
                                            nearest.join(QStringLiteral("; "))};
                     }};
}

namespace {
// The case killed at every place its run reaches, beside those spread over it.
CrashCase killedAtEveryPlace(CrashCase c)
{
    c.alwaysAt = {QStringLiteral("DOS file written"), QStringLiteral("DOS file renamed"), QStringLiteral("DOS file cut"),
                  QStringLiteral("DOS file removed"), QStringLiteral("database commit")};
    return c;
}
} // namespace

// A line added, corrected and deleted, a line the DOS files do not hold
// corrected, that line moved to another day and employee, and a material
// row moved to another day, each save killed at every place it reaches:
// its journal made, each DOS write, the commit, the journal gone. The moved
// line stands once: in the day file of the day it went to, not in that of
// the day it left; so does the material booking, both its rows with it.
DK_CRASH_CASE(labourLineSave, killedAtEveryPlace(wholeSaves(QStringLiteral("labourline"), 7,
                                                            {QStringLiteral("JOB"), QStringLiteral("MODA"), QStringLiteral("MODASTD"),
                                                             QStringLiteral("EMPL_SUMMARY")},
                                                            labourLineHolds)));
// Two jobs saved, then job 1003 deleted with its lines, each save killed at
// every place it reaches: the job's lines, their transactions and their
// employees' minutes go with it from the database, the day files and the
// minutes files, or none of them does.
DK_CRASH_CASE(orderEntrySave, killedAtEveryPlace(wholeSaves(QStringLiteral("orderentry"), 3,
                                                            {QStringLiteral("JOBLOG"), QStringLiteral("JOB"), QStringLiteral("MODA"),
                                                             QStringLiteral("EMPL_SUMMARY")},
                                                            minutesAgree)));
// A department renamed, one added and one deleted, each save killed at
// every place it reaches: the renamed one's operations files stand under
// one name, the old or the new, and the deleted one's go with its records.
DK_CRASH_CASE(departmentSave, killedAtEveryPlace(wholeSaves(QStringLiteral("department"), 3,
                                                            {QStringLiteral("DEPTS"), QStringLiteral("OPN"), QStringLiteral("DEPTSTD")})));
// A product an older save split (PROD 7, two records of 07 in Product.dat)
// edited, a product added and the split one deleted, each save killed at
// every place it reaches: Product.dat's rewrite that leaves one record of
// 07 is whole, with its row, or absent, with its row as it was.
DK_CRASH_CASE(productSave, killedAtEveryPlace(wholeSaves(QStringLiteral("product"), 3, {QStringLiteral("PROD")})));
// Two codes added one at a time, then deleted together: both go from CONCUR
// and concur.brk, or neither does.
DK_CRASH_CASE(breakCodes, wholeSaves(QStringLiteral("breakcodes"), 3, {QStringLiteral("CONCUR")}));

} // namespace dk::test::crash
