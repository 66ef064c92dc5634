// A database file lies in a folder other users may write, and what they put
// there reaches no further: a new database is made only where nothing stands
// under its name, and the links and queries a file keeps reach only the
// databases of its own folder, read only, as the one SELECT each is.
#include "PlantedFiles.h"
#include "Refusal.h"
#include "platform/db/Database.h"
#include "platform/files/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace dk;
using namespace dk::db;
using test::bytesOf;
using test::refusalOf;

namespace {

// The shop's data folder, which another user may write, and a victim's
// folder outside it.
class DatabaseFolderTest : public ::testing::Test {
protected:
    QString data(const QString &name) const { return m_data.filePath(name); }
    QString home(const QString &name) const { return m_home.filePath(name); }
    void link(const QString &name, const QString &target) { ASSERT_TRUE(test::plantLink(data(name), target)); }
    // A database with one table T of one text column, holding one row.
    static void makeDatabase(const QString &path, const QString &table, const QString &row)
    {
        auto db = Database::create(path);
        db->exec(QStringLiteral("CREATE TABLE %1 (V TEXT)").arg(table));
        db->exec(QStringLiteral("INSERT INTO %1 VALUES (?)").arg(table), {row});
    }

    QTemporaryDir m_data, m_home;
};

} // namespace

// A dangling link, a link to a victim's empty file, a FIFO and a folder
// under the name of a new database: each is refused in words that name it,
// whether or not an empty file there is taken; nothing is made at the
// link's end and the victim's file stays empty. An empty regular file is
// taken when asked, and a free name is made.
TEST_F(DatabaseFolderTest, ANewDatabaseIsMadeOnlyWhereNothingStandsUnderItsName)
{
    {
        QFile empty(home(QStringLiteral("empty.db")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    link(QStringLiteral("dangling.mdb"), home(QStringLiteral("new.db")));
    link(QStringLiteral("empty.mdb"), home(QStringLiteral("empty.db")));
    ASSERT_TRUE(test::plantFifo(data(QStringLiteral("fifo.mdb"))));
    ASSERT_TRUE(QDir(m_data.path()).mkdir(QStringLiteral("folder.mdb")));
    const struct {
        const char *name;
        const char *words;
    } cases[] = {
        {"dangling.mdb", "is a symbolic link"},
        {"empty.mdb", "is a symbolic link"},
        {"fifo.mdb", "is a FIFO"},
        {"folder.mdb", "is a folder"},
    };
    for (const auto &c : cases) {
        for (const bool acceptEmptyFile : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (acceptEmptyFile ? ", an empty file taken" : ""));
            const QString path = data(QString::fromLatin1(c.name));
            const QString told = refusalOf([&] { Database::create(path, acceptEmptyFile); });
            EXPECT_TRUE(told.contains(path) && told.contains(QLatin1String(c.words))) << told.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("new.db"))));
    EXPECT_EQ(QFileInfo(home(QStringLiteral("empty.db"))).size(), 0);
    EXPECT_EQ(files::kindOf(data(QStringLiteral("dangling.mdb"))), files::NameKind::Link);

    {
        QFile reserved(data(QStringLiteral("reserved.mdb")));
        ASSERT_TRUE(reserved.open(QIODevice::WriteOnly));
    }
    EXPECT_NO_THROW(Database::create(data(QStringLiteral("reserved.mdb")), true));
    EXPECT_GT(QFileInfo(data(QStringLiteral("reserved.mdb"))).size(), 0);
    EXPECT_NO_THROW(Database::create(data(QStringLiteral("free.mdb"))));
}

// The shop's file holds links and queries written by whoever may write it.
// A link to a database of the data folder, by its name, is made and read
// only; so is one through a link the user made to the shop's database, which
// a station opened by that name. A link that names a database outside the
// folder (by its path, through "..", through a link out of the folder) or
// that would hide a table of the file is not made, nor is a stored query of
// more than one statement, one that is not a SELECT, or one that would
// hide a table: the file opens, its tables read as they are, and each
// refusal names what was refused. The victim's database is never opened.
TEST_F(DatabaseFolderTest, StoredLinksAndQueriesReachOnlyTheDataFolderAsOneSelectEach)
{
    makeDatabase(data(QStringLiteral("shop.db")), QStringLiteral("JOB"), QStringLiteral("shop's job"));
    makeDatabase(data(QStringLiteral("prices.db")), QStringLiteral("PRICES"), QStringLiteral("4"));
    makeDatabase(home(QStringLiteral("store.db")), QStringLiteral("STORE"), QStringLiteral("the shop's store"));
    makeDatabase(home(QStringLiteral("private.db")), QStringLiteral("SECRET"), QStringLiteral("the victim's secret"));
    link(QStringLiteral("evil.db"), home(QStringLiteral("private.db")));
    link(QStringLiteral("store.db"), home(QStringLiteral("store.db")));
    Database::open(data(QStringLiteral("store.db"))); // a station's own database, through the user's link
    const QByteArray secret = bytesOf(home(QStringLiteral("private.db")));

    struct Stored {
        const char *name;
        QString target; // a link's database, or a query's text
        const char *source;
        const char *why; // "" when it is made
    };
    const std::vector<Stored> links{
        {"Prices", QStringLiteral("prices.db"), "PRICES", ""},
        {"Store", QStringLiteral("store.db"), "STORE", ""},
        {"ByPath", home(QStringLiteral("private.db")), "SECRET", "is not the name of a database of the folder"},
        {"Up", QStringLiteral("../") + QFileInfo(m_home.path()).fileName() + QStringLiteral("/private.db"), "SECRET",
         "is not the name of a database of the folder"},
        {"Out", QStringLiteral("evil.db"), "SECRET", "is a symbolic link"},
        {"Job", QStringLiteral("prices.db"), "PRICES", "the file holds a table of that name"},
    };
    const std::vector<Stored> queries{
        {"Cheap", QStringLiteral("SELECT V FROM Prices"), "", ""},
        {"Two", QStringLiteral("SELECT 1; DROP TABLE JOB"), "", "it holds more than one statement"},
        {"Wipe", QStringLiteral("DELETE FROM JOB"), "", "it is not a SELECT"},
        {"Setting", QStringLiteral("PRAGMA journal_mode = DELETE"), "", "it is not a SELECT"},
        {"job", QStringLiteral("SELECT V FROM Store"), "", "the file holds a table of that name"},
    };
    {
        auto db = Database::open(data(QStringLiteral("shop.db")), Database::Mode::Private);
        db->exec(QStringLiteral("CREATE TABLE _dk_links (NAME TEXT PRIMARY KEY COLLATE NOCASE, DBPATH TEXT, SOURCE TEXT)"));
        db->exec(QStringLiteral("CREATE TABLE _dk_queries (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)"));
        for (const Stored &l : links)
            db->exec(QStringLiteral("INSERT INTO _dk_links VALUES (?, ?, ?)"), {QString::fromLatin1(l.name), l.target, QString::fromLatin1(l.source)});
        for (const Stored &q : queries)
            db->exec(QStringLiteral("INSERT INTO _dk_queries VALUES (?, ?)"), {QString::fromLatin1(q.name), q.target});
    }

    auto db = Database::open(data(QStringLiteral("shop.db")));
    const QString refusals = db->storedRefusals().join(QLatin1Char('\n'));
    const auto expectTold = [&](const QString &kind, const std::vector<Stored> &list) {
        for (const Stored &s : list) {
            SCOPED_TRACE(kind.toStdString() + " " + s.name);
            const QStringList told = db->storedRefusals().filter(QStringLiteral("The %1 '%2'").arg(kind, QString::fromLatin1(s.name)));
            if (*s.why)
                EXPECT_TRUE(told.size() == 1 && told.first().contains(QLatin1String(s.why))) << refusals.toStdString();
            else
                EXPECT_TRUE(told.isEmpty()) << refusals.toStdString();
        }
    };
    expectTold(QStringLiteral("link"), links);
    expectTold(QStringLiteral("stored query"), queries);
    EXPECT_EQ(db->linkNames(), (QStringList{QStringLiteral("Prices"), QStringLiteral("Store")}));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT V FROM Cheap")).toString(), QStringLiteral("4"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT V FROM Store")).toString(), QStringLiteral("the shop's store"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT V FROM JOB")).toString(), QStringLiteral("shop's job"));
    EXPECT_FALSE(db->hasTable(QStringLiteral("ByPath")) || db->hasTable(QStringLiteral("Up")) || db->hasTable(QStringLiteral("Out")));
    // Nothing is written through a link.
    QString pricesAlias;
    for (const Row &r : db->query(QStringLiteral("PRAGMA database_list"))) {
        EXPECT_FALSE(r.text(QStringLiteral("file")).endsWith(QLatin1String("private.db"))) << "the victim's database is never opened";
        if (r.text(QStringLiteral("file")).endsWith(QLatin1String("prices.db")))
            pricesAlias = r.text(QStringLiteral("name"));
    }
    ASSERT_FALSE(pricesAlias.isEmpty());
    EXPECT_FALSE(refusalOf([&] { db->exec(QStringLiteral("INSERT INTO %1.PRICES VALUES ('9')").arg(pricesAlias)); }).isEmpty());
    EXPECT_EQ(bytesOf(home(QStringLiteral("private.db"))), secret);
    EXPECT_FALSE(QFile::exists(home(QStringLiteral("private.db-journal"))) || QFile::exists(home(QStringLiteral("private.db-wal"))));

    // What would not be restored is not stored either.
    EXPECT_FALSE(refusalOf([&] { db->defineQuery(QStringLiteral("Two"), QStringLiteral("SELECT 1; DROP TABLE JOB")); }).isEmpty());
    EXPECT_FALSE(refusalOf([&] { db->defineQuery(QStringLiteral("JOB"), QStringLiteral("SELECT 1 AS V")); }).isEmpty());
    EXPECT_FALSE(refusalOf([&] { db->link(QStringLiteral("Secret"), home(QStringLiteral("private.db")), QStringLiteral("SECRET")); }).isEmpty());
    EXPECT_FALSE(refusalOf([&] { db->link(QStringLiteral("Evil"), data(QStringLiteral("evil.db")), QStringLiteral("SECRET")); }).isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM JOB")).toInt(), 1);
    db.reset();

    // The station's own link, since led to a FIFO by whoever may write the
    // folder: the link is refused, and nothing waits on the FIFO.
    ASSERT_TRUE(QFile::remove(data(QStringLiteral("store.db"))));
    ASSERT_TRUE(test::plantFifo(home(QStringLiteral("pipe"))));
    link(QStringLiteral("store.db"), home(QStringLiteral("pipe")));
    bool sprung = false;
    {
        test::FifoWatch watch({home(QStringLiteral("pipe"))});
        db = Database::open(data(QStringLiteral("shop.db")));
        sprung = watch.sprung();
    }
    EXPECT_FALSE(sprung) << "the link's restore waited on the FIFO";
    EXPECT_EQ(db->linkNames(), QStringList{QStringLiteral("Prices")});
    EXPECT_EQ(db->storedRefusals().filter(QStringLiteral("The link 'Store'")).size(), 1) << db->storedRefusals().join('\n').toStdString();
    // Its name is still the stored link's: a new link is refused it.
    EXPECT_EQ(refusalOf([&] { db->link(QStringLiteral("Store"), data(QStringLiteral("prices.db")), QStringLiteral("PRICES")); }),
              QStringLiteral("Object 'Store' already exists."));
}
