// The list-bar items: the refresh of chosen items through its dialog, and
// the full import behind exclusive access and a verified backup.
#include "ImportFixture.h"
#include "PlantedFiles.h"
#include "RecordingShell.h"

#include "database/ProgramEnd.h"
#include "database/ProgramState.h"
#include "dos/import/DosImport.h"
#include "dos/import/RefreshDataDialog.h"
#include "platform/files/OfdLock.h"
#include "platform/db/EngineDefences.h"
#include "viewkit/SettingsKeys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {
// Fixture on ImportTest whose helpers plant a small DOS shop and answer the modal Refresh Data
// dialog from inside its event loop.
class ImportActions : public ImportTest {
protected:
    // Answers the "Refresh Data" dialog when it comes: checks the entries
    // named, then presses the button of that index.
    void answerDialog(const QStringList &check, int button)
    {
        // The answer is queued with a zero-delay single shot so that it runs only once
        // refreshItems has the dialog up as the active modal widget; run at once, there would be
        // no dialog yet and the cast would give null.
        QTimer::singleShot(0, [check, button] {
            auto *dlg = qobject_cast<RefreshDataDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            // Only entries whose text is in check are ticked; names not listed are ignored, and no
            // tick already set is cleared.
            for (int i = 0; i < dlg->lstData->count(); ++i)
                if (check.contains(dlg->lstData->item(i)->text()))
                    dlg->lstData->item(i)->setCheckState(Qt::Checked);
            // Button indexes as the tests below use them: 0 ticks every entry, 1 clears them, 2
            // refreshes the ticked items and 3 cancels.
            dlg->bntAction[button]->click();
        });
    }

    // Plants five break codes, one employee record, one stock record, a job log with one job and
    // that job's detail file, 00001234.dat, with one line.
    void writeShop()
    {
        // One five-character code per CR LF line; the refresh test expects these five back in this
        // order by RECNUM.
        writeDos(QStringLiteral("concur.brk"), "11111\r\n22222\r\n33333\r\n44444\r\n55555\r\n");
        writeDos(QStringLiteral("Employee.dat"), employeeHeaderRecord(2) + employeeRecord(1, "07", "JANE DOE", "8"));
        writeDos(QStringLiteral("stock.dat"), stockRecord(StockFields{}));
        JobFields j;
        writeDos(QStringLiteral("job.log"), lastRecordHeader(2, 255) + jobLogRecord(j));
        // Employee 07 on 08/27/07, 08:00 to 09:30 under code 01001; the full import is expected to
        // load this as the one row of JOB.
        writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001"));
    }
};
} // namespace

// The dialog lists its three items in alphabetical order with none ticked; button 0 then ticks all
// three and button 1 unticks them again.
TEST_F(ImportActions, DialogListsTheItemsSortedAndSelectAllChecksThem)
{
    RefreshDataDialog dlg;
    QStringList entries;
    for (int i = 0; i < dlg.lstData->count(); ++i)
        entries << dlg.lstData->item(i)->text();
    EXPECT_EQ(entries, QStringList({"Customers", "Employees", "Stock"}));
    EXPECT_TRUE(dlg.checkedItems().isEmpty());
    dlg.bntAction[0]->click();
    EXPECT_EQ(dlg.checkedItems(), entries);
    dlg.bntAction[1]->click();
    EXPECT_TRUE(dlg.checkedItems().isEmpty());
}

// Only Stock and Employees are ticked, yet the break codes load as well, and the job log, which is
// not an item, stays empty.
TEST_F(ImportActions, ChosenItemsLoadAfterTheBreakCodes)
{
    writeShop();
    answerDialog({"Stock", "Employees"}, 2);
    // Blocks in the dialog until the answer queued just above ticks the two entries and presses
    // Refresh.
    refreshItems();
    EXPECT_EQ(m_prompter.messages(), QStringList{"Data files refreshed."});
    EXPECT_EQ(rows(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM")), QStringList({"11111", "22222", "33333", "44444", "55555"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPLID, NAME FROM EMPLOYEES")), QStringList{"07|JANE DOE"});
    EXPECT_EQ(rows(QStringLiteral("SELECT STOCKID FROM STOCK WHERE STOCKID = '0012'")), QStringList{"0012"});
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0) << "the job log is not among the items";
}

TEST_F(ImportActions, NothingCheckedOrCancelDoesNothing)
{
    writeShop();
    const QStringList before = everything();
    // Refresh with nothing ticked says so and leaves the dialog up; Cancel then closes it.
    bool stillOpen = false;
    // Refresh with nothing ticked must show its message and leave the dialog visible; stillOpen
    // records that before Cancel closes it.
    QTimer::singleShot(0, [&stillOpen] {
        auto *dlg = qobject_cast<RefreshDataDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->bntAction[2]->click();
        stillOpen = dlg->isVisible();
        dlg->bntAction[3]->click();
    });
    refreshItems();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(m_prompter.messages(), QStringList{"No data item is ticked: tick the items to refresh, or choose Cancel."});
    // Second run: Stock is ticked but Cancel is pressed, so the message count stays at one and the
    // snapshot taken before is unchanged.
    answerDialog({"Stock"}, 3);
    refreshItems();
    EXPECT_EQ(m_prompter.messages().size(), 1) << "Cancel says nothing";
    EXPECT_EQ(everything(), before);
}

// writeShop plants no halvorst.cli, so Customers fails while Employees and Stock would load; the
// whole refresh must be undone.
TEST_F(ImportActions, TheCustomersFailingUndoesEveryItem)
{
    writeShop();
    const QStringList before = everything();
    answerDialog({"Customers", "Employees", "Stock"}, 2);
    refreshItems();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString text = m_prompter.lastMessage();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The following errors occurred while refreshing data:\n\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("halvorst.cli cannot be read")));
    // Customers failed, employees and stock succeeded: two line breaks follow.
    EXPECT_TRUE(text.contains(QStringLiteral("not refreshed.\n\n\n\n"))) << text.toStdString();
    // Employees and Stock loaded without error, yet none of their rows remain: one failing item
    // undoes every item.
    EXPECT_EQ(everything(), before);
}

// Stand-alone mode with no DOS folder in the state: the folder is taken from the OldMainDir
// setting, copied into the state, and no folder prompt is raised.
TEST_F(ImportActions, OutsideCompatibleModeTheStoredDosFolderIsUsedWithoutAsking)
{
    writeShop();
    state().mode = 0;
    state().dosDir.clear();
    viewkit::writeSetting(viewkit::keys::OldMainDir, m_dosDir);
    answerDialog({"Employees"}, 2);
    refreshItems();
    EXPECT_EQ(state().dosDir, m_dosDir);
    EXPECT_EQ(count(QStringLiteral("EMPLOYEES")), 1);
    for (const auto &a : m_prompter.asked())
        EXPECT_NE(a.kind, QStringLiteral("folder"));
}

// importBackupPath gives the lowest free number: with only .001 present it is still .000; with
// .000 and .001 present it is .002.
TEST_F(ImportActions, BackupsTakeTheFirstFreeNumber)
{
    const QString data = state().dataDir;
    EXPECT_EQ(importBackupPath(data), data + QStringLiteral("hvdata.000"));
    QFile(data + QStringLiteral("hvdata.001")).open(QIODevice::WriteOnly);
    EXPECT_EQ(importBackupPath(data), data + QStringLiteral("hvdata.000"));
    QFile(data + QStringLiteral("hvdata.000")).open(QIODevice::WriteOnly);
    EXPECT_EQ(importBackupPath(data), data + QStringLiteral("hvdata.002"));
    // Creates .002 to .999, so with .000 and .001 every three-digit name is taken and the next
    // number is 1000, four digits.
    for (int n = 2; n <= 999; ++n)
        QFile(data + QStringLiteral("hvdata.%1").arg(n, 3, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    EXPECT_EQ(importBackupPath(data), data + QStringLiteral("hvdata.1000"));
    // A link another user put under the next name, even one that leads nowhere, is passed over.
    ASSERT_TRUE(test::plantLink(data + QStringLiteral("hvdata.1000"), path(QStringLiteral("nowhere/victim.mdb"))));
    // The link at hvdata.1000 counts as taken even though its target does not exist, so the path
    // moves on to 1001.
    EXPECT_EQ(importBackupPath(data), data + QStringLiteral("hvdata.1001"));
}

// The first call's code check returns false; the second passes it but Cancel is answered. Only one
// message is shown across both, and neither makes a backup or loads the job log.
TEST_F(ImportActions, ARefusedCodeOrCancelChangesNothing)
{
    writeShop();
    importDataFiles([] { return false; });
    m_prompter.answer(Prompter::Answer::Cancel);
    importDataFiles([] { return true; });
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_FALSE(QFile::exists(state().dataDir + QStringLiteral("hvdata.000")));
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
}

TEST_F(ImportActions, AnotherStationInTheDatabaseRefusesTheImport)
{
    // m_db is not reset here, so the fixture's open connection keeps the database shared and the
    // import must refuse before making any backup.
    writeShop();
    // m_db stands for another running copy: it holds the database shared.
    m_prompter.answer(Prompter::Answer::Ok);
    importDataFiles([] { return true; });
    const QString text = m_prompter.lastMessage();
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nData importing not allowed.\n\nPlease Call Halvorsten Technical Support at "))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(state().dataDir + QStringLiteral("hvdata.000")));
    ASSERT_TRUE(state().db);
    // After the refusal the program's own connection is left open in shared mode.
    EXPECT_EQ(state().db->mode(), db::Database::Mode::Shared);
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
}

// Another station holds the file alone when the import lets go of it: the
// import is refused, and the shared connection cannot be opened again. The
// user is told why the program cannot go on and chooses to try again or to
// end it, never left in it without its database.
TEST_F(ImportActions, ADatabaseThatCannotBeOpenedAgainAsksToRetryOrEnd)
{
    // Each pass, another station holds the database's lock file exclusively, the import is
    // refused, and reopening the shared connection fails until that lock is let go.
    writeShop();
    int ends = 0;
    setProgramEndHandler([&] { ++ends; });
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    // The fixture's connection is closed so that the refusal comes only from the other station's
    // lock.
    m_db.reset();
    for (const Prompter::Answer answer : {Prompter::Answer::Retry, Prompter::Answer::Cancel}) {
        SCOPED_TRACE(answer == Prompter::Answer::Retry ? "retried" : "cancelled");
        m_prompter.clear();
        ends = 0;
        // Cleared every pass so that the connection the Retry pass reopens is not carried into the
        // Cancel pass.
        state().db.reset();
        files::LockFile otherStation;
        ASSERT_TRUE(otherStation.acquire(db::Database::lockFilePath(state().dbPath), files::OfdLock::Kind::Exclusive));
        // Scripted in order: Ok to the import's question, then Retry or Cancel to the reopen box;
        // the release queued by onNext frees the lock so that a Retry can open the database
        // shared.
        m_prompter.answer(Prompter::Answer::Ok);
        m_prompter.onNext(nullptr);
        m_prompter.answer(answer);
        m_prompter.onNext([&] { otherStation.release(); });
        importDataFiles([] { return true; });

        ASSERT_GE(m_prompter.asked().size(), 2);
        // asked()[1] is the prompt after the import's question: the Retry/Cancel box about
        // reopening.
        const auto &box = m_prompter.asked()[1];
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("The database could not be opened again: Error "))) << box.text.toStdString();
        EXPECT_EQ(box.buttons, Prompter::Buttons::RetryCancel);
        EXPECT_EQ(box.icon, Prompter::Icon::Critical);
        EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("\n\nData importing not allowed.")));
        EXPECT_FALSE(QFile::exists(state().dataDir + QStringLiteral("hvdata.000")));
        if (answer == Prompter::Answer::Retry) {
            ASSERT_TRUE(state().db && state().db->isOpen());
            EXPECT_EQ(state().db->mode(), db::Database::Mode::Shared);
            EXPECT_EQ(ends, 0);
        } else {
            // On Cancel no connection is kept and the program-end handler runs exactly once.
            EXPECT_FALSE(state().db);
            EXPECT_EQ(ends, 1);
        }
    }
    QFile log(state().errorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Each failed reopen is written to the error log under the OpenSharedDatabase tag.
    EXPECT_TRUE(log.readAll().contains("(OpenSharedDatabase)"));
    // The handler captures the local ends by reference, so it is removed before the test returns.
    setProgramEndHandler({});
}

TEST_F(ImportActions, TheFullImportKeepsAVerifiedBackupAndLoadsEverything)
{
    writeShop();
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00000077')"));
    // The fixture's connection is closed so that no other connection holds the database shared
    // when the import asks for it.
    m_db.reset();
    m_prompter.answer(Prompter::Answer::Ok);
    importDataFiles([] { return true; });
    const QString backup = state().dataDir + QStringLiteral("hvdata.000");
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Data files imported.\n\nBackup file %1 created.").arg(backup));
    ASSERT_TRUE(QFile::exists(backup));
    ASSERT_TRUE(state().db);
    EXPECT_EQ(state().db->mode(), db::Database::Mode::Shared);
    m_db = db::Database::open(state().dbPath);
    // The job log row inserted above is gone: the import replaced the table's contents with the
    // one job in job.log.
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG")), QStringList{"00001234"});
    EXPECT_EQ(rows(QStringLiteral("SELECT CODE FROM JOB")), QStringList{"01001"});
    EXPECT_EQ(count(QStringLiteral("EMPLOYEES")), 1);
    // The backup holds the database as it was.
    auto old = db::Database::open(backup, db::Database::Mode::Private);
    // The backup still holds the job log as it was before the import, 00000077.
    EXPECT_EQ(old->scalar(QStringLiteral("SELECT JOB FROM JOBLOG")).toString(), QStringLiteral("00000077"));
}

// The import closes the views: an entry in progress takes its save step
// first, and a user who stays in it holds the import off; nothing is
// erased, loaded or backed up, and no view is closed.
TEST_F(ImportActions, AnEntryWhoseUserStaysInItHoldsTheImportOff)
{
    // A shell whose leaveViews returns false, as if the user stayed in an entry; its log shows
    // whether unloadAllForms was ever reached.
    struct StayingShell : RecordingShell {
        bool leaveViews() override
        {
            log << QStringLiteral("leave");
            return false;
        }
        void unloadAllForms() override { log << QStringLiteral("unload"); }
    } shell;
    writeShop();
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00000077')"));
    m_db.reset();
    viewkit::installShell(&shell);
    m_prompter.answer(Prompter::Answer::Ok);
    importDataFiles([] { return true; });
    // The shell is a local, so it is uninstalled before the checks and before it goes out of
    // scope.
    viewkit::installShell(nullptr);
    EXPECT_EQ(shell.log, QStringList{QStringLiteral("leave")});
    EXPECT_FALSE(QFile::exists(state().dataDir + QStringLiteral("hvdata.000")));
    m_db = db::Database::open(state().dbPath);
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG")), QStringList{"00000077"});
}

TEST_F(ImportActions, AFailedImportPutsTheBackupBackAndSaysSo)
{
    writeShop();
    // A second detail file dated 99/99/99 makes the import fail after the backup exists; the
    // message must name that file, and the database must match the snapshot taken before.
    writeDos(QStringLiteral("00001235.dat"), lastRecordHeader(2, 35) + detailRecord("07", "99/99/99", "08:00", "09:30", "01:30", "01001"));
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00000077')"));
    const QStringList before = everything();
    m_db.reset();
    m_prompter.answer(Prompter::Answer::Ok);
    importDataFiles([] { return true; });
    const QString text = m_prompter.lastMessage();
    EXPECT_TRUE(text.startsWith(QStringLiteral("The import did not complete:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("00001235.dat")));
    EXPECT_TRUE(text.contains(QStringLiteral("put back as it was from the backup")));
    EXPECT_TRUE(QFile::exists(state().dataDir + QStringLiteral("hvdata.000")));
    ASSERT_TRUE(state().db);
    m_db = db::Database::open(state().dbPath);
    EXPECT_EQ(everything(), before);
}

// A file under a journal's name that the program did not write holds
// nothing back: the chosen items and the full import load. A journal that
// stays and names the employee file holds back that file: the chosen
// refresh loads the rest and says so; the full import, which reads every
// file, is not made. Each refusal is in the error log.
TEST_F(ImportActions, AJournalThatStaysHoldsBackOnlyWhatItNames)
{
    writeShop();
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    const QString journal = state().dataDir + QStringLiteral("dos-writes-0001.journal");
    // Each case plants a different journal under the same name; the error log and the three tables
    // are cleared so that every pass counts only its own loads and log lines.
    for (const StayingJournal &c : stayingJournals("Employee.dat")) {
        SCOPED_TRACE(c.file);
        plantJournalFile(journal, c.content);
        QFile::remove(state().errorLog);
        for (const char *table : {"EMPLOYEES", "STOCK", "JOBLOG"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));

        m_prompter.clear();
        answerDialog({"Stock", "Employees"}, 2);
        refreshItems();
        const QString told = m_prompter.lastMessage();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Data files refreshed.\n\n"))) << told.toStdString();
        EXPECT_TRUE(told.contains(journal)) << told.toStdString();
        EXPECT_EQ(count(QStringLiteral("STOCK")), 1);
        // When the journal holds back Employee.dat the employees stay empty, while stock, which it
        // does not name, still loads.
        EXPECT_EQ(count(QStringLiteral("EMPLOYEES")), c.holdsBack ? 0 : 1);
        EXPECT_TRUE(bytesOf(state().errorLog).contains(QFile::encodeName(journal)));

        m_db.reset();
        m_prompter.clear();
        m_prompter.answer(Prompter::Answer::Ok);
        importDataFiles([] { return true; });
        m_db = db::Database::open(state().dbPath);
        const QString imported = m_prompter.lastMessage();
        // The full import reads every file, so a journal holding any one back stops it entirely:
        // the job log stays empty.
        if (c.holdsBack) {
            EXPECT_TRUE(imported.startsWith(QStringLiteral("An import reads every DOS file, and it waits while a journal of DOS writes "
                                                           "holds some of them back:\n\nThe journal of DOS writes %1 is refused")
                                                .arg(journal)))
                << imported.toStdString();
            EXPECT_TRUE(imported.contains(QStringLiteral("to have them loaded again.\n\nNothing was imported.\n\n"))) << imported.toStdString();
            EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
        } else {
            EXPECT_TRUE(imported.startsWith(QStringLiteral("Data files imported."))) << imported.toStdString();
            EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
        }
        // The backup is removed so that each pass's import starts from hvdata.000 again, as the
        // first did.
        QFile::remove(state().dataDir + QStringLiteral("hvdata.000"));
    }
}

// A second client of one number past CLIENT's unique index (the engine's
// quick check passes it, the backup is made): the import leaves the clients
// as they are, and the repair that follows it keeps the first client and
// loses the other. The import is not done: the database is put back as it
// was, the user is told why in the repair's own words, and no copy of the
// imported file is left beside it that nothing names.
TEST_F(ImportActions, AnImportWhoseRepairLosesARowIsUndoneAndSaysWhy)
{
    writeShop();
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00000077')"));
    db().exec(QStringLiteral("INSERT INTO CLIENT (CLIENTID, NAME) VALUES ('A100', 'ACME PRINTING')"));
    const QString clients = QStringLiteral("SELECT CLIENTID, NAME FROM CLIENT NOT INDEXED ORDER BY rowid");
    m_db.reset();
    state().db.reset();
    // Finds CLIENT's unique index by the SQL stored for it in the schema table.
    const QString index = db::Database::open(state().dbPath)
                              ->scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE tbl_name = 'CLIENT' AND sql LIKE "
                                                      "'CREATE UNIQUE INDEX%'"))
                              .toString();
    ASSERT_FALSE(index.isEmpty());
    // Rewrites only the stored SQL of that index through a writable schema, without rebuilding it,
    // so the index can be made non-unique for one insert and unique again afterwards.
    const auto unique = [&](bool on) {
        auto file = db::Database::open(state().dbPath);
        db::withWritableSchema(*file, [&] {
            file->exec(on ? QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'CREATE INDEX', 'CREATE UNIQUE INDEX') WHERE name = ?")
                          : QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'CREATE UNIQUE INDEX', 'CREATE INDEX') WHERE name = ?"),
                       {index});
        });
    };
    unique(false);
    // With the index stored as non-unique, a second A100 row goes in; once the SQL is switched
    // back, the unique index holds two equal keys.
    db::Database::open(state().dbPath)->exec(QStringLiteral("INSERT INTO CLIENT (CLIENTID, NAME) VALUES ('A100', 'ACME TWICE')"));
    unique(true);
    m_db = db::Database::open(state().dbPath);
    // The engine's quick check reports nothing, so the import's checks before the backup let it
    // through.
    ASSERT_TRUE(db().integrityProblems(true).isEmpty()) << "the quick check passes it";
    const QStringList before = everything(), clientsBefore = rows(clients);
    ASSERT_EQ(clientsBefore.size(), 2);
    m_db.reset();
    state().db = db::Database::open(state().dbPath);

    m_prompter.answer(Prompter::Answer::Ok);
    importDataFiles([] { return true; });
    const QString text = m_prompter.lastMessage();
    const QString backup = state().dataDir + QStringLiteral("hvdata.000");
    // The repair drops one CLIENT row; that loss makes the import be undone, and its message
    // quotes the repair's own words.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The import did not complete:\n\nThe repair of the imported data files said:\n\n"
                                               "Data files repaired, but some records could not be read and were not recovered.\n\n"
                                               "Records not recovered: 1 in CLIENT.\n\n"
                                               "The database was put back as it was from the backup %1, which is kept.")
                                    .arg(backup)))
        << text.toStdString();
    EXPECT_TRUE(QFile::exists(backup));
    // No file matching *.bak* is left in the data folder after the undo.
    EXPECT_EQ(QDir(state().dataDir).entryList({QStringLiteral("*.bak*")}, QDir::Files), QStringList());
    ASSERT_TRUE(state().db);
    m_db = db::Database::open(state().dbPath);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(rows(clients), clientsBefore);
}

// No writeShop here: the DOS folder holds no data files, so the import stops before any backup and
// the job log keeps its row.
TEST_F(ImportActions, AFolderWithoutDosFilesErasesNothing)
{
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00000077')"));
    m_db.reset();
    m_prompter.answer(Prompter::Answer::Ok);
    importDataFiles([] { return true; });
    EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("holds no data files of the DOS version"))) << m_prompter.lastMessage().toStdString();
    EXPECT_FALSE(QFile::exists(state().dataDir + QStringLiteral("hvdata.000")));
    m_db = db::Database::open(state().dbPath);
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG")), QStringList{"00000077"});
}
