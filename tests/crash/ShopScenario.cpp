/*
 * Builds the "shop" scenario of the crash-test child: makeShop creates a new database under the
 * folder's data directory, fills it with the sample shop dated today, and, when asked for
 * compatible mode, writes the same shop out as DOS files in the dos directory. It then records
 * both directories and the mode in the folder's settings.ini. writeDosShop reads each table in key
 * order and writes the master files, then the job register, each job's detail file, the day files
 * and each employee's minutes file. Any failed write ends in an exception, which makeShop reports
 * on stderr with status 1.
 */
#include "Scenarios.h"

#include "database/NewDatabase.h"
#include "dos/files/DayFiles.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosFormat.h"
#include "dos/files/EmplMinutesFile.h"
#include "dos/files/HeaderFile.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/JobRegister.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "platform/text/HoursMinutes.h"
#include "shop/sample/SampleShop.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <stdexcept>

#include <QDir>
#include <cstdio>

namespace dk::crashchild {

namespace {
// Throws rather than returning, so the first failed write stops the whole shop at once, its
// message led by the kind of record.
void check(const dk::Outcome &o, const char *what)
{
    if (!o.ok())
        throw std::runtime_error(std::string(what) + ": " + o.message().toStdString());
}

// The shop's master files, job register, job detail files and day files,
// written as the program writes them in compatible mode.
void writeDosShop(db::Database &db, const dos::Context &ctx)
{
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM DEPTS ORDER BY DEPTID"))) {
        bool adding = true;
        check(dos::writeDOSDept(ctx, {r.text("DEPTID"), r.text("DEPT"), r.text("CostPerHour"), r.text("PercentMarkup"),
                                      r.text("HrsDay"), QString()}, adding), "department");
    }
    // The LEFT JOIN keeps operations that have no DEPTSTD row, so every operation is written
    // whether or not it has a standard.
    for (const auto &r : db.query(QStringLiteral(
             "SELECT O.DEPTID, D.DEPT, O.OPN, O.\"DESC\", O.PERCENT, S.STD FROM OPN O JOIN DEPTS D ON D.DEPTID = O.DEPTID "
             "LEFT JOIN DEPTSTD S ON S.DEPTID = O.DEPTID AND S.OPN = O.OPN ORDER BY O.DEPTID, O.OPN")))
        check(dos::writeDOSOpn(ctx, {r.text("DEPTID"), r.text("DEPT"), r.text("OPN"), r.text("DESC"), r.text("PERCENT"),
                                     r.text("STD"), QString()}), "operation");
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM EMPLOYEES ORDER BY EMPLID"))) {
        bool adding = true;
        check(dos::writeDOSEmpl(ctx, {r.text("EMPLID"), r.text("NAME"), r.text("ADDRESS"), r.text("CITY"), r.text("STATE"),
                                      r.text("ZIP"), r.text("PHONE"), r.text("SSN"), r.text("HRSPERDAY"), QString()}, adding),
              "employee");
    }
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM PROD ORDER BY PRODUCTID"))) {
        bool adding = true;
        check(dos::writeDOSProd(ctx, {r.text("PRODUCTID"), r.text("DESC"), QString()}, adding), "product");
    }
    check(dos::writeDOSConcur(ctx), "break codes");

    // The job register, then each job's detail file.
    QList<QByteArray> jobs;
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB")))
        jobs << dos::jobLogRecordOf(r, QStringLiteral("Job.log"));
    {
        // The register is gathered whole first and written in one counted append; the block ends
        // f's scope before any detail file is written.
        dos::DosFile f(dos::dosPath(ctx.folder, QStringLiteral("Job.log")));
        dos::appendCounted(f, dos::kJobLogLength, jobs, dos::lastRecordCodec(dos::kJobLogLength), true);
    }
    QString job;
    QList<QByteArray> lines;
    // Writes the lines gathered for the current job to that job's detail file. It skips an empty
    // list, so the empty job held before the first row gets no file.
    const auto flush = [&] {
        if (!lines.isEmpty())
            dos::appendJobDetail(ctx.folder, dos::jobDetailName(job), lines);
        lines.clear();
    };
    // Rows come ordered by JOB, so each job's lines arrive together, and a change of JOB flushes
    // the job before it.
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM JOB ORDER BY JOB, ID"))) {
        if (r.text("JOB") != job) {
            flush();
            job = r.text("JOB");
        }
        // An ORDERBY of 2 labels the line by quantity; any other value labels it by code.
        const QString label = r.integer("ORDERBY") == 2 ? QStringLiteral("quantity") : QStringLiteral("code");
        lines << dos::jobDetailRecordOf(r, label, dos::jobDetailName(job));
    }
    // The last job has no following row to flush it, so it is written here.
    flush();
    // Each line stands in its job's detail file now.
    db.exec(QStringLiteral("UPDATE JOB SET INDOSFILE = 1"));

    // The day files and the minutes file of the bookings of the time card.
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM MODA ORDER BY DATE, ID"))) {
        const QString name = dos::modaFileName(r.date("DATE"));
        const bool material = !r.text("MATLCODE").isEmpty();
        dos::appendDayLine(ctx.folder, name, dos::modaLineOf(r, material, name));
    }
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM INV ORDER BY DATE, TIME"))) {
        const QString name = dos::invFileName(r.date("DATE"));
        dos::appendDayLine(ctx.folder, name, dos::invLineOf(r, name));
    }
    // Each employee's minutes file as the DOS version may leave it: the
    // newest day first, the earlier days after it, and the newest day once
    // more at the end (10 of its minutes there). A booking then raises a
    // record that later days follow, or one of a day held twice, and
    // appends a day the file lacks after later days.
    QMap<QString, QByteArray> files;
    QMap<QString, int> held;
    // DATE DESC puts each employee's newest day first, so the first row seen for an employee is
    // the one that gets split.
    for (const auto &r : db.query(QStringLiteral("SELECT * FROM EMPL_SUMMARY ORDER BY EmplNo, DATE DESC"))) {
        const QString empl = r.text("EmplNo").trimmed(), day = dos::ymdText(r.date("DATE"));
        const qint64 minutes = r.integer("MINUTES");
        const bool newest = !files.contains(empl);
        const QString name = empl + empl + QStringLiteral(".emp");
        // For example, a newest day of 45 minutes is written here as 35, and the 10 held back are
        // appended as a second record of that day. A newest day of 10 minutes or fewer is written
        // whole, with nothing held.
        files[empl] += dos::minutesRecord(day, newest && minutes > 10 ? minutes - 10 : minutes, name);
        if (newest && minutes > 10)
            held[empl] = int(r.date("DATE").toJulianDay());
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        QByteArray bytes = it.value();
        if (held.contains(it.key()))
            bytes += dos::minutesRecord(dos::ymdText(QDate::fromJulianDay(held[it.key()])), 10, it.key());
        dos::DosFile f(dos::dosPath(ctx.folder, it.key() + it.key() + QStringLiteral(".emp")));
        f.replaceAll(bytes);
    }
}
} // namespace

int makeShop(const ChildArgs &a)
{
    // Any other first argument, or none, gives the stand-alone shop with no DOS files.
    const bool compatible = a.args.value(0) == QLatin1String("compatible");
    const QString data = a.folder + QStringLiteral("data/");
    const QString dosDir = a.folder + QStringLiteral("dos/");
    QDir().mkpath(data);
    QDir().mkpath(dosDir);
    try {
        createNewDatabase(data + QStringLiteral("hvdata.mdb"));
        fillSampleShop(data + QStringLiteral("hvdata.mdb"), clock().today());
        if (compatible) {
            auto db = db::Database::open(data + QStringLiteral("hvdata.mdb"));
            writeDosShop(*db, dos::Context{dosDir, true, db.get()});
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "crash_child: the shop was not made: %s\n", e.what());
        return 1;
    }
    // The settings are written only after the shop is made. The status is 0 only if the sync
    // reports no error.
    Settings s(a.folder + QStringLiteral("settings.ini"));
    s.put(QStringLiteral("NewDataDir"), data);
    s.put(QStringLiteral("OldMainDir"), dosDir);
    s.put(QStringLiteral("Dravick/Mode"), compatible ? QStringLiteral("1") : QStringLiteral("0"));
    s.sync();
    return s.ok() ? 0 : 1;
}

DK_CRASH_SCENARIO("shop", makeShop);

} // namespace dk::crashchild
