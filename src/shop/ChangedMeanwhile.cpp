/*
 * Detects and words stale edits. sameRecord compares a row as it was read with the row as it is
 * now, column by column. changedMeanwhileText and changedMeanwhile build the refusal words and the
 * stale outcome. jobStillOnFile checks JOBLOG and, when present, JOBARCH for the job that a save
 * books lines onto.
 */
#include "ChangedMeanwhile.h"

#include "platform/db/Database.h"
#include "platform/db/Row.h"
#include "platform/db/Values.h"

namespace dk::shop {

namespace {
bool sameValue(const QVariant &was, const QVariant &is)
{
    // A null matches only a null; a null on one side alone is a difference.
    if (db::isNull(was) || db::isNull(is))
        return db::isNull(was) == db::isNull(is);
    // Texts are trimmed only when both sides are strings; a string against a number falls through
    // to QVariant comparison.
    if (was.typeId() == QMetaType::QString && is.typeId() == QMetaType::QString)
        return was.toString().trimmed() == is.toString().trimmed();
    return was == is;
}
} // namespace

bool sameRecord(const db::Row &read, const db::Row &now)
{
    for (int i = 0; i < read.size(); ++i) {
        const QString name = read.name(i);
        // Columns the present row lacks are skipped, so a dropped column never counts as a change;
        // columns found only in the present row are not looked at.
        if (name.compare(QLatin1String("RID"), Qt::CaseInsensitive) == 0 || !now.has(name))
            continue;
        if (!sameValue(read.value(i), now.value(name)))
            return false;
    }
    return true;
}

QString changedMeanwhileText(const QString &what, bool removed, StaleAct act, bool dosToo, const QString &nowReads)
{
    const QString did = removed ? QStringLiteral("removed") : QStringLiteral("changed");
    // The act picks the ending: Save says the changes were not saved, Delete says the record was
    // not deleted.
    const QString when = act == StaleAct::Save ? QStringLiteral("after you began to edit it, so your changes were not saved.")
                                               : QStringLiteral("after it was shown, so it was not deleted.");
    // In compatible mode the refresh brings the DOS version's changes in as
    // well, and the program cannot tell whose a change was.
    QString text = dosToo ? QStringLiteral("This %1 was %2 by another station, or by the DOS version through the refresh, %3")
                                .arg(what, did, when)
                          : QStringLiteral("Another station %1 this %2 %3").arg(did, what, when);
    // Example: "line", changed, Save and not dosToo give "Another station changed this line after
    // you began to edit it, so your changes were not saved." A removed record never gets the "It
    // now reads" part.
    if (!removed && !nowReads.isEmpty())
        text += QStringLiteral(" It now reads: %1.").arg(nowReads);
    return text;
}

Outcome changedMeanwhile(const QString &what, bool removed, StaleAct act, bool dosToo, const QString &nowReads)
{
    return Outcome::stale(changedMeanwhileText(what, removed, act, dosToo, nowReads), removed);
}

QString jobGoneText(const QString &job)
{
    return QStringLiteral("Job %1 is no longer on file: another station has deleted or archived it.").arg(job);
}

Outcome jobStillOnFile(db::Database &db, const QString &job, bool shownOnFile)
{
    // A row in JOBLOG is enough: the archive is not looked at.
    if (db.first(QStringLiteral("SELECT 1 FROM JOBLOG WHERE JOB = ?"), {job}))
        return Outcome::done();
    // JOBARCH is queried only when the table exists; otherwise the job counts as not archived.
    const bool archived = db.hasTable(QStringLiteral("JOBARCH"))
                          && db.first(QStringLiteral("SELECT 1 FROM JOBARCH WHERE JOB = ?"), {job}).has_value();
    // A job that is in neither table and was not shown on file is done, so a new job can be
    // booked.
    if (shownOnFile || archived)
        return Outcome::refused(jobGoneText(job));
    return Outcome::done();
}

} // namespace dk::shop
