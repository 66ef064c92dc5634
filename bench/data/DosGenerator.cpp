/*
 * Writes a folder of DOS data files of a chosen size, for benchmarks that import from it. Small
 * helpers pad numbers and text and overwrite bytes at fixed offsets inside records that start out
 * filled with spaces. generateDosFolder writes, in order, the break file, employees, departments
 * with their operation and standard files, products, salesmen, stock and jobs, then today's day
 * file and one detail file per job booked today. A fixed-seed generator makes the same day and
 * sizes give the same bytes. cachedDosFolder keeps one folder per day and sizes under the temp
 * folder, and generates it only while its marker file is missing.
 */
#include "DosGenerator.h"

#include "dos/files/DosFormat.h"
#include "dos/files/EmployeeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

namespace dk::bench {

namespace {
// Pads with zeros on the left but never cuts: num(7, 3) gives "007", while num(1234, 2) stays
// "1234" and overwrites two extra bytes when put.
QByteArray num(int n, int width)
{
    return QByteArray::number(n).rightJustified(width, '0');
}

// Pads with spaces on the right and cuts anything longer: text("ABCDEFGHIJ", 8) gives "ABCDEFGH".
QByteArray text(const QByteArray &t, int width)
{
    return t.leftJustified(width, ' ', true);
}

// Replaces exactly as many bytes as it inserts, so a record inside its bounds keeps its fixed
// length.
void put(QByteArray &rec, int at, const QByteArray &bytes)
{
    rec.replace(at, bytes.size(), bytes);
}

void write(const QString &path, const QByteArray &bytes)
{
    // Truncate makes a rerun over an existing folder replace each file whole.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray hhmm(int minutes)
{
    // Minutes past midnight become "HH:MM": 125 gives "02:05". The latest end written here is 359
    // + 600 + 124 = 1083 minutes, which gives "18:03".
    return num(minutes / 60, 2) + ':' + num(minutes % 60, 2);
}

// start and minutes count minutes from midnight; job is the job number; code is the
// department-and-operation code.
struct Line {
    int empl;
    QDate date;
    int start;
    int minutes;
    int job;
    QByteArray code;
};

QByteArray detailRecord(const Line &l)
{
    // A 35-byte detail record: employee number twice at 0, the date at 4, start at 12, end at 17
    // and elapsed time at 22 (five bytes each), then the code, padded to 8, at 27. Employee 3
    // gives "0303".
    QByteArray r(35, ' ');
    put(r, 0, num(l.empl, 2) + num(l.empl, 2));
    put(r, 4, dos::dateText(l.date).toLatin1());
    put(r, 12, hhmm(l.start));
    put(r, 17, hhmm(l.start + l.minutes));
    put(r, 22, hhmm(l.minutes));
    put(r, 27, text(l.code, 8));
    return r;
}

QByteArray modaLine(const Line &l)
{
    // Unlike the detail record, a day-file line carries the 8-digit job number at 23 and no date,
    // because the day is in the file's name. It is 46 bytes plus CRLF.
    QByteArray r(46, ' ');
    put(r, 0, num(l.empl, 2) + num(l.empl, 2));
    put(r, 5, hhmm(l.start));
    put(r, 11, hhmm(l.start + l.minutes));
    put(r, 17, hhmm(l.minutes));
    put(r, 23, num(l.job, 8));
    put(r, 32, text(l.code, 5));
    return r + "\r\n";
}
} // namespace

void generateDosFolder(const QString &folder, const QDate &day, const DosShopSize &size)
{
    QDir().mkpath(folder);
    const QString dir = QDir(folder).absolutePath() + '/';
    // The fixed seed makes every run with the same day and sizes write identical files, which the
    // cache key in cachedDosFolder depends on.
    QRandomGenerator rng(19990827);

    write(dir + "concur.brk", "88887\r\n88888\r\n88889\r\n88890\r\n99999\r\n");

    // The count given to the header is one more than the number of records, the same as for the
    // job and detail files below.
    QByteArray employees = dos::employeeHeader(size.employees + 1);
    for (int e = 1; e <= size.employees; ++e) {
        QByteArray r(dos::kEmployeeLength, ' ');
        put(r, 0, QByteArray::number(e));
        put(r, 3, num(e, 2));
        put(r, 5, "EMPLOYEE " + QByteArray::number(e));
        put(r, 107, "8");
        employees += r;
    }
    write(dir + "Employee.dat", employees);

    QList<QByteArray> opcodes;
    QByteArray depts, hours;
    for (int d = 1; d <= size.departments; ++d) {
        const QByteArray name = "DEPARTMENT " + QByteArray::number(d);
        QByteArray r(35, ' ');
        put(r, 0, num(d, 2));
        put(r, 2, name);
        // Each department's value grows by five: department 2 gets "40".
        put(r, 26, QByteArray::number(30 + 5 * d));
        put(r, 32, "20");
        depts += r;
        hours += text("8", 6);
        QByteArray keys, descs, pcts, stds;
        // Each department has 14 operation slots. Only the first six are filled; slots 7 to 14
        // carry just the department number, an empty description and "0". Each file holds three
        // CRLF blocks of 14 lines: keys, then descriptions, then percentages.
        for (int o = 1; o <= 14; ++o) {
            if (o <= 6) {
                keys += num(d, 2) + num(o, 3) + "\r\n";
                descs += "OPERATION " + QByteArray::number(o) + "\r\n";
                pcts += QByteArray(o == 6 ? "0" : "100") + "\r\n";
                // Collects every filled department-and-operation code, so department 3, operation
                // 4 gives "03004". The random bookings below draw from this list.
                opcodes << num(d, 2) + num(o, 3);
                // A 256-byte standard record filled with '*', holding the operation number and a
                // standard of 100 times it.
                QByteArray s(256, '*');
                put(s, 0, num(o, 3));
                put(s, 3, text(QByteArray::number(100 * o), 10));
                stds += s;
            } else {
                keys += num(d, 2) + "\r\n";
                descs += "\r\n";
                pcts += "0\r\n";
            }
        }
        // Named from the first three letters of the department name plus its number: department 3
        // is "DEP03.dat".
        write(dir + QString::fromLatin1(name.left(3) + num(d, 2) + ".dat"), keys + descs + pcts);
        write(dir + QString::fromLatin1(name.left(3) + num(d, 2) + ".std"), stds);
    }
    write(dir + "Dept.dat", depts);
    write(dir + "DeptHrs.dat", hours);

    // The product file begins with one 43-byte header text, followed by 20 product records of the
    // same width.
    QByteArray products = text("21 Code=Last Record with File Initialized", 43);
    for (int p = 1; p <= 20; ++p)
        products += text(num(p, 2) + " PRODUCT " + QByteArray::number(p), 43);
    write(dir + "Product.dat", products);
    QByteArray salesmen;
    for (int s = 1; s <= 10; ++s)
        salesmen += text(num(s, 2) + text("SALESMAN " + QByteArray::number(s), 25), 92) + text("000-00-0000", 11);
    write(dir + "Salesman.dat", salesmen);

    QByteArray stock;
    stock.reserve(size.stockItems * 256);
    for (int s = 0; s < size.stockItems; ++s) {
        QByteArray r(256, ' ');
        // The record number is written as a 16-bit value at 0, followed by twelve MBF singles from
        // offset 2 to 49; only the twelfth of these is random, from 0 to 499.
        put(r, 0, dos::int16Bytes(s + 1));
        const float numbers[12] = {0.01f, 20, 30, 95, 2, 90, 0.004f, 2.5f, 40.0f + s % 7, 35, 30, float(rng.bounded(500))};
        for (int i = 0; i < 12; ++i)
            put(r, 2 + 4 * i, dos::mbfSingle(numbers[i]));
        put(r, 50, text(num(s, 4), 6));
        put(r, 56, text("STOCK ITEM " + QByteArray::number(s), 22));
        put(r, 78, "8.5x11");
        for (int i : {125, 129})
            put(r, i, dos::mbfSingle(float(rng.bounded(100))));
        put(r, 133, dos::int16Bytes(1));
        put(r, 135, dos::int16Bytes(10));
        put(r, 137, dos::int16Bytes(50));
        // Twelve random MBF values, from 0 to 19, fill offsets 139 to 186.
        for (int m = 0; m < 12; ++m)
            put(r, 139 + 4 * m, dos::mbfSingle(float(rng.bounded(20))));
        stock += r;
    }
    write(dir + "stock.dat", stock);

    // The job file uses 255-byte records, after a header that counts jobs + 1.
    QByteArray jobs = dos::lastRecordHeader(size.jobs + 1, 255);
    jobs.reserve((size.jobs + 1) * 255);
    for (int j = 1; j <= size.jobs; ++j) {
        QByteArray r(255, ' ');
        // A start date up to 699 days before day, with a due date 14 days after the start.
        const QDate start = day.addDays(-int(rng.bounded(700)));
        put(r, 0, num(j, 8));
        put(r, 8, dos::dateText(start).toLatin1());
        put(r, 24, dos::dateText(start.addDays(14)).toLatin1());
        put(r, 32, "C" + num(int(rng.bounded(800)), 4));
        put(r, 42, "CLIENT " + QByteArray::number(rng.bounded(800)));
        put(r, 81, num(1 + int(rng.bounded(20)), 2));
        put(r, 91, QByteArray::number(rng.bounded(5000)) + ".50");
        put(r, 99, num(int(rng.bounded(size.stockItems)), 4));
        put(r, 124, "JOB " + QByteArray::number(j) + " FIRST LINE");
        put(r, 171, "SECOND LINE");
        put(r, 200, QByteArray::number(100 * (1 + rng.bounded(100))));
        // Jobs numbered below size.jobs - 2000 get "1" and the rest get "0"; with 10,000 jobs,
        // jobs 1 to 7,999 get "1".
        put(r, 210, j < size.jobs - 2000 ? "1" : "0");
        put(r, 227, "00");
        put(r, 229, QByteArray::number(rng.bounded(40)));
        put(r, 237, num(1 + int(rng.bounded(10)), 2));
        jobs += r;
    }
    write(dir + "Job.log", jobs);

    // Today's bookings over the jobs touched today; each detail file also
    // holds older lines of its job.
    QList<int> today;
    // Today's jobs are the highest numbers: with 100 jobs and jobsToday = 3, they are 100, 99 and
    // 98.
    for (int k = 0; k < size.jobsToday; ++k)
        today << size.jobs - k;
    QHash<int, QList<Line>> byJob;
    QByteArray dayFile;
    for (int i = 0; i < size.dayLines; ++i) {
        // Each booking gets a random employee, a start from 06:00 to 15:59, a length of 5 to 124
        // minutes, one of today's jobs and one of the collected codes.
        const Line l{1 + int(rng.bounded(size.employees)), day, 360 + int(rng.bounded(600)), 5 + int(rng.bounded(120)),
                     today[int(rng.bounded(today.size()))], opcodes[int(rng.bounded(opcodes.size()))]};
        dayFile += modaLine(l);
        byJob[l.job] << l;
    }
    write(dir + "moda" + dos::dayFileSuffix(day), dayFile);
    for (int job : today) {
        QList<Line> lines;
        // Each detail file gets 70 older lines, from 1 to 60 days back, followed by that job's
        // lines from today's day file.
        for (int k = 0; k < 70; ++k)
            lines << Line{1 + int(rng.bounded(size.employees)), day.addDays(-1 - int(rng.bounded(60))), 360 + int(rng.bounded(600)),
                          5 + int(rng.bounded(120)), job, opcodes[int(rng.bounded(opcodes.size()))]};
        lines += byJob.value(job);
        QByteArray detail = dos::lastRecordHeader(lines.size() + 1, 35);
        for (const Line &l : lines)
            detail += detailRecord(l);
        // Named by the 8-digit job number, for example "00000100.dat".
        write(dir + QString::fromLatin1(num(job, 8)) + ".dat", detail);
    }
}

QString cachedDosFolder(const QDate &day, const DosShopSize &size)
{
    // The folder name holds the day and four of the sizes.
    const QString dir = QDir::tempPath() + QStringLiteral("/dravick-bench/dos-%1-%2-%3-%4-%5/")
                                               .arg(day.toString(QStringLiteral("yyyyMMdd")))
                                               .arg(size.stockItems)
                                               .arg(size.jobs)
                                               .arg(size.dayLines)
                                               .arg(size.jobsToday);
    if (!QFileInfo::exists(dir + QStringLiteral("done"))) {
        generateDosFolder(dir, day, size);
        // The marker is written only after generation finishes, so an interrupted run is generated
        // again next time, overwriting what it left behind.
        write(dir + QStringLiteral("done"), "");
    }
    return dir;
}

} // namespace dk::bench
