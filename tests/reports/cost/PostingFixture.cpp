/*
 * Implements the posting fixture's helpers. Each helper that reads the posted-jobs file opens a
 * private connection of its own for that one read and drops it on return, so a test sees only what
 * another connection has committed. The Job.log helpers treat the register as fixed records of 255
 * bytes: record 1 is a header of spaces, each job follows in order with its number in bytes 0 to 7
 * and its status byte at offset 210. writeJobLog and jobLogStatus need the directory that
 * compatible makes.
 */
#include "PostingFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "reports/cost/JobCostView.h"
#include "viewkit/JobPicker.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace dk::test {

std::unique_ptr<cost::JobCostView> PostingTest::openView(const QString &job)
{
    auto v = std::make_unique<cost::JobCostView>(true);
    v->show();
    WidgetDriver::typeInto(v->findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")), job, true);
    return v;
}

db::Rows PostingTest::postedRows(const QString &job)
{
    auto p = db::Database::open(posted(), db::Database::Mode::Private, db::Database::Journal::Rollback);
    return p->query(QStringLiteral("SELECT * FROM POSTED WHERE JOB = ? ORDER BY DEPT_STOCK"), {job});
}

QList<cost::JobCostRow> PostingTest::rowsHeld(const QString &job)
{
    QList<cost::JobCostRow> rows = cost::JobCostStore(db()).detail(job, shop::DateRange::all());
    std::sort(rows.begin(), rows.end(), [](const cost::JobCostRow &a, const cost::JobCostRow &b) { return a.key.toUpper() < b.key.toUpper(); });
    return rows;
}

QStringList PostingTest::pendingJobs()
{
    auto p = db::Database::open(posted(), db::Database::Mode::Private, db::Database::Journal::Rollback);
    QStringList jobs;
    for (const db::Row &r : p->query(QStringLiteral("SELECT JOB FROM PENDING_JOBS ORDER BY ID")))
        jobs << r.text(QStringLiteral("JOB"));
    return jobs;
}

int PostingTest::status(const QString &job)
{
    return int(db().scalar(QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = ?"), {job}).toInt());
}

void PostingTest::writeJobLog(const QStringList &jobs)
{
    QByteArray all(255, ' ');
    for (const QString &j : jobs) {
        QByteArray rec(255, ' ');
        rec.replace(0, 8, j.toLatin1());
        // Every job written starts open, as '0'; a posting marks it '1'.
        rec[210] = '0';
        all += rec;
    }
    QFile f(dosDir() + QStringLiteral("JOB.LOG"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(all);
}

char PostingTest::jobLogStatus(int record)
{
    QFile f(dosDir() + QStringLiteral("JOB.LOG"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // Record 2, the first job after the header, is byte (2 - 1) * 255 + 210 = 465.
    return f.readAll().at((record - 1) * 255 + 210);
}

void PostingTest::compatible()
{
    QDir().mkpath(dosDir());
    state().dosDir = dosDir();
    state().mode = 1;
}

} // namespace dk::test
