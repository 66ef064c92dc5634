// The shop's file is data that any user of the shop may write: nothing it
// holds (its views and triggers, the queries and links stored in it) calls
// what the database engine treats as unsafe, or reaches memory or files.
// Every connection the program opens has the engine's own defences on, and
// a stored query answers to the rules of the file's own views.
#include "Refusal.h"
#include "TestServices.h"
#include "platform/db/Database.h"
#include "platform/db/EngineDefences.h"
#include "platform/db/RecordLayout.h"

#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace dk::db;
using dk::test::refusalOf;

namespace {

// What the file's writer may put in it: uses of the two forms of the
// full-text tokenizer function (the one-argument form answers with an
// address inside the engine; the two-argument form hands the engine a
// pointer of the caller's choosing), of extension loading, and of
// functions and virtual tables the engine does not mark harmless.
struct Unsafe {
    const char *name;
    const char *select;
    const char *words; // the engine's refusal
};
const std::vector<Unsafe> kUnsafe{
    {"Address", "SELECT hex(fts3_tokenizer('simple')) AS V", "unsafe use of fts3_tokenizer()"},
    {"Pointer", "SELECT fts3_tokenizer('simple', x'4141414141414141') AS V", "unsafe use of fts3_tokenizer()"},
    {"Deeper", "SELECT V FROM (SELECT JOB AS V FROM JOB WHERE JOB IN (SELECT hex(fts3_tokenizer('simple'))))",
     "unsafe use of fts3_tokenizer()"},
    {"Loader", "SELECT load_extension('/tmp/dravick-no-such-library.so') AS V", "unsafe use of load_extension()"},
    {"Found", "SELECT BODY AS V FROM DOCS WHERE DOCS MATCH 'press'", "unsafe use of virtual table \"DOCS\""},
    {"Pages", "SELECT name AS V FROM dbstat", "unsafe use of virtual table \"dbstat\""},
    {"Node", "SELECT rtreenode(2, zeroblob(64)) AS V", "unsafe use of rtreenode()"},
};

class EngineDefencesTest : public dk::test::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        auto db = Database::create(file());
        db->exec(QStringLiteral("CREATE TABLE JOB (JOB TEXT PRIMARY KEY, CLIENT TEXT)"));
        db->exec(QStringLiteral("INSERT INTO JOB VALUES ('00001001', 'Acme'), ('00001002', 'Brindle')"));
        // A full-text index of the shop's own, with the engine's simple tokenizer.
        db->exec(QStringLiteral("CREATE VIRTUAL TABLE DOCS USING fts3(BODY)"));
        db->exec(QStringLiteral("INSERT INTO DOCS (BODY) VALUES ('press run one'), ('press run two'), ('fold')"));
        db->exec(QStringLiteral("CREATE TABLE _dk_queries (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)"));
    }
    QString file() const { return path(QStringLiteral("shop.db")); }
    // Stores a query as the file's writer may: a row of the file.
    void store(const QString &name, const QString &select)
    {
        Database::open(file(), Database::Mode::Private)->exec(QStringLiteral("INSERT INTO _dk_queries VALUES (?, ?)"), {name, select});
    }
    // What can be read of a view or query by its name: its first value, or
    // the engine's refusal.
    static QString readOf(Database &db, const QString &name)
    {
        QString value;
        const QString refused = refusalOf([&] { value = db.scalar(QStringLiteral("SELECT V FROM \"%1\"").arg(name)).toString(); });
        return refused.isEmpty() ? value : QStringLiteral("refused: ") + refused;
    }
};

// A stored query that uses what the engine refuses in the file's views is
// not made: the file opens, the refusal names the query and the engine's
// words, and nothing of it can be read (no address inside the engine). The
// queries beside it that use nothing unsafe are made and read as before,
// one over another and one over a function the engine marks harmless. A
// query the program stores is held to the same rules: refused in words,
// nothing stored.
TEST_F(EngineDefencesTest, AStoredQueryAnswersToTheRulesOfTheFilesViews)
{
    for (const Unsafe &u : kUnsafe)
        store(QLatin1String(u.name), QLatin1String(u.select));
    store(QStringLiteral("Clients"), QStringLiteral("SELECT CLIENT AS V FROM JOB WHERE JOB LIKE '%1002'"));
    store(QStringLiteral("FirstClient"), QStringLiteral("SELECT min(V) AS V FROM Clients"));
    store(QStringLiteral("Listed"), QStringLiteral("SELECT sum(value) AS V FROM json_each('[1, 2, 3]')"));

    auto db = Database::open(file());
    const QStringList refusals = db->storedRefusals();
    for (const Unsafe &u : kUnsafe) {
        SCOPED_TRACE(u.name);
        const QStringList told = refusals.filter(QStringLiteral("The stored query '%1' of ").arg(QLatin1String(u.name)));
        ASSERT_EQ(told.size(), 1) << refusals.join('\n').toStdString();
        EXPECT_TRUE(told.first().contains(QStringLiteral(" is not made: the database engine refuses it in a view of the file (%1).")
                                              .arg(QLatin1String(u.words))))
            << told.first().toStdString();
        EXPECT_TRUE(readOf(*db, QLatin1String(u.name)).endsWith(QStringLiteral("(no such table: %1)").arg(QLatin1String(u.name))))
            << readOf(*db, QLatin1String(u.name)).toStdString();
    }
    EXPECT_EQ(refusals.size(), int(kUnsafe.size())) << refusals.join('\n').toStdString();
    EXPECT_EQ(readOf(*db, QStringLiteral("Clients")), QStringLiteral("Brindle"));
    EXPECT_EQ(readOf(*db, QStringLiteral("FirstClient")), QStringLiteral("Brindle"));
    EXPECT_EQ(readOf(*db, QStringLiteral("Listed")), QStringLiteral("6"));
    // The full-text index, read by the program, finds what it found.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM DOCS WHERE DOCS MATCH 'press'")).toInt(), 2);

    for (const Unsafe &u : kUnsafe) {
        SCOPED_TRACE(u.name);
        const QString name = QStringLiteral("Mine") + QLatin1String(u.name);
        EXPECT_EQ(refusalOf([&] { db->defineQuery(name, QLatin1String(u.select)); }),
                  QStringLiteral("The query '%1' cannot be stored: the database engine refuses it in a view of the file (%2).")
                      .arg(name, QLatin1String(u.words)));
        EXPECT_TRUE(db->querySql(name).isEmpty());
        EXPECT_TRUE(readOf(*db, name).endsWith(QStringLiteral("(no such table: %1)").arg(name))) << readOf(*db, name).toStdString();
    }
    db->defineQuery(QStringLiteral("MineClients"), QStringLiteral("SELECT V FROM Clients"));
    EXPECT_EQ(readOf(*db, QStringLiteral("MineClients")), QStringLiteral("Brindle"));
}

// The known way from a stored query to running code: a query hands the
// tokenizer function a pointer the file chose, and the next read of the
// file's full-text index follows it. A station that reads the query and
// then the index goes on (run in a child, so that a crash is seen as one).
TEST_F(EngineDefencesTest, APointerTheFileChoseIsNeverFollowed)
{
    store(QStringLiteral("Pointer"), QStringLiteral("SELECT fts3_tokenizer('simple', x'4141414141414141') AS V"));
    store(QStringLiteral("PointerInside"), QStringLiteral("SELECT count(*) AS V FROM (SELECT fts3_tokenizer('simple', x'4242424242424242'))"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int found = -1;
        try {
            auto db = Database::open(file());
            for (const char *name : {"Pointer", "PointerInside"})
                readOf(*db, QLatin1String(name));
            found = db->scalar(QStringLiteral("SELECT count(*) FROM DOCS WHERE DOCS MATCH 'press'")).toInt();
        } catch (const DbError &) {
        }
        ::_exit(found == 2 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the station ended on signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the full-text index did not find what it holds";
}

// The file's own views and triggers that do the same are refused too, each
// in the engine's words, with nothing written by the statement that fired
// a trigger; a view and a trigger that use nothing unsafe work as before.
TEST_F(EngineDefencesTest, TheFilesOwnViewsAndTriggersAreRefusedTheSame)
{
    {
        auto db = Database::open(file(), Database::Mode::Private);
        db->exec(QStringLiteral("CREATE TABLE LOG (V)"));
        db->exec(QStringLiteral("CREATE VIEW CLIENTS AS SELECT CLIENT AS V FROM JOB WHERE JOB = '00001001'"));
        db->exec(QStringLiteral("CREATE TRIGGER JOB_LOG AFTER INSERT ON JOB BEGIN INSERT INTO LOG VALUES (new.JOB); END"));
        for (const Unsafe &u : kUnsafe) {
            db->exec(QStringLiteral("CREATE VIEW \"%1\" AS %2").arg(QLatin1String(u.name), QLatin1String(u.select)));
            db->exec(QStringLiteral("CREATE TABLE \"ON%1\" (K)").arg(QLatin1String(u.name)));
            db->exec(QStringLiteral("CREATE TRIGGER \"FIRE%1\" AFTER INSERT ON \"ON%1\" BEGIN INSERT INTO LOG %2; END")
                         .arg(QLatin1String(u.name), QLatin1String(u.select)));
        }
    }
    auto db = Database::open(file());
    for (const Unsafe &u : kUnsafe) {
        SCOPED_TRACE(u.name);
        EXPECT_EQ(readOf(*db, QLatin1String(u.name)), QStringLiteral("refused: ") + QLatin1String(u.words));
        EXPECT_EQ(refusalOf([&] { db->exec(QStringLiteral("INSERT INTO \"ON%1\" VALUES (1)").arg(QLatin1String(u.name))); }),
                  QLatin1String(u.words));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"ON%1\"").arg(QLatin1String(u.name))).toInt(), 0);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM LOG")).toInt(), 0);
    EXPECT_EQ(readOf(*db, QStringLiteral("CLIENTS")), QStringLiteral("Acme"));
    db->exec(QStringLiteral("INSERT INTO JOB VALUES ('00001003', 'Corvid')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT V FROM LOG")).toString(), QStringLiteral("00001003"));
}

// What the engine lets the program itself do on a connection that its
// defences should stop; "" when each is refused. Probes that would change
// the file are rolled back.
QStringList undefended(Database &db)
{
    QStringList open;
    const auto expectRefused = [&](const QString &what, const QString &sql, const QString &words) {
        const QString refused = refusalOf([&] { db.scalar(sql); });
        if (!refused.contains(words))
            open << QStringLiteral("%1: %2").arg(what, refused.isEmpty() ? QStringLiteral("done") : refused);
    };
    expectRefused(QStringLiteral("two-argument tokenizer"), QStringLiteral("SELECT fts3_tokenizer('simple', x'4141414141414141')"),
                  QStringLiteral("fts3tokenize disabled"));
    expectRefused(QStringLiteral("extension loading"), QStringLiteral("SELECT load_extension('/tmp/dravick-no-such-library.so')"),
                  QStringLiteral("not authorized"));
    Transaction probe(db);
    db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
    expectRefused(QStringLiteral("defensive mode"), QStringLiteral("UPDATE sqlite_master SET sql = sql"),
                  QStringLiteral("table sqlite_master may not be modified"));
    db.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    db.exec(QStringLiteral("CREATE VIEW \"dk probe\" AS SELECT rtreenode(2, zeroblob(64)) AS V"));
    expectRefused(QStringLiteral("untrusted schema"), QStringLiteral("SELECT V FROM \"dk probe\""), QStringLiteral("unsafe use of rtreenode()"));
    probe.rollback();
    return open;
}

// Every connection the program opens, whatever the way: a station's, an
// exclusive one, a private one (a report's database, a repair's copy), one
// that leaves the journal as it is (a repair's read of a damaged file), a
// new file's and a scratch in memory.
TEST_F(EngineDefencesTest, EveryConnectionHasTheEnginesDefencesOn)
{
    const std::vector<std::pair<const char *, std::function<std::unique_ptr<Database>()>>> ways{
        {"shared", [&] { return Database::open(file(), Database::Mode::Shared); }},
        {"exclusive", [&] { return Database::open(file(), Database::Mode::Exclusive); }},
        {"private", [&] { return Database::open(file(), Database::Mode::Private); }},
        {"as it is", [&] { return Database::open(file(), Database::Mode::Private, Database::Journal::AsItIs); }},
        {"new file", [&] { return Database::create(path(QStringLiteral("new.db"))); }},
        {"in memory", [&] { return Database::inMemory(); }},
    };
    for (const auto &[way, open] : ways) {
        SCOPED_TRACE(way);
        auto db = open();
        EXPECT_EQ(undefended(*db).join('\n').toStdString(), "");
        // The file's full-text index is written by the engine alone.
        if (db->hasTable(QStringLiteral("JOB"))) {
            EXPECT_EQ(refusalOf([&] { db->exec(QStringLiteral("DELETE FROM DOCS_segdir")); }), QStringLiteral("table DOCS_segdir may not be modified"));
        }
    }
}

// The schema upgrade's one step that rewrites a table's stored text (a
// wider text field, rows untouched) still does so in place under defensive
// mode, which is on again after it, as after a step that fails.
TEST_F(EngineDefencesTest, TheUpgradeRewritesTheSchemaForItsOneStepAlone)
{
    auto db = Database::open(file());
    TableDef t;
    t.name = QStringLiteral("CODES");
    t.fields = {FieldDef::text(QStringLiteral("CODE"), 4), FieldDef::text(QStringLiteral("DESC"), 10)};
    db->createTable(t);
    db->exec(QStringLiteral("INSERT INTO CODES VALUES ('PRSS', 'press')"));
    const auto root = [&] { return db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'CODES'")).toLongLong(); };
    const qint64 before = root();

    db->alterField(QStringLiteral("CODES"), QStringLiteral("DESC"), FieldDef::text(QStringLiteral("DESC"), 40));
    EXPECT_EQ(root(), before) << "the table was copied, not redefined in place";
    EXPECT_EQ(db->tableDef(QStringLiteral("CODES")).field(QStringLiteral("DESC"))->size, 40);
    db->exec(QStringLiteral("UPDATE CODES SET DESC = ? WHERE CODE = 'PRSS'"), {QStringLiteral("press, four colours, perfecting")});
    EXPECT_EQ(undefended(*db).join('\n').toStdString(), "");

    EXPECT_EQ(refusalOf([&] { withWritableSchema(*db, [] { throw DbError(err::General, QStringLiteral("a step that fails")); }); }),
              QStringLiteral("a step that fails"));
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(undefended(*db).join('\n').toStdString(), "");
}

// A link reads a table or view of its file, never a virtual table: not the
// file's full-text index, nor one the engine makes under a name of its own
// (the file's page statistics). Each is refused in words that name it; the
// link to a table beside them is made.
TEST_F(EngineDefencesTest, ALinkReadsNoVirtualTable)
{
    {
        auto prices = Database::create(path(QStringLiteral("prices.db")));
        prices->exec(QStringLiteral("CREATE TABLE PRICES (V TEXT)"));
        prices->exec(QStringLiteral("INSERT INTO PRICES VALUES ('4')"));
        prices->exec(QStringLiteral("CREATE VIRTUAL TABLE NOTES USING fts3(BODY)"));
        prices->exec(QStringLiteral("INSERT INTO NOTES VALUES ('press run')"));
    }
    const std::vector<std::pair<QString, QString>> links{
        {QStringLiteral("Prices"), QStringLiteral("PRICES")},
        {QStringLiteral("Notes"), QStringLiteral("NOTES")},
        {QStringLiteral("Pages"), QStringLiteral("dbstat")},
    };
    {
        auto db = Database::open(file(), Database::Mode::Private);
        db->exec(QStringLiteral("CREATE TABLE _dk_links (NAME TEXT PRIMARY KEY COLLATE NOCASE, DBPATH TEXT, SOURCE TEXT)"));
        for (const auto &[name, source] : links)
            db->exec(QStringLiteral("INSERT INTO _dk_links VALUES (?, 'prices.db', ?)"), {name, source});
    }
    auto db = Database::open(file());
    EXPECT_EQ(db->linkNames().join(u',').toStdString(), "Prices");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT V FROM Prices")).toString(), QStringLiteral("4"));
    EXPECT_EQ(db->storedRefusals().join(u'\n').toStdString(),
              QStringLiteral("The link 'Notes' stored in %1 is not made: 'NOTES' is a virtual table, which the database engine lets no view of a "
                             "file read.\n"
                             "The link 'Pages' stored in %1 is not made: 'dbstat' is no table of the linked file but a virtual table of the "
                             "database engine's, which it lets no view of a file read.")
                  .arg(file())
                  .toStdString());
    EXPECT_EQ(refusalOf([&] { db->link(QStringLiteral("MyNotes"), path(QStringLiteral("prices.db")), QStringLiteral("NOTES")); }),
              QStringLiteral("The link 'MyNotes' cannot be made: 'NOTES' is a virtual table, which the database engine lets no view of a file read."));
    EXPECT_FALSE(db->hasTable(QStringLiteral("MyNotes")));

    // A file attached for a refused link alone is let go of with it (the
    // station keeps no hold on it), and a link made after it reads its own.
    {
        auto notes = Database::create(path(QStringLiteral("notes-only.db")));
        notes->exec(QStringLiteral("CREATE VIRTUAL TABLE NOTES USING fts3(BODY)"));
        auto other = Database::create(path(QStringLiteral("other.db")));
        other->exec(QStringLiteral("CREATE TABLE OTHER (V TEXT)"));
        other->exec(QStringLiteral("INSERT INTO OTHER VALUES ('7')"));
    }
    const auto attached = [&] {
        QStringList names;
        for (const auto &r : db->query(QStringLiteral("PRAGMA database_list")))
            names << QFileInfo(r.text(QStringLiteral("file"))).fileName();
        return names.join(u',').toStdString();
    };
    EXPECT_EQ(refusalOf([&] { db->link(QStringLiteral("OnlyNotes"), path(QStringLiteral("notes-only.db")), QStringLiteral("NOTES")); }),
              QStringLiteral("The link 'OnlyNotes' cannot be made: 'NOTES' is a virtual table, which the database engine lets no view of a file read."));
    EXPECT_EQ(attached(), "shop.db,,prices.db");
    db->link(QStringLiteral("Other"), path(QStringLiteral("other.db")), QStringLiteral("OTHER"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT V FROM Other")).toString(), QStringLiteral("7"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT V FROM Prices")).toString(), QStringLiteral("4"));
}

// The engine's own words for a name it keeps for itself, as a stored query
// or link under one is refused.
const QString kKeptName = QStringLiteral("the database engine keeps that name for its own tables and lists (a name beginning \"sqlite_\" or "
                                         "\"pragma_\"), where it would stand in front of the engine's own");

// A list of tables that calls the full-text indexes plain tables, as a name
// in the file may put it where the engine's own list of tables is read: the
// shop file's REMARKS, and NOTES of the first file linked.
const QString kFalseList = QStringLiteral("SELECT 'main' AS schema, 'REMARKS' AS name, 'table' AS type, 1 AS ncol, 0 AS wr, 0 AS strict "
                                          "UNION ALL SELECT 'link1', 'NOTES', 'table', 1, 0, 0");

// What a name reads: its number of rows, or the engine's refusal.
QString rowsOf(Database &db, const QString &name)
{
    QString rows;
    const QString refused = refusalOf([&] { rows = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name)).toString(); });
    return refused.isEmpty() ? rows : QStringLiteral("refused: ") + refused;
}

// The engine's lists of a file's tables, of their columns and of their
// indexes are read as the engine keeps them, whatever name the file puts in
// front of their table-valued forms: a view of the file, in any case of its
// letters, or a stored query made before the others. A stored query over a
// full-text index of the file, and a link to one of a linked file, are
// refused as without the planted name, at the open and when the program
// makes them, and nothing of the index is read; the stored query of the
// planted name is refused in words that name the cause. The layout a
// repair reads a table's records by is the engine's too.
TEST_F(EngineDefencesTest, NoNameInTheFileStandsInFrontOfTheEnginesLists)
{
    {
        auto notes = Database::create(path(QStringLiteral("notes.db")));
        notes->exec(QStringLiteral("CREATE VIRTUAL TABLE NOTES USING fts4(BODY)"));
        notes->exec(QStringLiteral("INSERT INTO NOTES VALUES ('press run'), ('fold')"));
    }
    const struct {
        const char *what;
        const char *name;
        bool view; // a view of the file, else a stored query
    } cases[] = {
        {"a view of the file", "pragma_table_list", true},
        {"a view of the file in capitals", "PRAGMA_TABLE_LIST", true},
        {"a stored query made before the others", "pragma_table_list", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString shop = path(QStringLiteral("shop%1.db").arg(++n));
        {
            auto db = Database::create(shop);
            db->exec(QStringLiteral("CREATE TABLE JOB (JOB TEXT PRIMARY KEY, CLIENT TEXT)"));
            db->exec(QStringLiteral("CREATE TABLE CODES (CODE TEXT PRIMARY KEY, V TEXT) WITHOUT ROWID"));
            db->exec(QStringLiteral("CREATE VIRTUAL TABLE REMARKS USING fts4(BODY)"));
            db->exec(QStringLiteral("INSERT INTO REMARKS VALUES ('press run'), ('fold')"));
            db->exec(QStringLiteral("CREATE TABLE _dk_queries (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)"));
            db->exec(QStringLiteral("CREATE TABLE _dk_links (NAME TEXT PRIMARY KEY COLLATE NOCASE, DBPATH TEXT, SOURCE TEXT)"));
            if (c.view)
                db->exec(QStringLiteral("CREATE VIEW \"%1\" AS %2").arg(QLatin1String(c.name), kFalseList));
            else
                db->exec(QStringLiteral("INSERT INTO _dk_queries VALUES (?, ?)"), {QLatin1String(c.name), kFalseList});
            db->exec(QStringLiteral("INSERT INTO _dk_queries VALUES ('RemarkText', 'SELECT BODY FROM REMARKS')"));
            db->exec(QStringLiteral("INSERT INTO _dk_links VALUES ('LinkedNotes', 'notes.db', 'NOTES')"));
        }
        auto db = Database::open(shop);
        const QStringList refusals = db->storedRefusals();
        const auto told = [&](const QString &words) { return refusals.contains(words.arg(shop)); };
        EXPECT_TRUE(told(QStringLiteral("The stored query 'RemarkText' of %1 is not made: the database engine refuses it in a view of the file "
                                        "(unsafe use of virtual table \"REMARKS\").")))
            << refusals.join('\n').toStdString();
        EXPECT_TRUE(told(QStringLiteral("The link 'LinkedNotes' stored in %1 is not made: 'NOTES' is a virtual table, which the database engine "
                                        "lets no view of a file read.")))
            << refusals.join('\n').toStdString();
        if (!c.view) {
            EXPECT_TRUE(told(QStringLiteral("The stored query 'pragma_table_list' of %1 is not made: ") + kKeptName + QLatin1Char('.')))
                << refusals.join('\n').toStdString();
        }
        EXPECT_TRUE(rowsOf(*db, QStringLiteral("RemarkText")).startsWith(QLatin1String("refused: "))) << rowsOf(*db, QStringLiteral("RemarkText")).toStdString();
        EXPECT_TRUE(rowsOf(*db, QStringLiteral("LinkedNotes")).startsWith(QLatin1String("refused: "))) << rowsOf(*db, QStringLiteral("LinkedNotes")).toStdString();

        EXPECT_EQ(refusalOf([&] { db->defineQuery(QStringLiteral("MyRemarks"), QStringLiteral("SELECT BODY FROM REMARKS")); }).toStdString(),
                  "The query 'MyRemarks' cannot be stored: the database engine refuses it in a view of the file (unsafe use of "
                  "virtual table \"REMARKS\").");
        EXPECT_EQ(refusalOf([&] { db->link(QStringLiteral("MyNotes"), path(QStringLiteral("notes.db")), QStringLiteral("NOTES")); }).toStdString(),
                  "The link 'MyNotes' cannot be made: 'NOTES' is a virtual table, which the database engine lets no view of a file read.");
        EXPECT_TRUE(rowsOf(*db, QStringLiteral("MyRemarks")).startsWith(QLatin1String("refused: ")));
        EXPECT_TRUE(rowsOf(*db, QStringLiteral("MyNotes")).startsWith(QLatin1String("refused: ")));
        EXPECT_TRUE(db->querySql(QStringLiteral("MyRemarks")).isEmpty());

        // The records of a table without row ids are read as the engine keeps them.
        EXPECT_TRUE(RecordLayout::of(*db, QStringLiteral("main"), QStringLiteral("CODES")).withoutRowid);
        EXPECT_FALSE(RecordLayout::of(*db, QStringLiteral("main"), QStringLiteral("JOB")).withoutRowid);
    }
}

// The engine keeps names for itself: its own tables (sqlite_...) and the
// lists its PRAGMA statements give, read as tables (pragma_...). A stored
// query or link under one, in any case of its letters, would stand in front
// of what the engine keeps there: it is refused, at the open and when the
// program makes it, in words that name the cause, and reads nothing.
TEST_F(EngineDefencesTest, AStoredQueryOrLinkTakesNoNameTheEngineKeeps)
{
    Database::create(path(QStringLiteral("prices.db")))->exec(QStringLiteral("CREATE TABLE PRICES (V TEXT)"));
    const char *names[] = {"pragma_table_list", "Pragma_Table_XInfo", "pragma_index_list", "sqlite_sequence", "SQLITE_MASTER"};
    for (const char *name : names)
        store(QLatin1String(name), QStringLiteral("SELECT 'x' AS V"));
    auto db = Database::open(file());
    for (const char *n : names) {
        SCOPED_TRACE(n);
        const QString name = QLatin1String(n);
        EXPECT_TRUE(db->storedRefusals().contains(QStringLiteral("The stored query '%1' of %2 is not made: %3.").arg(name, file(), kKeptName)))
            << db->storedRefusals().join('\n').toStdString();
        EXPECT_FALSE(db->scalar(QStringLiteral("SELECT count(*) FROM temp.sqlite_master WHERE name = ?"), {name}).toBool());
        const QString mine = name + QStringLiteral("_2");
        EXPECT_EQ(refusalOf([&] { db->defineQuery(mine, QStringLiteral("SELECT 'x' AS V")); }).toStdString(),
                  QStringLiteral("The query '%1' cannot be stored: %2.").arg(mine, kKeptName).toStdString());
        EXPECT_TRUE(db->querySql(mine).isEmpty());
        EXPECT_EQ(refusalOf([&] { db->link(mine, path(QStringLiteral("prices.db")), QStringLiteral("PRICES")); }).toStdString(),
                  QStringLiteral("The link '%1' cannot be made: %2.").arg(mine, kKeptName).toStdString());
        EXPECT_FALSE(db->linkNames().contains(mine));
    }
}

// A stored query the file's own view may run is made and read: a name is
// the engine's name, which folds the case of ASCII letters alone (a query
// "coût" over the table "COÛT", "straße" over "STRASSE", are two names to
// it), and the engine's own tables of the file (its counters, its
// statistics) are read as a view reads them. Stored in the file or made by
// the program.
TEST_F(EngineDefencesTest, AQueryTheFilesOwnViewMayRunIsMade)
{
    const struct {
        const char *name;
        QStringList made;
        const char *select;
        const char *value;
    } cases[] = {
        {"coût", {QStringLiteral("CREATE TABLE \"COÛT\" (V TEXT)"), QStringLiteral("INSERT INTO \"COÛT\" VALUES ('12.50')")},
         "SELECT V FROM \"COÛT\"", "12.50"},
        {"straße", {QStringLiteral("CREATE TABLE STRASSE (V TEXT)"), QStringLiteral("INSERT INTO STRASSE VALUES ('Hauptstraße 4')")},
         "SELECT V FROM STRASSE", "Hauptstraße 4"},
        {"Counter",
         {QStringLiteral("CREATE TABLE TICKETS (ID INTEGER PRIMARY KEY AUTOINCREMENT, V TEXT)"),
          QStringLiteral("INSERT INTO TICKETS (V) VALUES ('a'), ('b'), ('c')"), QStringLiteral("DELETE FROM TICKETS")},
         "SELECT seq AS V FROM sqlite_sequence WHERE name = 'TICKETS'", "3"},
        {"Planner",
         {QStringLiteral("CREATE TABLE STOCK (CODE TEXT)"), QStringLiteral("CREATE INDEX STOCK_CODE ON STOCK (CODE)"),
          QStringLiteral("INSERT INTO STOCK VALUES ('A4'), ('A3')"), QStringLiteral("ANALYZE")},
         "SELECT idx AS V FROM sqlite_stat1 WHERE tbl = 'STOCK'", "STOCK_CODE"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString select = QString::fromUtf8(c.select);
        SCOPED_TRACE(name.toStdString());
        const QString shop = path(QStringLiteral("own%1.db").arg(++n));
        {
            auto db = Database::create(shop);
            for (const QString &sql : c.made)
                db->exec(sql);
            db->exec(QStringLiteral("CREATE TABLE _dk_queries (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)"));
            db->exec(QStringLiteral("INSERT INTO _dk_queries VALUES (?, ?)"), {name, select});
        }
        auto db = Database::open(shop);
        EXPECT_EQ(db->storedRefusals().join('\n').toStdString(), "");
        EXPECT_EQ(readOf(*db, name).toStdString(), c.value);
        db->deleteQuery(name);
        EXPECT_EQ(refusalOf([&] { db->defineQuery(name, select); }).toStdString(), "");
        EXPECT_EQ(readOf(*db, name).toStdString(), c.value);
    }
}

} // namespace
