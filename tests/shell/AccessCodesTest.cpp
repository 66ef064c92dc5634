// Access codes: the PWD table, seeding, reading and saving.
#include "DialogFixture.h"
#include "PlantedFiles.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shop/shell/AccessCodeHash.h"
#include "shop/shell/AccessCodeStore.h"
#include "shell/AccessCodes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPasswordDigestor>

using namespace dk;
using namespace dk::shell;

namespace {

// Each test gets its own DOS folder under the test path, and state().dosDir points there, so that
// code reads look in this folder alone.
class AccessCodesTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        dosDir = path(QStringLiteral("dos/"));
        QDir().mkpath(dosDir);
        state().dosDir = dosDir;
    }

    // The bytes are written as given, with no text-mode conversion, so the cases control the CRLF
    // line ends and the NUL bytes exactly.
    void writeDosFile(const QByteArray &bytes, const QString &name = QStringLiteral("dsadmin.ter"))
    {
        QFile f(dosDir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The stored hash of each code, by ID.
    QMap<int, QString> rows()
    {
        // Reads every row through a new connection into a map from ID to stored hash. Comparing
        // two maps detects any change to any row.
        QMap<int, QString> out;
        auto db = db::Database::open(dbPath());
        for (const auto &r : db->query(QStringLiteral("SELECT ID, PASSWORD FROM PWD")))
            out[int(r.integer(QStringLiteral("ID")))] = r.text(QStringLiteral("PASSWORD"));
        return out;
    }

    QString dosDir;
};

TEST_F(AccessCodesTest, FirstReadCreatesTheTableWithTheDefaultCodeHashed)
{
    // On an empty database, the first read creates PWD with an integer primary-key ID and a
    // 128-wide text PASSWORD that refuses zero length. It seeds rows 1 and 2 with hashes of 47302.
    readAccessCodes();

    auto db = db::Database::open(dbPath());
    const db::TableDef def = db->tableDef(QStringLiteral("PWD"));
    ASSERT_EQ(def.fields.size(), 2);
    EXPECT_EQ(def.fields[0].type, db::FieldType::Integer);
    EXPECT_EQ(def.fields[1].type, db::FieldType::Text);
    EXPECT_EQ(def.fields[1].size, 128);
    EXPECT_FALSE(def.fields[1].allowZeroLength);
    ASSERT_NE(def.index(QStringLiteral("ID")), nullptr);
    EXPECT_TRUE(def.index(QStringLiteral("ID"))->primary);

    const auto stored = rows();
    ASSERT_EQ(stored.keys(), (QList<int>{1, 2}));
    for (const QString &hash : stored) {
        // The code's text must not appear in the hash, yet the hash must match it. The two rows
        // hold the same code but differ, because each gets its own salt.
        EXPECT_FALSE(hash.contains(QLatin1String("47302")));
        EXPECT_TRUE(accessCodeMatches(hash, QStringLiteral("47302")));
    }
    EXPECT_NE(stored[1], stored[2]) << "each code has its own salt";
    EXPECT_EQ(getPassword(1), stored[1]);
    EXPECT_EQ(getPassword(2), stored[2]);
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    // A later read finds the rows and changes nothing.
    readAccessCodes();
    // The second read finds rows present and changes none of them.
    EXPECT_EQ(rows(), stored);
}

TEST_F(AccessCodesTest, DefaultCodeIsASetting)
{
    // The setting replaces 47302 as the code seeded into a new table.
    m_settings->put(QStringLiteral("Dravick/DefaultAccessCode"), QStringLiteral("9911"));
    readAccessCodes();
    EXPECT_TRUE(accessCodeMatches(getPassword(1), QStringLiteral("9911")));
    EXPECT_FALSE(accessCodeMatches(getPassword(1), QStringLiteral("47302")));
}

TEST_F(AccessCodesTest, TheStoreSeedsWithTheDefaultCodeItIsHanded)
{
    // The setting is the shell's to read; the store takes what it is given,
    // for the seeded rows, a row found missing and an empty item of the DOS file.
    m_settings->put(QStringLiteral("Dravick/DefaultAccessCode"), QStringLiteral("9911"));
    QString hash;
    // readAccessCode takes the default code as an argument and ignores the 9911 setting. Asking
    // for ID 3 adds a row with XYZ, and row 1 is seeded with ABC12 as well.
    ASSERT_TRUE(readAccessCode(dbPath(), dosDir, QStringLiteral("ABC12"), 2, &hash).ok());
    EXPECT_TRUE(accessCodeMatches(hash, QStringLiteral("abc12")));
    EXPECT_FALSE(accessCodeMatches(hash, QStringLiteral("9911")));
    ASSERT_TRUE(readAccessCode(dbPath(), dosDir, QStringLiteral("XYZ"), 3, &hash).ok());
    EXPECT_TRUE(accessCodeMatches(hash, QStringLiteral("XYZ")));
    EXPECT_TRUE(accessCodeMatches(rows().value(1), QStringLiteral("ABC12")));

    { auto db = db::Database::open(dbPath()); db->dropTable(QStringLiteral("PWD")); }
    // The second item is empty, so ID 2 falls back to the code handed in rather than staying
    // empty.
    writeDosFile("FIRST,,THIRD\r\n");
    ASSERT_TRUE(readAccessCode(dbPath(), dosDir, QStringLiteral("ABC12"), 2, &hash).ok());
    EXPECT_TRUE(accessCodeMatches(hash, QStringLiteral("ABC12")));
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// The DOS folder is shared: a code file there is read only as a regular file
// standing under its name, never through a link another user put there.
TEST_F(AccessCodesTest, ACodeFileThatIsALinkIsRefusedInWordsThatNameIt)
{
    QDir().mkpath(path(QStringLiteral("home")));
    QFile planted(path(QStringLiteral("home/codes.txt")));
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("PLANTED,PLANTED\r\n");
    planted.close();
    // dsadmin.ter is made a link to a file outside the DOS folder. The read must fail with a
    // message naming the path as a symbolic link, and the planted code must not be stored.
    ASSERT_TRUE(test::plantLink(dosDir + QStringLiteral("dsadmin.ter"), planted.fileName()));
    QString hash;
    const Outcome o = readAccessCode(dbPath(), dosDir, QStringLiteral("47302"), 1, &hash);
    EXPECT_FALSE(o.ok());
    EXPECT_TRUE(o.message().contains(QStringLiteral("'%1dsadmin.ter' is a symbolic link").arg(dosDir))) << o.message().toStdString();
    EXPECT_FALSE(accessCodeMatches(hash, QStringLiteral("PLANTED")));
}

TEST_F(AccessCodesTest, CodesAreTakenOverOnceFromTheDosFile)
{
    struct Case {
        const char *name;
        QByteArray file;
        QString fileName;
        QList<int> ids;        // rows after reading codes 1 and 2
        QString code1, code2;  // each accepted in upper case as well
    };
    // One item leaves code 2 at the default, and three items add row 3. A NUL ends an item, so
    // "AB" remains; blanks and quotes are stripped, but the inner space is kept. An empty file
    // gives the defaults, and a capitalised file name is still found.
    const QList<Case> cases = {
        {"one item", "Secret\r\n", "dsadmin.ter", {1, 2}, "SECRET", "47302"},
        {"three items", "\"ALPHA\",BETA\r\nGAMMA\r\n", "dsadmin.ter", {1, 2, 3}, "ALPHA", "BETA"},
        {"NUL inside an item", QByteArray("AB\0CD,XY\r\n", 10), "dsadmin.ter", {1, 2}, "AB", "XY"},
        {"blanks and quotes", "  \"pa ss\" , next  \r\n", "dsadmin.ter", {1, 2}, "PA SS", "NEXT"},
        {"zero bytes", "", "dsadmin.ter", {1, 2}, "47302", "47302"},
        {"name in capitals", "UPPER,LOWER\r\n", "DSADMIN.TER", {1, 2}, "UPPER", "LOWER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an emptied folder and no PWD table, so the file is taken over from
        // scratch.
        QDir(dosDir).removeRecursively();
        QDir().mkpath(dosDir);
        writeDosFile(c.file, c.fileName);
        { auto db = db::Database::open(dbPath()); if (db->hasTable(QStringLiteral("PWD"))) db->dropTable(QStringLiteral("PWD")); }

        readAccessCodes();
        EXPECT_EQ(rows().keys(), c.ids);
        const QString master = getPassword(1), secondary = getPassword(2);
        EXPECT_TRUE(accessCodeMatches(master, c.code1));
        EXPECT_TRUE(accessCodeMatches(master, c.code1.toLower()));
        EXPECT_TRUE(accessCodeMatches(secondary, c.code2));
        // An empty entry never matches, even when code 2 came from the file.
        EXPECT_FALSE(accessCodeMatches(secondary, QString()));
    }
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(AccessCodesTest, TheDosFileIsNotReadOnceTheTableHasRows)
{
    readAccessCodes();
    writeDosFile("OTHER,CODES\r\n");
    // The rows already exist, so the new file is ignored and code 1 stays 47302.
    readAccessCodes();
    EXPECT_TRUE(accessCodeMatches(getPassword(1), QStringLiteral("47302")));
}

TEST_F(AccessCodesTest, OnlyTheDosDataFolderIsLookedIn)
{
    // A code file in the folder the program was started from is never taken.
    state().dosDir.clear();
    const QString started = path(QStringLiteral("started"));
    QDir().mkpath(started);
    {
        QFile f(started + QStringLiteral("/dsadmin.ter"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("STRANGER,CODES\r\n");
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(started);
    readAccessCodes();
    // The current directory is restored so that later tests resolve paths as before.
    QDir::setCurrent(before);
    const QString master = getPassword(1);
    EXPECT_TRUE(accessCodeMatches(master, QStringLiteral("47302")));
    EXPECT_FALSE(accessCodeMatches(master, QStringLiteral("STRANGER")));
}

TEST_F(AccessCodesTest, ACodeThatCannotBeReadFailsClosed)
{
    readAccessCodes();
    {
        auto db = db::Database::open(dbPath());
        // Row 1 gets text that is not in the hash format, and row 2 gets NULL. Each read gives an
        // empty code and one message: the first message starts with "13-", the second names the
        // null.
        db->exec(QStringLiteral("UPDATE PWD SET PASSWORD = ? WHERE ID = 1"), {QStringLiteral("x9$kq#old-cipher")});
        db->exec(QStringLiteral("UPDATE PWD SET PASSWORD = NULL WHERE ID = 2"));
    }
    const QString master = getPassword(1), secondary = getPassword(2);
    EXPECT_EQ(master, QString());
    EXPECT_EQ(secondary, QString());
    const QStringList msgs = m_prompter.messages();
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_TRUE(msgs[0].startsWith(QLatin1String("Error while reading password file:  13-")));
    EXPECT_EQ(msgs[1], QStringLiteral("Error while reading password file:  94-Invalid use of Null"));
    EXPECT_EQ(m_prompter.asked().first().title, QStringLiteral("Halvorsten Tamberlund - Dravick"));
    // An empty stored hash matches nothing, not even an empty or blank entry.
    for (const QString &typed : {QString(), QStringLiteral(" "), QStringLiteral("47302")})
        EXPECT_FALSE(accessCodeMatches(master, typed));
}

TEST_F(AccessCodesTest, AStoredRoundCountOutsideWhatTheProgramWritesFailsClosed)
{
    // Hashes of "47302" that are right in every other way: a claim of two
    // billion rounds would stall every check for most of an hour, one round
    // would make the code cheap to guess.
    auto hashWith = [](int rounds, int keyRounds) {
        const QByteArray salt("0123456789abcdef");
        const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "47302", salt, keyRounds, 32);
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3").arg(rounds).arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    };
    const struct {
        const char *what;
        QString stored;
        bool readable;
    } cases[] = {
        {"two billion rounds", hashWith(2000000000, 1), false},
        {"one round", hashWith(1, 1), false},
        {"one round fewer than written", hashWith(99999, 99999), false},
        {"ten times what is written, and one more", hashWith(1000001, 1), false},
        {"what the program writes", hashWith(100000, 100000), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The read each round makes sure the table and its rows exist before row 1 is overwritten.
        readAccessCodes();
        {
            auto db = db::Database::open(dbPath());
            db->exec(QStringLiteral("UPDATE PWD SET PASSWORD = ? WHERE ID = 1"), {c.stored});
        }
        m_prompter.clear();
        const QString master = getPassword(1);
        if (c.readable) {
            EXPECT_TRUE(m_prompter.messages().isEmpty());
            EXPECT_TRUE(accessCodeMatches(master, QStringLiteral("47302")));
            continue;
        }
        // ASSERT ends the loop at the first hash that is taken as readable, since the later checks
        // would mean nothing after that.
        ASSERT_EQ(master, QString()) << "taken as readable";
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_TRUE(m_prompter.lastMessage().startsWith(QLatin1String("Error while reading password file:  13-")));
        EXPECT_FALSE(accessCodeMatches(c.stored, QStringLiteral("47302")));
        EXPECT_FALSE(isAccessCodeHash(c.stored));
    }
}

TEST_F(AccessCodesTest, MissingDatabaseGivesTheReadErrorAndNoCode)
{
    // The database path points into a folder that does not exist. getPassword returns an empty
    // code and reports a read error starting with "3024-".
    state().dbPath = path(QStringLiteral("nowhere/hvdata.mdb"));
    EXPECT_EQ(getPassword(1), QString());
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QLatin1String("Error while reading password file:  3024-")));
}

TEST_F(AccessCodesTest, AMissingRowIsAddedWithTheDefaultCode)
{
    readAccessCodes();
    { auto db = db::Database::open(dbPath()); db->exec(QStringLiteral("DELETE FROM PWD WHERE ID = 2")); }
    // getPassword adds the deleted row 2 again, seeded with the default code, and leaves row 1 as
    // it was.
    EXPECT_TRUE(accessCodeMatches(getPassword(2), QStringLiteral("47302")));
    EXPECT_EQ(rows().keys(), (QList<int>{1, 2}));
}

TEST_F(AccessCodesTest, ANarrowOlderColumnIsWidenedForTheHash)
{
    {
        auto db = db::Database::open(dbPath());
        // Creates PWD from the current layout but with PASSWORD only 50 wide. The read widens it
        // to 128 before seeding.
        db::TableDef old = pwdLayout();
        old.fields[1].size = 50;
        db->createTable(old);
    }
    readAccessCodes();
    auto db = db::Database::open(dbPath());
    EXPECT_EQ(db->tableDef(QStringLiteral("PWD")).field(QStringLiteral("PASSWORD"))->size, 128);
    EXPECT_TRUE(accessCodeMatches(getPassword(1), QStringLiteral("47302")));
}

TEST_F(AccessCodesTest, SavingIsAllOrNothing)
{
    readAccessCodes();
    QStringList hashes;
    // Codes are trimmed and matched in any case, and the hashes come back in the order the codes
    // were given.
    ASSERT_TRUE(savePasswords({{1, QStringLiteral(" new1 ")}, {2, QStringLiteral("NEW2")}}, &hashes));
    auto stored = rows();
    EXPECT_EQ(hashes, (QStringList{stored[1], stored[2]}));
    EXPECT_TRUE(accessCodeMatches(stored[1], QStringLiteral("NEW1")));
    EXPECT_TRUE(accessCodeMatches(stored[2], QStringLiteral("new2")));

    // The second code is refused: the first is not stored either.
    EXPECT_FALSE(savePasswords({{1, QStringLiteral("OTHER")}, {2, QStringLiteral("   ")}}, &hashes));
    EXPECT_EQ(rows(), stored);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QLatin1String("Error while saving password:  3315-")));

    // A code for a row that is not there yet is added.
    ASSERT_TRUE(savePassword(3, QStringLiteral("third")));
    EXPECT_TRUE(accessCodeMatches(rows()[3], QStringLiteral("THIRD")));
}

// A change whose old code was checked against a stored code that another
// station has changed since is refused whole: nothing is stored.
TEST_F(AccessCodesTest, AChangeCheckedAgainstACodeChangedSinceIsRefused)
{
    readAccessCodes();
    const QString checked = rows().value(1);
    auto db = db::Database::open(dbPath());
    // The fourth argument gives, for each change, the hash its old code was checked against. Here
    // the check is against code 2 as currently stored, so the save succeeds.
    ASSERT_TRUE(saveAccessCodes(*db, {{2, QStringLiteral("SECOND")}}, nullptr, {rows().value(2)}).ok()) << "checked against the code as stored";
    ASSERT_TRUE(saveAccessCodes(*db, {{1, QStringLiteral("ELSEWHERE")}}).ok());
    const auto before = rows();
    // Code 2's check is current, but code 1's dates from before ELSEWHERE was saved. The whole
    // change is refused, and code 2 is left untouched too.
    const Outcome o = saveAccessCodes(*db, {{2, QStringLiteral("MINE2")}, {1, QStringLiteral("MINE1")}}, nullptr, {before.value(2), checked});
    EXPECT_TRUE(o.isRefused()) << o.message().toStdString();
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(accessCodeMatches(rows().value(1), QStringLiteral("ELSEWHERE")));
}

TEST(DelimitedItems, ReadLikeSequentialInput)
{
    // Commas and line ends separate items, and leading blanks are dropped. Quotes group text,
    // including commas, and anything after a closing quote up to the next separator is dropped. An
    // empty line gives an empty item, and empty input gives no items.
    const struct { QByteArray in; QStringList out; } cases[] = {
        {"A,B\r\nC\r\n", {"A", "B", "C"}},
        {"\"x,y\", z", {"x,y", "z"}},
        {"   lead\nnext", {"lead", "next"}},
        {"one", {"one"}},
        {"\"quoted\" tail,after", {"quoted", "after"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readDelimitedItems(c.in), c.out) << c.in.constData();
}

} // namespace
