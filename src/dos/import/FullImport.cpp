// List-bar IMPORT: the one-time full import from the DOS files.
#include "DosImport.h"
#include "MainWindowProgress.h"
#include "Refresh.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "database/Repair.h"
#include "database/RepairFiles.h"
#include "database/RepairMessages.h"
#include "database/SharedDatabase.h"
#include "dos/files/UndoJournal.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/DosLoader.h"
#include "platform/Services.h"
#include "platform/db/DbError.h"
#include "platform/files/PlainFile.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/RefreshHold.h"
#include "viewkit/Shell.h"
#include "viewkit/FailureBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace dk::dosimport {

namespace {
void message(const QString &text, Prompter::Icon icon)
{
    prompter().message(text, programTitle(), help::import(), icon, Prompter::Buttons::Ok);
}

// A failure of the import: the failure box with the support request.
void failure(const QString &text, Prompter::Icon icon)
{
    viewkit::showFailure(text, viewkit::FailureKind::Error, help::import(), nullptr, programTitle(), icon);
}

void removeSidecars(const QString &dbPath)
{
    QFile::remove(dbPath + QStringLiteral("-wal"));
    QFile::remove(dbPath + QStringLiteral("-shm"));
}

// A byte copy of the database that opens and reads through whole; "" when
// it was made, else what went wrong (the copy is then removed).
QString makeVerifiedBackup(db::Database &held, const QString &backup)
{
    // Everything the write-ahead log holds goes into the file first. The
    // file is copied through the engine's own descriptor of it: one of ours,
    // closed, would drop the engine's locks on it.
    held.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (repair_files::copyWhole(held.path(), backup) != 0)
        return QStringLiteral("The backup copy %1 could not be made.").arg(backup);
    QString problem;
    try {
        // The backup copy is a file of its own.
        auto copy = db::Database::open(backup, db::Database::Mode::Private);
        const QStringList problems = copy->integrityProblems(true);
        if (!problems.isEmpty())
            problem = QStringLiteral("The backup copy %1 does not read back whole: %2").arg(backup, problems.first());
    } catch (const Error &e) {
        problem = QStringLiteral("The backup copy %1 does not open: ").arg(backup) + e.text();
    }
    removeSidecars(backup);
    if (!problem.isEmpty())
        QFile::remove(backup);
    return problem;
}

// Puts the backup back in the database's place; "" when done.
QString restoreBackup(const QString &backup, const QString &dbPath)
{
    removeSidecars(dbPath);
    QFile::remove(dbPath);
    if (!QFile::copy(backup, dbPath))
        return QStringLiteral("The backup copy %1 could not be put back; copy it to %2 by hand.").arg(backup, dbPath);
    return QString();
}
} // namespace

QString importBackupPath(const QString &dataDir)
{
    for (int n = 0;; ++n) {
        const QString path = dataDir + QStringLiteral("hvdata.") + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        // A name anything stands under is passed over: a link, even a
        // dangling one, too (the copy is made new under the name).
        if (files::kindOf(path) == files::NameKind::Absent)
            return path;
        if (n % 50 == 0 && QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
}

void importDataFiles(const std::function<bool()> &askCode)
{
    if (askCode && !askCode())
        return;
    const QString warning = QStringLiteral(
                                "WARNING\n\n"
                                "This procedure will erase existing information\n"
                                "from your current database and it will import\n"
                                "the existing DOS Halvorsten data into the database.\n\n"
                                "To safeguard against accidental import, the system\n"
                                "will make a copy the current database and rename it.\n\n"
                                "This may take several minutes depending on the \n"
                                "amount of existing data.  All Tamberlund users must \n"
                                "exit their applications.\n\n") +
                            supportSentence() + QStringLiteral("\n\nProceed with import?");
    if (prompter().message(warning, programTitle(), help::import(), Prompter::Icon::Warning, Prompter::Buttons::OkCancel)
        != Prompter::Answer::Ok)
        return;
    viewkit::RefreshHold hold;
    // The import erases what the DOS files fill: it needs a folder that holds them.
    if (!makeSureOfDosFolder())
        return;
    const QString dosDir = state().dosDir;
    if (dosDir.isEmpty() || (findDosFile(dosDir, QStringLiteral("costfile.dat")).isEmpty() &&
                             findDosFile(dosDir, QStringLiteral("Job.log")).isEmpty() &&
                             findDosFile(dosDir, QStringLiteral("Employee.dat")).isEmpty())) {
        failure(QStringLiteral("The folder %1 holds no data files of the DOS version.\n\nNothing was imported.")
                    .arg(dosDir.isEmpty() ? QStringLiteral("(none)") : dosDir),
                Prompter::Icon::Warning);
        return;
    }
    // The views close for the import: an entry in progress takes its save
    // step first, and a user who stays in it holds the import off.
    if (viewkit::Shell *s = viewkit::shell()) {
        if (!s->leaveViews())
            return;
        s->unloadAllForms();
    }

    // What the periodic refreshes remember of the files no longer holds once
    // the tables are erased and loaded again.
    forgetLoadedFiles();
    auto &st = state();
    const QString dbPath = st.dbPath;
    // Exclusive use first: this copy lets go of its own hold, then takes the
    // database alone; any other running copy keeps its shared hold and so
    // refuses it.
    st.db.reset();
    std::unique_ptr<db::Database> alone;
    try {
        alone = db::Database::open(dbPath, db::Database::Mode::Exclusive);
    } catch (const db::DbError &e) {
        openSharedDatabase();
        if (e.number() == db::err::OpenedExclusively)
            message(e.description() + QStringLiteral("\n\nData importing not allowed.\n\n") +
                        oneLineSupportSentence(),
                    Prompter::Icon::Warning);
        else
            failure(QStringLiteral("While setting the import the following error ocurred: \n\n%1-%2").arg(e.number()).arg(e.description()),
                    Prompter::Icon::Critical);
        return;
    }

    const QString backup = importBackupPath(st.dataDir);
    QString problem;
    try {
        // The DOS writes of saves cut short before their commit are taken
        // back first, so that the import reads none of them. It reads every
        // DOS file: one that a journal which stays holds back stops it. A
        // file that is no journal of the program's holds nothing back.
        const dos::HeldBack held = dos::takeBackAbandonedSaves(*alone, dosDir);
        logHeldBack(held, QStringLiteral("Import"));
        if (!held.files.isEmpty())
            problem = QStringLiteral("An import reads every DOS file, and it waits while a journal of DOS writes holds some of them "
                                     "back:\n\n") +
                      held.problems.join(QStringLiteral("\n\n"));
        else
            problem = makeVerifiedBackup(*alone, backup);
    } catch (const Error &e) {
        problem = QStringLiteral("The backup copy could not be made: ") + e.text();
    }
    if (!problem.isEmpty()) {
        alone.reset();
        openSharedDatabase();
        failure(problem + QStringLiteral("\n\nNothing was imported."), Prompter::Icon::Critical);
        return;
    }

    Outcome result;
    {
        MainWindowBusy busy;
        if (viewkit::Shell *s = viewkit::shell())
            s->showHomeState();
        DosLoader c;
        setUpForMainWindow(c);
        result = c.importAll(*alone);
        alone.reset();
        if (result.ok()) {
            if (viewkit::Shell *s = viewkit::shell())
                s->setStatus(QStringLiteral("Repairing data files..."));
            RepairOutcome repaired = repairDatabaseFile(dbPath);
            // A repair that found anything wrong in what was imported (or
            // could not run) leaves the import undone below. Its copy of the
            // imported file goes with it.
            if (!repaired.plainSuccess()) {
                if (!repaired.backupKept.isEmpty())
                    repair_files::removeDatabaseFile(repaired.backupKept);
                repaired.backupKept.clear();
                result = Outcome::failed(QStringLiteral("The repair of the imported data files said:\n\n") +
                                         repairOutcomeWords(dbPath, repaired));
            }
        }
        clearMainWindowProgress();
    }

    if (result.ok()) {
        if (openSharedDatabase())
            reloadBreakCodes();
        message(QStringLiteral("Data files imported.\n\nBackup file %1 created.").arg(backup), Prompter::Icon::Information);
        return;
    }
    // Whatever the import did is undone from the backup, which stays.
    const QString restored = restoreBackup(backup, dbPath);
    openSharedDatabase();
    failure(QStringLiteral("The import did not complete:\n\n%1\n\n").arg(result.message()) +
                (restored.isEmpty() ? QStringLiteral("The database was put back as it was from the backup %1, which is kept.").arg(backup)
                                    : restored),
            Prompter::Icon::Critical);
}

} // namespace dk::dosimport
