// The posting of every job killed anywhere, then the next start: each job is
// wholly posted (closed in JOBLOG and, in compatible mode, in "Job.log",
// with every row an unkilled posting gives it in POSTED) or wholly as it
// was (its status, its flag and its rows as before the posting), and no
// posting is left pending. Posting again replaces rows posted before: a
// kill leaves the earlier rows or the new ones, whole.
#include "CrashHarness.h"
#include "CrashRules.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <optional>
#include <stdexcept>

namespace dk::test::crash {

namespace {

struct JobState {
    QString status;    // JOBLOG.STATUS
    QString flag;      // the status byte of its first record in "Job.log" (compatible mode)
    QStringList rows;  // its rows in POSTED
    bool operator==(const JobState &) const = default;
    QString text() const { return QStringLiteral("status %1, flag %2, %3 rows").arg(status, flag).arg(rows.size()); }
};
using ShopState = QMap<QString, JobState>;

QByteArray jobLogOf(const QString &folder)
{
    const QDir dos(folder + QStringLiteral("dos/"));
    for (const QString &name : dos.entryList(QDir::Files))
        if (name.compare(QStringLiteral("job.log"), Qt::CaseInsensitive) == 0) {
            QFile f(dos.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
    return {};
}

QString flagOf(const QByteArray &jobLog, const QString &job)
{
    const QByteArray key = job.toLatin1();
    for (qsizetype at = 255; at + 255 <= jobLog.size(); at += 255)
        if (jobLog.mid(at, 8) == key)
            return QString(QLatin1Char(jobLog.at(at + 210)));
    return QStringLiteral("<none>");
}

ShopState stateOf(const QString &folder, Mode mode)
{
    ShopState shop;
    const QByteArray jobLog = jobLogOf(folder);
    for (const QString &r : rowsIn(folder + QStringLiteral("data/hvdata.mdb"), QStringLiteral("SELECT JOB, STATUS FROM JOBLOG ORDER BY JOB"))) {
        const QString job = r.section(QLatin1Char('|'), 0, 0);
        shop[job].status = r.section(QLatin1Char('|'), 1);
        shop[job].flag = mode == Mode::Compatible ? flagOf(jobLog, job) : QString();
    }
    if (hasPostingTables(folder))
        for (const QString &r : postedRowsIn(folder, QStringLiteral("SELECT * FROM POSTED ORDER BY JOB, DEPT_STOCK")))
            shop[r.section(QLatin1Char('|'), 0, 0)].rows << r;
    return shop;
}

// The shop as it is before the posting under test and after an unkilled
// one, each followed by a start, made once per mode and arguments.
struct References {
    ShopState before, after;
    QString problem;
};

const References &references(Mode mode, const QStringList &args)
{
    static QTemporaryDir root;
    static QHash<QString, References> made;
    const QString key = QStringLiteral("%1-%2").arg(mode == Mode::Compatible ? "compatible" : "standalone", args.join(QLatin1Char('-')));
    if (made.contains(key))
        return made[key];
    References &r = made[key];
    // A shop, posted with postArgs unless they are empty, then started.
    const auto run = [&](const QString &name, const std::optional<QStringList> &postArgs) {
        const QString folder = freshShop(root.path(), key + name, mode);
        if (postArgs) {
            const ChildEnd e = runChild(QStringLiteral("post"), folder, *postArgs);
            if (!e.finished())
                r.problem = QStringLiteral("the unkilled posting failed: ") + QString::fromLocal8Bit(e.output);
        }
        if (!runChild(QStringLiteral("start"), folder).finished())
            r.problem = QStringLiteral("the start after the unkilled posting failed");
        return stateOf(folder, mode);
    };
    r.before = run(QStringLiteral("-before"), args.contains(QStringLiteral("again")) ? std::optional(QStringList{QStringLiteral("setup")})
                                                                                   : std::nullopt);
    r.after = run(QStringLiteral("-after"), args);
    // Every job of the sample shop can be posted (some have no rows): every
    // job, or the one posted alone.
    const bool alone = args.value(0) == QLatin1String("only");
    for (auto it = r.after.cbegin(); it != r.after.cend(); ++it)
        if ((!alone || it.key() == args.value(1)) &&
            (it->status != QLatin1String("1") || (mode == Mode::Compatible && it->flag != QLatin1String("1"))))
            r.problem = QStringLiteral("the unkilled posting left job %1 with %2").arg(it.key(), it->text());
    return r;
}

QStringList wholeOrAsBefore(const QString &folder, Mode mode, const QStringList &args)
try {
    const References &ref = references(mode, args);
    if (!ref.problem.isEmpty())
        return {ref.problem};
    QStringList problems;
    if (const QStringList check = rowsIn(folder + QStringLiteral("data/hvdata.mdb"), QStringLiteral("PRAGMA integrity_check"));
        check != QStringList{QStringLiteral("ok")})
        problems << QStringLiteral("hvdata.mdb integrity: ") + check.join(QLatin1Char(' '));
    if (const QStringList check = postedRowsIn(folder, QStringLiteral("PRAGMA integrity_check"));
        !check.isEmpty() && check != QStringList{QStringLiteral("ok")})
        problems << QStringLiteral("PostedJobs.mdb integrity: ") + check.join(QLatin1Char(' '));
    if (hasPostingTables(folder))
        for (const QString &job : postedRowsIn(folder, QStringLiteral("SELECT JOB FROM PENDING_JOBS")))
            problems << QStringLiteral("the posting of job %1 is still pending").arg(job);
    const ShopState now = stateOf(folder, mode);
    if (now.keys() != ref.after.keys())
        problems << QStringLiteral("the jobs are not the jobs posted: ") + now.keys().join(QLatin1Char(' '));
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const JobState before = ref.before.value(it.key()), after = ref.after.value(it.key());
        if (*it != before && *it != after)
            problems << QStringLiteral("job %1 has %2: neither as before (%3) nor as posted (%4)")
                            .arg(it.key(), it->text(), before.text(), after.text());
    }
    return problems;
} catch (const std::exception &e) {
    return {QStringLiteral("the files could not be read: ") + QString::fromLocal8Bit(e.what())};
}

} // namespace

CrashCase postingCase(const QString &name, Mode mode, const QStringList &args)
{
    return CrashCase{name, QStringLiteral("post"), args, mode, {QStringLiteral("start")},
                     [mode, args](const QString &folder) { return wholeOrAsBefore(folder, mode, args); }};
}

DK_CRASH_CASE(postCompatible, postingCase(QStringLiteral("postCompatible"), Mode::Compatible, {}));
DK_CRASH_CASE(postStandAlone, postingCase(QStringLiteral("postStandAlone"), Mode::StandAlone, {}));
DK_CRASH_CASE(repostCompatible, postingCase(QStringLiteral("repostCompatible"), Mode::Compatible, {QStringLiteral("again")}));

} // namespace dk::test::crash
