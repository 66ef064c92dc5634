// The names of the tables the program makes in the shop's file when it
// first needs them (DOSWRITES at the first compatible-mode save, JOBARCH at
// a start, WIPDAT at Job Entry's first use, ...) are the program's own: the
// file gives none of them to a view, a trigger, an index or a stored query,
// or the start refuses the file in words that name it, before anything is
// written and with no repair; no save fails later on "view ... already
// exists". So are the tables the first posting makes in the posted-jobs
// file beside it. The names the database engine keeps for itself (its own
// tables, sqlite_..., and the lists its PRAGMA statements give as tables,
// pragma_...) are refused the same way, in words that say whose they are:
// under one, a table, a view, a trigger, an index, a stored query or link
// would stand in front of what the engine keeps there. With that thing
// gone, the program starts.
#include "PlantedFiles.h"
#include "ShellFixture.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/db/EngineDefences.h"
#include "shell/Splash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace dk;
using namespace dk::shell;
using dk::test::bytesOf;

namespace {

using NeededNamesTest = dk::test::ShellTest;

// Runs the statements on the file alone and folds its log in, so that its
// bytes are the whole of it. The posted-jobs file keeps the rollback
// journal, as the postings keep it.
// A writable schema lets them name a thing as the engine alone may.
void change(const QString &file, const QStringList &statements, bool writable = false)
{
    {
        const bool posted = file.endsWith(QLatin1String("PostedJobs.mdb"));
        auto db = db::Database::open(file, db::Database::Mode::Private,
                                     posted ? db::Database::Journal::Rollback : db::Database::Journal::ByFileSystem);
        for (const QString &sql : statements)
            if (writable)
                db::withWritableSchema(*db, [&] { db->exec(sql); });
            else
                db->exec(sql);
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    for (const char *beside : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(beside));
}

} // namespace

TEST_F(NeededNamesTest, ANameTheProgramNeedsIsRefusedAtStartInWordsThatNameItWhateverTakesIt)
{
    const struct {
        const char *what;
        QStringList plant;
        const char *named;
        QStringList removal;
        const char *file = "hvdata.mdb"; // the file planted in, in the data folder
        const char *engineNamed = "";       // what takes a name the engine keeps
        bool writable = false;              // planted and removed with a writable schema
    } cases[] = {
        {"a view under the name of the DOS writes' marks", {QStringLiteral("CREATE VIEW DOSWRITES AS SELECT 'x' AS JOURNAL")},
         "a view named \"DOSWRITES\"", {QStringLiteral("DROP VIEW DOSWRITES")}},
        {"a view, in small letters, where the start makes the job archive",
         {QStringLiteral("DROP TABLE JOBARCH"), QStringLiteral("CREATE VIEW jobarch AS SELECT * FROM JOBLOG")},
         "a view named \"jobarch\"", {QStringLiteral("DROP VIEW jobarch")}},
        {"an index under the name of Job Entry's work table", {QStringLiteral("CREATE INDEX WIPDAT ON MODA (JOB)")},
         "an index named \"WIPDAT\" (on the table MODA)", {QStringLiteral("DROP INDEX WIPDAT")}},
        {"a trigger under the name of the access codes' table",
         {QStringLiteral("CREATE TRIGGER Pwd AFTER INSERT ON MODA BEGIN SELECT 1; END")}, "a trigger named \"Pwd\" (on the table MODA)",
         {QStringLiteral("DROP TRIGGER Pwd")}},
        {"a stored query under the name of the DOS writes' marks",
         {QStringLiteral("CREATE TABLE _dk_queries (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)"),
          QStringLiteral("INSERT INTO _dk_queries VALUES ('DOSWRITES', 'SELECT ''x'' AS JOURNAL')")},
         "a stored query named \"DOSWRITES\"", {QStringLiteral("DELETE FROM _dk_queries")}},
        {"a view and an index, each under a name the program needs",
         {QStringLiteral("CREATE VIEW _dk_rebuild AS SELECT 1 AS X"), QStringLiteral("CREATE INDEX DosWrites ON JOB (JOB)")},
         "a view named \"_dk_rebuild\", an index named \"DosWrites\" (on the table JOB)",
         {QStringLiteral("DROP VIEW _dk_rebuild"), QStringLiteral("DROP INDEX DosWrites")}},
        {"a view of the posted-jobs file under the name of the postings under way",
         {QStringLiteral("CREATE VIEW Pending_Jobs AS SELECT 1 AS ID, 'x' AS JOB")}, "a view named \"Pending_Jobs\"",
         {QStringLiteral("DROP VIEW Pending_Jobs")}, "PostedJobs.mdb"},
        {"a trigger of the posted-jobs file under the name of its posted lines",
         {QStringLiteral("CREATE TABLE INVOICED (JOB TEXT)"),
          QStringLiteral("CREATE TRIGGER POSTED AFTER INSERT ON INVOICED BEGIN SELECT 1; END")},
         "a trigger named \"POSTED\" (on the table INVOICED)", {QStringLiteral("DROP TRIGGER POSTED")}, "PostedJobs.mdb"},
        {"a view in front of the engine's list of tables",
         {QStringLiteral("CREATE VIEW pragma_table_list AS SELECT 'main' AS schema, 'JOB' AS name, 'table' AS type")}, "",
         {QStringLiteral("DROP VIEW pragma_table_list")}, "hvdata.mdb", "a view named \"pragma_table_list\""},
        {"a stored query in front of the engine's list of a table's columns",
         {QStringLiteral("CREATE TABLE _dk_queries (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)"),
          QStringLiteral("INSERT INTO _dk_queries VALUES ('Pragma_Table_XInfo', 'SELECT ''x'' AS name')")},
         "", {QStringLiteral("DELETE FROM _dk_queries")}, "hvdata.mdb", "a stored query named \"Pragma_Table_XInfo\""},
        {"a table in front of the engine's list of a table's indexes", {QStringLiteral("CREATE TABLE pragma_index_list (name TEXT)")}, "",
         {QStringLiteral("DROP TABLE pragma_index_list")}, "hvdata.mdb", "a table named \"pragma_index_list\""},
        {"a trigger under a name of the engine's own tables",
         {QStringLiteral("CREATE TRIGGER sqlite_mark AFTER INSERT ON JOB BEGIN SELECT 1; END")}, "",
         {QStringLiteral("DROP TRIGGER sqlite_mark")}, "hvdata.mdb", "a trigger named \"sqlite_mark\" (on the table JOB)", true},
        {"a view under a name the program needs and a stored link under one the engine keeps",
         {QStringLiteral("CREATE VIEW WIPDAT AS SELECT 1 AS X"),
          QStringLiteral("CREATE TABLE _dk_links (NAME TEXT PRIMARY KEY COLLATE NOCASE, DBPATH TEXT, SOURCE TEXT)"),
          QStringLiteral("INSERT INTO _dk_links VALUES ('pragma_foreign_key_list', 'hvdata.mdb', 'JOB')")},
         "a view named \"WIPDAT\"", {QStringLiteral("DROP VIEW WIPDAT"), QStringLiteral("DELETE FROM _dk_links")}, "hvdata.mdb",
         "a stored link named \"pragma_foreign_key_list\""},
        {"a view of the posted-jobs file in front of the engine's list of tables",
         {QStringLiteral("CREATE VIEW Pragma_Table_List AS SELECT 1 AS X")}, "", {QStringLiteral("DROP VIEW Pragma_Table_List")},
         "PostedJobs.mdb", "a view named \"Pragma_Table_List\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString data = makeDataFolder(QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        const QString file = data + QLatin1String(c.file);
        useDataFolder(data);
        if (!QFileInfo::exists(file))
            db::Database::create(file, false, db::Database::Journal::Rollback);
        change(file, c.plant, c.writable);
        const QByteArray bytes = bytesOf(file);
        m_prompter.clear();
        m_ends = 0;

        auto r = startup();
        EXPECT_EQ(r.outcome, StartupOutcome::Ended) << m_prompter.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(m_ends, 1);
        ASSERT_EQ(m_prompter.messages().size(), 1) << m_prompter.messages().join(QStringLiteral(" | ")).toStdString();
        const QString text = m_prompter.lastMessage();
        const auto several = [](const char *named) { return QLatin1String(named).contains(QLatin1String("\", ")); };
        QStringList held;
        if (*c.named)
            held << QStringLiteral("%1, %2 a name Dravick keeps for a table of its own, which it makes in the file when it first needs it")
                        .arg(QLatin1String(c.named), several(c.named) ? QStringLiteral("each under") : QStringLiteral("under"));
        if (*c.engineNamed)
            held << QStringLiteral("%1, %2 a name the database engine keeps for its own tables and lists (a name beginning \"sqlite_\" "
                                   "or \"pragma_\"), where %3 would stand in front of the engine's own")
                        .arg(QLatin1String(c.engineNamed), several(c.engineNamed) ? QStringLiteral("each under") : QStringLiteral("under"),
                             several(c.engineNamed) ? QStringLiteral("each") : QStringLiteral("it"));
        const bool one = held.size() == 1 && !several(c.named) && !several(c.engineNamed);
        EXPECT_EQ(text, QStringLiteral("The database file %1 cannot be used: it holds %2. Nothing in the file was changed. Have %3 "
                                       "removed or renamed, then start Dravick again.\n\nThe database file is left as it is, and no "
                                       "repair was tried.\n\nApplication terminated.")
                            .arg(file, held.join(QStringLiteral(", and ")), one ? QStringLiteral("it") : QStringLiteral("each")))
            << text.toStdString();
        EXPECT_FALSE(state().db);
        EXPECT_TRUE(bytesOf(file) == bytes) << "the file was changed";
        EXPECT_EQ(QDir(data).entryList({QStringLiteral("hvdata.mdb.*")}, QDir::AllEntries | QDir::Hidden), QStringList());

        change(file, c.removal, c.writable);
        m_prompter.clear();
        r = startup();
        EXPECT_EQ(r.outcome, StartupOutcome::Running) << m_prompter.messages().join(QStringLiteral(" | ")).toStdString();
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
        state().db.reset();
    }
}
