/*
 * Turns a RepairOutcome into the words the user reads and the entries written to the error log.
 * repairOutcomeWords picks one of three forms: repairedText for success, a short message when
 * another station has the file open, or one error frame giving the error number, its cause and
 * what became of the file. When nothing could be saved, backupsText is appended, listing the
 * copies that could be put back. foundSentences builds the sentences that follow the first from
 * the outcome's flags and lists, in a fixed order. Both the message and logRepairOutcome use it,
 * and the log asks it to leave out tables made anew, which are logged on their own.
 */
#include "RepairMessages.h"

#include "ErrorLog.h"
#include "Messages.h"
#include "ProgramState.h"
#include "RepairFiles.h"

#include "platform/db/DbError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace dk {

namespace {

using namespace repair_files;

// Where the copies of the file are: the backups of repairs (any station's,
// known by their names) and of full imports (hvdata.000, hvdata.001, ...),
// newest first, beside the file (the one a symbolic link names). A copy
// that holds the file as it stands is no earlier state to put back: it is
// named apart, for what it is.
QString backupsText(const QString &dbPath)
{
    // The file a link names is the one looked at, so the folder searched is that of the real file,
    // not the link's.
    const QString path = fileItNames(dbPath);
    const QFileInfo fi(path);
    const QDir folder(fi.absolutePath());
    QStringList earlier, same;
    // The pattern is the file's complete base name plus a dot and anything. Links are skipped, and
    // QDir::Time sorts newest first, which is the order the user is shown.
    for (const QFileInfo &f : folder.entryInfoList({fi.completeBaseName() + QStringLiteral(".*")}, QDir::Files | QDir::NoSymLinks, QDir::Time)) {
        // The part after the base name and its dot: for a copy named hvdata.001 this is "001".
        const QString rest = f.fileName().mid(fi.completeBaseName().size() + 1);
        const auto run = runFileOf(f.fileName(), path);
        // Only the backup itself counts as a repair backup. Its journal and write-ahead log carry
        // a log suffix and are skipped here.
        const bool repairBackup = run && run->log.isEmpty() && run->kind == RunFile::Kind::Backup;
        bool number = false;
        rest.toInt(&number);
        // An import copy needs a numeric rest at least three characters long. "001" passes, while
        // "1" and a non-numeric rest such as "db" fail.
        if (!repairBackup && !(number && rest.size() >= 3))
            continue;
        // A copy whose bytes and logs match the file as it stands is no earlier state. It is
        // listed apart so the user is not led to put it back.
        if (sameWithLogs(f.absoluteFilePath(), path))
            same << f.fileName();
        else
            earlier << QStringLiteral("%1 (%2)").arg(f.fileName(), f.lastModified().toString(QStringLiteral("MM/dd/yyyy hh:mm")));
    }
    // The verb follows the count: one copy reads "is", two or more read "are". With no such copy,
    // nothing is added.
    const QString asItStands = same.isEmpty()
        ? QString()
        : QStringLiteral("\n\n%1 in that folder %2 a copy of the file as it stands now, with the same damage: putting it back "
                         "changes nothing.")
              .arg(same.join(QStringLiteral(", ")), same.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    // No earlier state is left beside the file, so the user is sent to the data folder's last kept
    // copy instead.
    if (earlier.isEmpty())
        return QStringLiteral("There is no backup of an earlier state of it in the folder %1: put back the copy of the data folder "
                              "kept last, then start Dravick again.")
                   .arg(folder.absolutePath()) +
               asItStands;
    // Earlier copies are listed one per line, each with its last-modified time, in the order
    // entryInfoList returned them.
    return QStringLiteral("The backups of an earlier state of it are in the folder %1, newest first:\n%2\n\nPut the one you want "
                          "back in place of %3 (or put back the copy of the data folder kept last), then start Dravick again.")
               .arg(folder.absolutePath(), earlier.join(QLatin1Char('\n')), fi.fileName()) +
           asItStands;
}

// Records by table, as the user reads them.
QString recordsText(const QList<RecordsLost> &records)
{
    QStringList parts;
    for (const RecordsLost &l : records) {
        switch (l.where) {
        case RecordsLost::Where::Table:
            // A negative count means the number of lost records could not be told, so the table is
            // named without a number.
            parts << (l.count < 0 ? QStringLiteral("some in %1 (how many cannot be told)").arg(l.table)
                                  : QStringLiteral("%1 in %2").arg(l.count).arg(l.table));
            break;
        case RecordsLost::Where::NoTable:
            // Records on pages that belong to no known table, counted but not named.
            parts << QStringLiteral("%1 on pages that cannot be told to be any one table's").arg(l.count);
            break;
        case RecordsLost::Where::UnnamedTables:
            // Tables the damaged file no longer names, which can give neither a count nor a name.
            parts << QStringLiteral("those of tables whose place the damaged file no longer names");
            break;
        }
    }
    // Each entry is joined with "; " into one clause, ready for the callers' "%1".
    return parts.join(QStringLiteral("; "));
}

QString countersRebuiltText()
{
    return QStringLiteral("The counters that number new labour lines and transactions could not be read: each was set to the highest "
                          "number found in its table and in the records that refer to it.");
}

QString twoWaysText(const RepairOutcome &out)
{
    return QStringLiteral("Records the file holds two ways, its table and its indexes disagreeing (a page of the file may have been "
                          "put back to an older state); each is kept as its table holds it, check them: %1.")
        .arg(recordsText(out.heldTwoWays));
}

QString indexesText(const RepairOutcome &out)
{
    return QStringLiteral("These indexes could not be taken over as they were and were built anew from the records, which lost none "
                          "by it: %1.")
        .arg(out.indexesBuiltAnew.join(QStringLiteral(", ")));
}

QString objectsText(const RepairOutcome &out)
{
    return QStringLiteral("These views and triggers of the file could not be made again: %1.").arg(out.objectsNotMade.join(QStringLiteral(", ")));
}

QString indexesNotMadeText(const RepairOutcome &out)
{
    return QStringLiteral("These indexes could not be made again: %1.").arg(out.indexesNotMade.join(QStringLiteral(", ")));
}

QString virtualTablesText(const RepairOutcome &out)
{
    QString text;
    if (!out.virtualTablesNotMade.isEmpty())
        text = QStringLiteral("These virtual tables of the file could not be made again: %1.").arg(out.virtualTablesNotMade.join(QStringLiteral(", ")));
    if (!out.shadowTablesLeftOut.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) +
                QStringLiteral("The tables that held the data of a virtual table not made were left out: %1.")
                    .arg(out.shadowTablesLeftOut.join(QStringLiteral(", ")));
    return text;
}

QString textsNotRunText(const RepairOutcome &out)
{
    return QStringLiteral("The file's text for these is not the statement that makes them; it was not run, and they were not made: %1.")
        .arg(out.textsNotRun.join(QStringLiteral(", ")));
}

// Where a log of the file (its journal, its write-ahead log) is kept with
// the file as it was, when the outcome keeps it.
QString logKeptText(const RepairOutcome &out, const QString &what, const QString &suffix)
{
    // Empty when no backup was kept. Otherwise the log's suffix is added to the backup's name: a
    // backup X gives X-journal for the journal and X-wal for the log.
    return out.backupKept.isEmpty() ? QString()
                                    : QStringLiteral(" The %1 is kept with the file as it was, as %2.").arg(what, out.backupKept + suffix);
}

QString hotJournalText(const RepairOutcome &out)
{
    return QStringLiteral("A write to the file had been cut short and had left its rollback journal beside it: that write was "
                          "undone, so the records it was changing are as they were before it.") +
           logKeptText(out, QStringLiteral("journal"), QStringLiteral("-journal"));
}

QString logFoldedText(const RepairOutcome &out)
{
    return QStringLiteral("The file's log held changes that were not yet written into the file: they were folded into it before the "
                          "repair read it.") +
           logKeptText(out, QStringLiteral("log"), QStringLiteral("-wal"));
}

QString encodingOverruledText(const EncodingOverruled &e)
{
    return QStringLiteral("The file's header named %1 for its text, while its text is %2: every record was carried over as it "
                          "was written, and the repaired file keeps %2.")
        .arg(db::encodingName(e.named), db::encodingName(e.texts));
}

// Whether the repair is not sure of the file: the check found what
// nothing it counted or mended accounts for, or what no witness answers.
bool unsure(const RepairOutcome &out)
{
    // An outcome is unsure when the check found damage that nothing counted or mended explains, or
    // when a finding has no witness to answer it.
    return out.unaccounted || !out.unanswered.isEmpty();
}

QString unaccountedText(const RepairOutcome &out)
{
    // Shows at most three findings: the check's own findings when the damage is unaccounted,
    // otherwise the unanswered ones.
    return QStringLiteral("The check of the file found damage that the repair cannot account for: %1.")
        .arg((out.unaccounted ? out.checkFindings : out.unanswered).mid(0, 3).join(QStringLiteral("; ")));
}

// What was found and mended, sentence by sentence, beyond the first (the
// tables made anew among them when asked).
QStringList foundSentences(const RepairOutcome &out, bool tablesMadeAnew)
{
    // The order of the checks below is the order the sentences are read in, both in the message
    // and in the log.
    QStringList said;
    if (out.hotJournal)
        said << hotJournalText(out);
    if (out.logFolded)
        said << logFoldedText(out);
    if (out.encodingOverruled)
        said << encodingOverruledText(*out.encodingOverruled);
    if (!out.heldTwoWays.isEmpty())
        said << twoWaysText(out);
    if (out.countersRebuilt)
        said << countersRebuiltText();
    // Tables made anew are left out when tablesMadeAnew is false, because logRepairOutcome logs
    // them in a separate entry.
    if (tablesMadeAnew && !out.tablesMadeAnew.isEmpty())
        said << QStringLiteral("These tables could not be found and were made anew, empty: %1.").arg(out.tablesMadeAnew.join(QStringLiteral(", ")));
    if (!out.indexesBuiltAnew.isEmpty())
        said << indexesText(out);
    if (!out.indexesNotMade.isEmpty())
        said << indexesNotMadeText(out);
    if (!out.virtualTablesNotMade.isEmpty() || !out.shadowTablesLeftOut.isEmpty())
        said << virtualTablesText(out);
    if (!out.objectsNotMade.isEmpty())
        said << objectsText(out);
    if (!out.textsNotRun.isEmpty())
        said << textsNotRunText(out);
    // The unsure sentence always comes last, after everything that was mended.
    if (unsure(out))
        said << unaccountedText(out);
    return said;
}

// The first sentence of a repair's message: what it found, and where the
// file as it was is kept (not said when its caller let the copy go).
QString repairedText(const RepairOutcome &out)
{
    // Each lead sentence that mentions the backup does so only when one was kept, so a caller that
    // let the copy go gets no dangling name.
    const bool kept = !out.backupKept.isEmpty();
    const QString keptAs = kept ? QStringLiteral(" The file as it was before the repair is kept as %1.").arg(out.backupKept) : QString();
    QString lead;
    // The lead is chosen by weight, first match wins: lost rows, then records held two ways, then
    // unsure, page-by-page reading, a kept file, anything found, and finally plain success.
    if (out.rowsLost)
        lead = QStringLiteral("Data files repaired, but some records could not be read and were not recovered.") + keptAs;
    else if (!out.heldTwoWays.isEmpty())
        lead = QStringLiteral("Data files repaired, but some records are held two ways in the file.") + keptAs;
    else if (unsure(out))
        lead = QStringLiteral("Data files repaired, but some records may be missing or changed.") + keptAs;
    else if (out.readByPages)
        lead = QStringLiteral("Data files repaired. The file could not be read whole and was read page by page; no record was "
                              "found missing") +
               (kept ? QStringLiteral(", but the file as it was before the repair is kept as %1, in case one was missed.").arg(out.backupKept)
                     : QStringLiteral("."));
    else if (out.keepsFile())
        lead = QStringLiteral("Data files repaired; no record was found missing") +
               (kept ? QStringLiteral(", but the file as it was before the repair is kept as %1.").arg(out.backupKept) : QStringLiteral("."));
    else if (out.anythingFound())
        lead = QStringLiteral("Data files repaired.");
    else
        lead = QStringLiteral("Data files successfully repaired.");
    QString more;
    // The count of lost records by table comes first among the later paragraphs, before what
    // foundSentences adds.
    if (out.rowsLost)
        more += QStringLiteral("\n\nRecords not recovered: %1.").arg(recordsText(out.lost));
    for (const QString &s : foundSentences(out, true))
        more += QStringLiteral("\n\n") + s;
    return lead + more;
}

} // namespace

// A success goes straight to repairedText. A file open at another station returns before the error
// frame, since that case has no error number or cause to give.
QString repairOutcomeWords(const QString &path, const RepairOutcome &out)
{
    if (out.ok)
        return repairedText(out);
    if (out.openAtAStation)
        return QStringLiteral("The database file %1 cannot be repaired now: another station has it open. Close Dravick on every other "
                              "station first, then repair again.\n\nNothing was changed; the file is left as it is.")
            .arg(path);
    // Every failure and refusal in one frame: its number and true cause,
    // then what became of the file.
    const QString description = out.nothingSaved
        ? QStringLiteral("The database file %1 cannot be repaired: not one of its tables or records can be read.").arg(path)
        : out.errorText;
    QString left;
    // The backup is named in two ways, depending on whether the file was left changed or put back.
    // notADatabase only applies when no backup was kept.
    if (!out.backupKept.isEmpty() && out.fileChanged)
        left = QStringLiteral("The file is no longer as the repair found it; a copy of it as found, with its logs, is kept as %1.")
                   .arg(out.backupKept);
    else if (!out.backupKept.isEmpty())
        left = QStringLiteral("The file was put back as the repair found it; a copy of it as found, with its logs, is kept as %1.")
                   .arg(out.backupKept);
    else if (out.notADatabase)
        left = QStringLiteral("There is nothing in it to repair; it is left as it is.");
    else
        left = QStringLiteral("Nothing was changed; the file is left as it is.");
    // The frame reads as "(number) cause what-became-of-it", for example "(11) ... Nothing was
    // changed; the file is left as it is."
    const QString error = QStringLiteral("Error while attempting to repair file %1:\n\n(%2) %3 %4")
                              .arg(path, QString::number(out.errorNumber), description, left);
    // Only a failure that saved nothing lists the backups. Any other failure leaves the file as
    // the user can still use it.
    return out.nothingSaved ? error + QStringLiteral("\n\n") + backupsText(path) : error;
}

// Another station holding the file open is not a fault, so the support wording is added only in
// every other case.
QString repairOutcomeText(const QString &path, const RepairOutcome &out)
{
    // A file another station has open is no fault to call support about.
    return out.openAtAStation ? repairOutcomeWords(path, out) : withSupport(repairOutcomeWords(path, out));
}

// Information is only for plainSuccess. Critical is only for a failure that saved nothing.
// Everything else gets a warning, including a file open at another station.
Prompter::Icon repairOutcomeIcon(const RepairOutcome &out)
{
    if (out.plainSuccess())
        return Prompter::Icon::Information;
    return !out.ok && out.nothingSaved ? Prompter::Icon::Critical : Prompter::Icon::Warning;
}

void logRepairOutcome(const QString &path, const RepairOutcome &out)
{
    const auto log = [&](int number, const QString &text) { writeErrorLog(state().errorLog, number, text, QStringLiteral("RepairDataFile")); };
    // A failure is logged once, with its own error number and text, and nothing else is logged for
    // it.
    if (!out.ok) {
        log(out.errorNumber, QStringLiteral("The repair of %1 failed: %2").arg(path, out.errorText));
        return;
    }
    // A repair that found nothing writes no log entry.
    if (!out.anythingFound())
        return;
    // At most one summary entry is written, chosen in the same order as repairedText's lead but
    // without the held-two-ways case, which reaches the log through foundSentences.
    if (out.rowsLost)
        log(db::err::NotADatabase, QStringLiteral("The repair of %1 could not read some records (%2); the file as it was is kept as %3.")
                                       .arg(path, recordsText(out.lost), out.backupKept));
    else if (unsure(out))
        log(db::err::NotADatabase, QStringLiteral("The repair of %1 cannot account for all the damage it found; the file as it was is kept as %2.")
                                       .arg(path, out.backupKept));
    else if (out.readByPages)
        log(db::err::NotADatabase,
            QStringLiteral("The repair of %1 read it page by page and found no record missing; the file as it was is kept as %2.")
                .arg(path, out.backupKept));
    else if (out.keepsFile())
        log(db::err::NotADatabase,
            QStringLiteral("The repair of %1 found no record missing; the file as it was is kept as %2.").arg(path, out.backupKept));
    // Tables made anew get their own entry because foundSentences is called with false here.
    if (!out.tablesMadeAnew.isEmpty())
        log(db::err::NotADatabase,
            QStringLiteral("The repair of %1 made these tables anew, empty: %2.").arg(path, out.tablesMadeAnew.join(QStringLiteral(", "))));
    // Each found sentence becomes a separate entry prefixed with the file's path, all under the
    // same number.
    for (const QString &s : foundSentences(out, false))
        log(db::err::NotADatabase, QStringLiteral("The repair of %1: %2").arg(path, s));
}

} // namespace dk
