/*
 * Stages a minutes save cut short: it writes a 90-minute record, journals a change to 150 minutes
 * inside a transaction, writes that change, and rolls back. The DOS version then books 7 more
 * minutes on the same day.
 */
#include "CutShortSave.h"
#include "DosMinutes.h"

#include "dos/files/RecordLayouts.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"

#include <QFile>

namespace dk::test {

namespace {
// Write failures are ignored; a file that cannot be opened is left as it was.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
} // namespace

QString leaveASaveCutShortToJudge(const QString &dbPath, const QString &dosFolder, const QDate &day)
{
    // The difference, 150 - 90 = 60, is the minutes the returned notice names. After the DOS
    // booking the record holds 150 + 7 = 157.
    const QByteArray before = minutesRecordOf(day, 90), written = minutesRecordOf(day, 150);
    const QString file = dosFolder + QStringLiteral("0707.emp");
    writeFile(file, before);
    {
        auto save = db::Database::open(dbPath);
        db::Transaction t(*save);
        dos::UndoJournal journal(*save, dosFolder);
        journal.noteWrite({dos::UndoStep::Kind::Minutes, QStringLiteral("0707.emp"), 0, written, before, dos::kMinutesLength, {}, false});
        writeFile(file, written);
        // The program ends: no commit, the journal as it was.
        t.rollback();
    }
    dosVersionBooks(file, day, 7);
    // The day is formatted MM/dd/yyyy to match the words of the notice.
    return QStringLiteral("the minutes file 0707.emp may hold 60 minutes too many for employee 07 on %1")
        .arg(day.toString(QStringLiteral("MM/dd/yyyy")));
}

} // namespace dk::test
