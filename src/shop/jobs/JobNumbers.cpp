/*
 * Draws job numbers from the MAXJOB counter inside one transaction. The stored counter is read,
 * put back into eight-digit form and stepped past every number that is reserved or already in
 * JOBLOG or JOBARCH. The number found is written back to the counter before the commit. When the
 * counter's own value is a reserved number, counting starts again from the highest job in JOBLOG
 * instead.
 */
#include "JobNumbers.h"

#include "platform/db/Database.h"
#include "platform/text/Numbers.h"

#include <algorithm>

namespace dk::jobs {

namespace {

constexpr qint64 kLastJobNumber = 99999999;

QString asJob(qint64 n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }

// The value of a stored counter: its leading number ("1500", "00001500");
// a counter below 0 counts from 0.
qint64 counterValue(const QString &stored)
{
    // A counter of "-5" gives 0 and one above 99999999 gives 99999999, so asJob never gets more
    // than eight digits.
    return qint64(std::clamp(text::leadingNumber(stored), 0.0, double(kLastJobNumber)));
}

} // namespace

bool isReservedJobNumber(const QString &job, const QString &breakJob)
{
    return job == QStringLiteral("00099998") || job == breakJob;
}

Outcome nextJobNo(db::Database &db, const QString &breakJob, QString *job)
{
    try {
        db::Transaction t(db);
        const auto counter = db.first(QStringLiteral("SELECT rowid AS RID, JOB FROM MAXJOB"));
        qint64 next = 1;
        if (counter) {
            // The counter is put in eight-digit form before the reserved check, so a stored
            // "99998" is matched as "00099998".
            const QString stored = asJob(counterValue(counter->text(QStringLiteral("JOB"))));
            if (isReservedJobNumber(stored, breakJob)) {
                const QVariant top = db.scalar(
                    QStringLiteral("SELECT MAX(CAST(JOB AS INTEGER)) FROM JOBLOG WHERE JOB <> ? AND JOB <> ?"),
                    {QStringLiteral("00099998"), breakJob});
                // A JOBLOG that holds only reserved jobs, or none, gives Null, and the count
                // starts at 1.
                next = top.isNull() ? 1 : top.toLongLong() + 1;
            } else {
                next = counterValue(stored) + 1;
            }
        }
        const bool haveArchive = db.hasTable(QStringLiteral("JOBARCH"));
        auto used = [&](qint64 n) {
            const QString j = asJob(n);
            if (isReservedJobNumber(j, breakJob))
                return true;
            if (db.first(QStringLiteral("SELECT 1 FROM JOBLOG WHERE JOB = ?"), {j}))
                return true;
            return haveArchive && db.first(QStringLiteral("SELECT 1 FROM JOBARCH WHERE JOB = ?"), {j}).has_value();
        };
        // Example: counter 00001500, with 00001501 in JOBARCH and 00001502 in JOBLOG, hands out
        // 00001503.
        while (next <= kLastJobNumber && used(next))
            ++next;
        // Every number up to 99999999 is taken, and nothing is written to the counter.
        if (next > kLastJobNumber)
            return Outcome::refused(QStringLiteral("There are no job numbers left to hand out."));
        const QString drawn = asJob(next);
        // The first draw on an empty MAXJOB inserts the counter row; later draws update the row
        // read above, found by its rowid.
        if (counter)
            db.exec(QStringLiteral("UPDATE MAXJOB SET JOB = ? WHERE rowid = ?"), {drawn, counter->value(QStringLiteral("RID"))});
        else
            db.insert(QStringLiteral("MAXJOB"), {"JOB"}, {drawn});
        t.commit();
        *job = drawn;
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

} // namespace dk::jobs
