/*
 * Fills a new database with deterministic, generated data for a large shop, and keeps one finished
 * copy per size in the temporary folder. generateShop adds the reference tables first: break
 * codes, departments with their operations and standards, employees, products, stock, clients and
 * salesmen. It then adds the job register and last the JOB and MODA lines, drawing on the opcode
 * and stock lists built earlier. All of it goes through one transaction that is committed at the
 * end. cachedShop builds the database under a ".part" name and then renames it, and
 * copyOfCachedShop gives each benchmark a fresh copy it may change.
 */
#include "ShopGenerator.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

namespace dk::bench {

using namespace db;

namespace {
// Zero-padded to at least width digits and never cut short: num(7, 3) gives "007" and num(1234, 2)
// gives "1234".
QString num(int n, int width) { return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); }
// Minutes as zero-padded hours and minutes: 135 gives "02:15".
QString hhmm(int minutes) { return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0')); }
}

void generateShop(const QString &path, const ShopSize &size)
{
    createNewDatabase(path);
    auto db = Database::open(path);
    // The fixed seed makes every run draw the same numbers. Each bounded() call moves the sequence
    // on, so adding, removing or reordering a draw changes all the data after it.
    QRandomGenerator rng(20071201);
    const QDate first(2019, 1, 2);
    // Days from the first day to the last. Job start dates and line dates are spread across this
    // span.
    const int days = int(first.daysTo(QDate(2026, 11, 30)));
    // Everything down to the commit at the end is one transaction.
    Transaction t(*db);

    for (int k = 1; k <= 5; ++k)
        db->exec(QStringLiteral("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES (?, ?)"), {defaultBreakCode(k), k});
    QStringList opcodes;
    for (int d = 1; d <= size.departments; ++d) {
        db->exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES (?,?,?,?,?)"),
                 {num(d, 2), QStringLiteral("Department %1").arg(d), 30.0 + d * 5, 20.0, 8.0});
        // Each department gets six operations. Operation 6 has PERCENT 0 and the others have 100.
        // The standard is 100 times the operation number, and the opcode is the department and
        // operation joined: department 3, operation 2 gives "03002".
        for (int o = 1; o <= 6; ++o) {
            db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) VALUES (?,?,?,?,?)"),
                     {num(d, 2), num(o, 3), QStringLiteral("Operation %1-%2").arg(d).arg(o), o == 6 ? 0 : 100, num(d, 2) + num(o, 3)});
            db->exec(QStringLiteral("INSERT INTO DEPTSTD (DEPTID, OPN, STD) VALUES (?,?,?)"), {num(d, 2), num(o, 3), 100.0 * o});
            opcodes << num(d, 2) + num(o, 3);
        }
    }
    for (int e = 1; e <= size.employees; ++e)
        db->exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME, HRSPERDAY) VALUES (?,?,8)"), {num(e, 2), QStringLiteral("Employee %1").arg(e)});
    for (int p = 1; p <= 20; ++p)
        db->exec(QStringLiteral("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES (?,?)"), {num(p, 2), QStringLiteral("Product %1").arg(p)});
    QStringList stock;
    for (int s = 1; s <= size.stockItems; ++s) {
        // Stock ids are multiples of three: item 1 is "0003" and, with 300 items, the last is
        // "0900". The list feeds the random picks below.
        const QString id = num(s * 3, 4);
        stock << id;
        db->exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\", SIZE, THOUSPERCTN, COST1RATE, COST2RATE, COST3RATE, COST1IND, COST2IND, COST3IND) "
                                "VALUES (?,?,?,'8.5x11','5','10','9','8',1,5,20)"),
                 {s, id, QStringLiteral("STOCK ITEM %1").arg(s)});
    }
    // The non-stock row is not in the stock list, so jobs and lines never draw it. The markup
    // insert that follows still gives it a markup of 30.
    db->exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\") VALUES (9999, '9999', 'NON-STOCK')"));
    db->exec(QStringLiteral("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) SELECT STOCKID, 30 FROM STOCK"));
    for (int c = 1; c <= size.clients; ++c)
        db->exec(QStringLiteral("INSERT INTO CLIENT (CLIENTID, NAME, PHONE, CONTACT) VALUES (?,?,?,?)"),
                 {QStringLiteral("C%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(c), QStringLiteral("555-%1").arg(c, 4, 10, QLatin1Char('0')),
                  QStringLiteral("Contact %1").arg(c)});
    for (int s = 1; s <= 6; ++s)
        db->exec(QStringLiteral("INSERT INTO SALESMEN (SlsID, SlsName) VALUES (?,?)"), {QStringLiteral("S%1").arg(s), QStringLiteral("Salesman %1").arg(s)});

    auto insJob = db->prepare(QStringLiteral(
        "INSERT INTO JOBLOG (JOB, STARTDATE, DUEDATE, ACCTNO, ACCTNAME, PRODCODE, STOCKNO, DESCRIPTION, \"DESC\", QTY, STATUS, ESTCOST, CSRCODE) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int j = 1; j <= size.jobs; ++j) {
        // Start dates are spread evenly, computed in 64 bits. Job 1 starts about days/jobs after
        // the first day, and the last job starts on the last day.
        const QDate start = first.addDays(qint64(j) * days / size.jobs);
        const int c = 1 + int(rng.bounded(size.clients));
        const QString desc = QStringLiteral("Generated job %1 for client %2").arg(j).arg(c);
        // Jobs numbered below jobs - 300 get STATUS 1. The last 301 jobs get 0. Each job is due 14
        // days after it starts.
        insJob.exec({num(j, 8), start, start.addDays(14), QStringLiteral("C%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("Client %1").arg(c),
                     num(1 + int(rng.bounded(20)), 2), stock.at(int(rng.bounded(stock.size()))), desc, desc, 1000 * (1 + int(rng.bounded(50))),
                     j < size.jobs - 300 ? 1 : 0, 100.0 + rng.bounded(5000), QStringLiteral("S%1").arg(1 + int(rng.bounded(6)))});
    }
    // MAXJOB is emptied, then given the highest generated job number, leaving it with one row.
    db->exec(QStringLiteral("DELETE FROM MAXJOB"));
    db->exec(QStringLiteral("INSERT INTO MAXJOB (JOB) VALUES (?)"), {num(size.jobs, 8)});

    auto insLine = db->prepare(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) VALUES (?,?,?,?,?,?,?,?)"));
    auto insModa = db->prepare(QStringLiteral(
        "INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE, MATLCODE, QTY, TERM) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QVariant null;
    int lines = 0, moda = 0, i = 0;
    // The loop runs until both quotas are met. Once one quota is met its inserts are skipped while
    // the other keeps going, and the random draws still happen on every pass.
    while (lines < size.jobLines || moda < size.modaRows) {
        // The stride of 7919 scatters lines across jobs instead of filling them in order. For
        // example, i = 1 with 10000 jobs gives job 7920.
        const int j = 1 + (i * 7919) % size.jobs;
        // A line falls 0 to 9 days after its job's start, by i % 10.
        const QDate day = first.addDays(qint64(j) * days / size.jobs + (i % 10));
        const QString empl = num(1 + int(rng.bounded(size.employees)), 2);
        // A line starts between 07:00 (420) and 15:59 (959) and lasts 15 to 194 minutes. The end
        // is clamped at 23:59.
        const int startMin = 420 + int(rng.bounded(540));
        const int len = 15 + int(rng.bounded(180));
        const QTime in = QTime(0, 0).addSecs(startMin * 60), out = QTime(0, 0).addSecs(qMin(startMin + len, 1439) * 60);
        const QString el = hhmm(in.secsTo(out) / 60);
        // Every tenth pass, when i % 10 is 9, is a material line.
        const bool material = i % 10 == 9;
        if (material) {
            const QString s = stock.at(int(rng.bounded(stock.size())));
            const int q = 100 * (1 + int(rng.bounded(100)));
            const QDateTime at(day, in);
            if (lines < size.jobLines) {
                // In JOB, material is a pair of rows at one instant with zero elapsed time.
                // ORDERBY 1 holds the stock id and ORDERBY 2 holds the quantity. Because both rows
                // are added together, the final count can be one above jobLines.
                insLine.exec({num(j, 8), day, empl, at, at, QStringLiteral("00:00"), s, 1});
                insLine.exec({num(j, 8), day, empl, at, at, QStringLiteral("00:00"), QString::number(q), 2});
                lines += 2;
            }
            if (moda < size.modaRows) {
                // A MODA material row has no opcode, the stock id as MATLCODE, the quantity in QTY
                // and TERM 0. Labour rows below get TERM 1 to 6.
                insModa.exec({day, empl, at, at, in.toString("HH:mm"), in.toString("HH:mm"), QStringLiteral("00:00"), num(j, 8), null, s, q, 0});
                ++moda;
            }
        } else {
            const QString code = opcodes.at(int(rng.bounded(opcodes.size())));
            if (lines < size.jobLines) {
                // Labour rows store login and logout as times of day, while material rows store
                // the full date and time. Their ORDERBY is null.
                insLine.exec({num(j, 8), day, empl, in, out, el, code, null});
                ++lines;
            }
            if (moda < size.modaRows) {
                insModa.exec({day, empl, in, out, in.toString("HH:mm"), out.toString("HH:mm"), el, num(j, 8), code, null, null, 1 + int(rng.bounded(6))});
                ++moda;
            }
        }
        ++i;
    }
    // Nothing is committed until here.
    t.commit();
}

QString cachedShop(const ShopSize &size)
{
    // The file name depends on jobs, jobLines and modaRows.
    const QString dir = QDir::tempPath() + QStringLiteral("/dravick-bench");
    QDir().mkpath(dir);
    const QString path = QStringLiteral("%1/shop-%2-%3-%4.mdb").arg(dir).arg(size.jobs).arg(size.jobLines).arg(size.modaRows);
    if (!QFileInfo::exists(path)) {
        // The database is built under a ".part" name, after any leftover from an interrupted run
        // is removed. It is renamed only when complete, so an existing final path always means a
        // finished database.
        const QString tmp = path + QStringLiteral(".part");
        QFile::remove(tmp);
        generateShop(tmp, size);
        {
            auto db = Database::open(tmp);
            // The truncating checkpoint folds the write-ahead log into the main file. That way the
            // single file holds every row before the -wal and -shm files are removed and before it
            // is copied on its own.
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        QFile::remove(tmp + QStringLiteral("-wal"));
        QFile::remove(tmp + QStringLiteral("-shm"));
        QFile::rename(tmp, path);
    }
    return path;
}

QString copyOfCachedShop(const QString &fileName, const ShopSize &size)
{
    const QString from = cachedShop(size);
    const QString to = QFileInfo(from).absolutePath() + '/' + fileName;
    // QFile::copy does not overwrite an existing file. The old copy's -wal and -shm files must
    // also go, so they are not paired with the new file.
    for (const char *ext : {"", "-wal", "-shm"})
        QFile::remove(to + QLatin1String(ext));
    QFile::copy(from, to);
    return to;
}

} // namespace dk::bench
