// A repair and a compaction keep what the file's header holds of the file
// itself: its text encoding (a file in UTF-16 is repaired as one in UTF-8
// is, each text as the file holds it), its page size, the bytes it keeps at
// the end of each page, its vacuum mode, its cache size, its user version
// and its application id. Whichever way the run takes: the engine's copy of
// a sound file, the salvage by the engine's reads, the salvage page by page,
// or a compaction. Where the header's encoding byte names another encoding
// than the one the file's texts are in, the texts decide.
#include "RepairFixture.h"

#include "database/NewDatabase.h"
#include "database/Repair.h"

#include "platform/db/EngineHandle.h"
#include "platform/db/EngineDefences.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace dk;
using namespace dk::db;
using test::bytesOf;

namespace {

constexpr int kPage = 4096;
constexpr int kJobs = 60;
constexpr int kLines = 400;

class RepairFileSettingsTest : public test::RepairTest {
protected:
    // The shop's file made anew in a text encoding, its settings set on the
    // fresh file before its first table (the encoding is the file's from its
    // first table on), reserved bytes kept at the end of each page; then the program's tables, and jobs and job lines
    // whose texts are not all ASCII: one in two lines with a text that
    // begins with a zero-width no-break space (the byte-order mark, made by
    // the engine: a text bound in UTF-16 loses it).
    void makeShop(const QString &encoding, int reserved = 8)
    {
        for (const QString &f : {dbPath(), dbPath() + QStringLiteral("-wal"), dbPath() + QStringLiteral("-shm")})
            QFile::remove(f);
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
            c.setDatabaseName(dbPath());
            ASSERT_TRUE(c.open());
            ASSERT_EQ(sqlite3_file_control(engineHandle(c), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved), SQLITE_OK);
            QSqlQuery q(c);
            for (const QString &s : {QStringLiteral("PRAGMA encoding = '%1'").arg(encoding), QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL"),
                                     QStringLiteral("CREATE TABLE first (x)"), QStringLiteral("DROP TABLE first"),
                                     QStringLiteral("PRAGMA user_version = 7341"), QStringLiteral("PRAGMA application_id = 1146244950"),
                                     QStringLiteral("PRAGMA default_cache_size = 1500")})
                ASSERT_TRUE(q.exec(s)) << s.toStdString();
            q = QSqlQuery();
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        auto db = Database::open(dbPath(), Database::Mode::Private);
        makeNewSchema(*db);
        Transaction t(*db);
        auto job = db->prepare(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNAME, DESCRIPTION, \"DESC\", QTY) VALUES (?, ?, ?, ?, ?)"));
        for (int i = 1; i <= kJobs; ++i)
            job.exec({jobNumber(i), QStringLiteral("Müller & Söhne"), QStringLiteral("Brochure, %1 sheets at € 0.12").arg(i),
                      QStringLiteral("Job %1 – Grüße").arg(i), i});
        auto line = db->prepare(QStringLiteral("INSERT INTO JOB (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                               "VALUES (?, '2024-03-04 00:00:00', 'E1', '1899-12-30 08:00:00', '1899-12-30 09:30:00', "
                                               "CASE WHEN ? THEN char(65279) || '1:30' ELSE '€ 1:30' END, ?, ?)"));
        for (int i = 1; i <= kLines; ++i)
            line.exec({jobNumber(i % kJobs + 1), i % 2,
                       QStringLiteral("Söhne%1").arg(i % 100), i});
        t.commit();
    }
    // The rows of one list not among another's, a few of them.
    static std::string notAmong(const QStringList &rows, const QStringList &others)
    {
        QStringList out;
        for (const QString &r : rows)
            if (!others.contains(r))
                out << r;
        return out.mid(0, 3).join(QStringLiteral(" / ")).toStdString();
    }
    static QString jobNumber(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }

    // What the file's header holds of the file itself, read from the file
    // with its log folded in.
    QString settings() const
    {
        Database::open(dbPath(), Database::Mode::Private, Database::Journal::AsItIs)->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QByteArray h = bytesOf(dbPath()).left(100);
        const auto at = [&](int offset, int bytes) {
            quint32 v = 0;
            for (int i = 0; i < bytes; ++i)
                v = (v << 8) | quint8(h.at(offset + i));
            return v;
        };
        return QStringLiteral("page size %1, reserved bytes %2, default cache size %3, auto vacuum %4, incremental vacuum %5, "
                              "text encoding %6, user version %7, application id %8")
            .arg(at(16, 2))
            .arg(at(20, 1))
            .arg(at(48, 4))
            .arg(at(52, 4) != 0)
            .arg(at(64, 4))
            .arg(at(56, 4))
            .arg(at(60, 4))
            .arg(at(68, 4));
    }

    // A leaf page of the job lines' table, written over whole; the lines it held.
    qint64 writeOverAJobLeaf()
    {
        qint64 page = 0, lines = 0;
        {
            auto db = Database::open(dbPath(), Database::Mode::Private, Database::Journal::AsItIs);
            const auto leaf = db->first(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = 'JOB' AND pagetype = 'leaf' "
                                                       "ORDER BY pageno LIMIT 1 OFFSET 2"));
            if (!leaf)
                return 0;
            page = leaf->integer("pageno");
            lines = leaf->integer("ncell");
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        QFile f(dbPath());
        if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * kPage) || f.write(QByteArray(kPage, '\x5a')) != kPage)
            return 0;
        return lines;
    }

    // The index of the jobs by number said to be on another column: its
    // entries no longer name what the rows hold, which only the copy's full
    // check finds.
    void misnameAnIndex()
    {
        auto db = Database::open(dbPath(), Database::Mode::Private);
        int changed = 0;
        withWritableSchema(*db, [&] {
            changed = db->exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '(\"JOB\")', '(\"DESC\")') "
                                              "WHERE type = 'index' AND tbl_name = 'JOBLOG' AND sql LIKE '%(\"JOB\")%'"));
        });
        ASSERT_EQ(changed, 1);
    }
};

// The shop's file in UTF-16, one leaf of its job lines written over: the
// engine reads every other table, and the repair reads the job lines page
// by page. Every line off that page is kept, each text with the bytes the
// file held (the copy is in the file's encoding), and the lines lost are told.
TEST_F(RepairFileSettingsTest, AFileInUtf16WithALeafWrittenOverIsRepairedWithItsTexts)
{
    makeShop(QStringLiteral("UTF-16le"));
    const QMap<QString, QStringList> before = rowsIn(dbPath());
    const QString header = settings();
    ASSERT_TRUE(header.contains(QStringLiteral("text encoding 2"))) << header.toStdString();
    const qint64 onLeaf = writeOverAJobLeaf();
    ASSERT_GT(onLeaf, 0);
    const QByteArray damaged = bytesOf(dbPath());

    EXPECT_TRUE(repairDataFile(dbPath(), true)) << m_prompter.lastMessage().toStdString();
    // The loss told, and nothing else: the indexes, read from the pages,
    // stand with every line kept.
    const QStringList kept = QDir(dir()).entryList({QStringLiteral("*.bak")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(bytesOf(QDir(dir()).filePath(kept.first())) == damaged) << "the backup is the file as found, byte for byte";
    EXPECT_EQ(m_prompter.lastMessage().section(QStringLiteral("\n\nPlease Call"), 0, 0),
              QStringLiteral("Data files repaired, but some records could not be read and were not recovered. The file as it was "
                             "before the repair is kept as %1.\n\nRecords not recovered: %2 in JOB.")
                  .arg(QDir(dir()).filePath(kept.first()))
                  .arg(onLeaf));
    EXPECT_EQ(settings().toStdString(), header.toStdString());
    auto db = Database::open(dbPath(), Database::Mode::Private);
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA encoding")).toString(), QStringLiteral("UTF-16le"));
    EXPECT_TRUE(db->integrityProblems().isEmpty());
    QMap<QString, QStringList> now = rowsIn(dbPath());
    const QStringList lines = now.take(QStringLiteral("JOB"));
    QStringList linesBefore = before.value(QStringLiteral("JOB"));
    EXPECT_EQ(lines.size(), linesBefore.size() - onLeaf);
    EXPECT_EQ(notAmong(lines, linesBefore), "");
    QMap<QString, QStringList> others = before;
    others.remove(QStringLiteral("JOB"));
    EXPECT_TRUE(now == others) << test::rowChanges(others, now);
    // Texts as they were written, in the file's encoding.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT hex(ACCTNAME) FROM JOBLOG WHERE JOB = '00000001'")).toString(),
              QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(u"Müller & Söhne"), 28).toHex().toUpper()));
    EXPECT_GT(db->scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE hex(ELAPSED) = 'FFFE31003A0033003000'")).toInt(), 0)
        << "a text that begins with a byte-order mark keeps it";
}

// A file in UTF-16 whose header is written over: the engine cannot open
// it, and its encoding is told by its schema's rows, which the engine
// writes in it. Every row is read from its pages, each text as it was.
TEST_F(RepairFileSettingsTest, AFileInUtf16WhoseHeaderIsWrittenOverIsReadInItsEncoding)
{
    for (const char *encoding : {"UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        // No bytes kept at the end of each page: a header written over no
        // longer tells how many there are.
        makeShop(QString::fromLatin1(encoding), 0);
        const QMap<QString, QStringList> before = rowsIn(dbPath());
        {
            QFile f(dbPath());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, '\x5a'));
        }
        const RepairOutcome out = repairDatabaseFile(dbPath());
        ASSERT_TRUE(out.ok) << out.errorText.toStdString();
        EXPECT_FALSE(out.rowsLost);
        EXPECT_EQ(Database::open(dbPath(), Database::Mode::Private)->scalar(QStringLiteral("PRAGMA encoding")).toString(),
                  QString::fromLatin1(encoding));
        EXPECT_TRUE(holdsRows(dbPath(), before));
        for (const QString &kept : strays())
            QFile::remove(path(kept));
    }
}

// A sound shop file whose header's text-encoding byte a tool turned: the
// engine reads the texts in the encoding the header names, so a compaction
// (the engine's copy) is refused and the file left as it is; the repair
// takes the encoding the schema's texts are in, carries every record over
// as its bytes, gives the repaired file that encoding (its header as it was
// before the turn) and tells the disagreement.
TEST_F(RepairFileSettingsTest, AFileWhoseHeaderNamesAnotherTextEncodingIsRepairedInItsTextsOwn)
{
    const struct {
        const char *texts; // the encoding the file's texts are in
        char turnedTo;     // the header's encoding byte after the turn
        const char *named;
    } turns[] = {
        {"UTF-8", 2, "UTF-16le"},
        {"UTF-8", 3, "UTF-16be"},
        {"UTF-16le", 1, "UTF-8"},
        {"UTF-16be", 1, "UTF-8"},
        {"UTF-16le", 3, "UTF-16be"},
    };
    // The bytes of every text of the jobs and their lines, in order.
    const auto textsOfRows = [this] {
        auto db = Database::open(dbPath(), Database::Mode::Private);
        return db->scalar(QStringLiteral("SELECT group_concat(t, ',') FROM ("
                                         "SELECT hex(JOB) || hex(ACCTNAME) || hex(DESCRIPTION) || hex(\"DESC\") AS t FROM JOBLOG "
                                         "UNION ALL SELECT hex(JOB) || hex(ELAPSED) || hex(CODE) || ORDERBY FROM JOB ORDER BY 1)"))
            .toString();
    };
    for (const auto &turn : turns) {
        SCOPED_TRACE(std::string(turn.texts) + " marked " + turn.named);
        makeShop(QString::fromLatin1(turn.texts));
        const QMap<QString, QStringList> before = rowsIn(dbPath());
        const QString texts = textsOfRows();
        const QString header = settings();
        {
            QFile f(dbPath());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(59) && f.write(&turn.turnedTo, 1) == 1);
        }
        const QByteArray turned = bytesOf(dbPath());

        const RepairOutcome compacted = compactDatabaseFile(dbPath());
        EXPECT_FALSE(compacted.ok);
        EXPECT_EQ(compacted.errorText.toStdString(), "The database is damaged and cannot be compacted; repair it.");
        EXPECT_TRUE(bytesOf(dbPath()) == turned) << "a refused compaction leaves the file as it is";
        EXPECT_TRUE(strays().isEmpty()) << strays().join(QLatin1Char(' ')).toStdString();

        const bool repaired = repairDataFile(dbPath(), true);
        const QStringList kept = QDir(dir()).entryList({QStringLiteral("*.bak")}, QDir::Files);
        EXPECT_TRUE(repaired && kept.size() == 1) << m_prompter.lastMessage().toStdString();
        if (!repaired || kept.size() != 1)
            continue;
        EXPECT_TRUE(bytesOf(QDir(dir()).filePath(kept.first())) == turned) << "the backup is the file as found, byte for byte";
        EXPECT_EQ(m_prompter.lastMessage().section(QStringLiteral("\n\nPlease Call"), 0, 0).toStdString(),
                  QStringLiteral("Data files repaired. The file could not be read whole and was read page by page; no record was "
                                 "found missing, but the file as it was before the repair is kept as %1, in case one was missed.\n\n"
                                 "The file's header named %2 for its text, while its text is %3: every record was carried over as it "
                                 "was written, and the repaired file keeps %3.")
                      .arg(QDir(dir()).filePath(kept.first()), QString::fromLatin1(turn.named), QString::fromLatin1(turn.texts))
                      .toStdString());
        EXPECT_EQ(settings().toStdString(), header.toStdString());
        EXPECT_TRUE(holdsRows(dbPath(), before));
        EXPECT_EQ(textsOfRows(), texts);
        EXPECT_TRUE(Database::open(dbPath(), Database::Mode::Private)->integrityProblems().isEmpty());
        for (const QString &k : strays())
            QFile::remove(path(k));
    }
}

TEST_F(RepairFileSettingsTest, EveryRunKeepsWhatTheHeaderHoldsOfTheFile)
{
    enum class Run { SoundRepair, Compaction, MisnamedIndex, LeafWrittenOver };
    const struct {
        const char *what;
        Run run;
    } runs[] = {
        {"a repair of the sound file (the engine's copy)", Run::SoundRepair},
        {"a compaction", Run::Compaction},
        {"a repair of a file whose index names another column (the salvage by the engine's reads)", Run::MisnamedIndex},
        {"a repair of a file with a leaf of its job lines written over (the salvage page by page)", Run::LeafWrittenOver},
    };
    for (const char *encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        for (const auto &r : runs) {
            SCOPED_TRACE(std::string(encoding) + ": " + r.what);
            makeShop(QString::fromLatin1(encoding));
            QMap<QString, QStringList> before = rowsIn(dbPath());
            const QString header = settings();
            qint64 onLeaf = 0;
            if (r.run == Run::MisnamedIndex)
                ASSERT_NO_FATAL_FAILURE(misnameAnIndex());
            if (r.run == Run::LeafWrittenOver)
                ASSERT_GT(onLeaf = writeOverAJobLeaf(), 0);
            const RepairOutcome out = r.run == Run::Compaction ? compactDatabaseFile(dbPath()) : repairDatabaseFile(dbPath());
            EXPECT_TRUE(out.ok) << out.errorText.toStdString();
            if (!out.ok)
                continue;
            EXPECT_EQ(settings().toStdString(), header.toStdString());
            EXPECT_EQ(out.readByPages, r.run == Run::LeafWrittenOver);
            if (r.run == Run::MisnamedIndex)
                EXPECT_FALSE(out.indexesBuiltAnew.isEmpty());
            // The indexes read from the pages stand with the rows kept.
            EXPECT_TRUE(out.heldTwoWays.isEmpty());
            QMap<QString, QStringList> now = rowsIn(dbPath());
            if (r.run == Run::LeafWrittenOver) {
                const QStringList lines = now.take(QStringLiteral("JOB")), linesBefore = before.take(QStringLiteral("JOB"));
                EXPECT_EQ(lines.size(), linesBefore.size() - onLeaf);
                EXPECT_EQ(notAmong(lines, linesBefore), "");
            }
            EXPECT_TRUE(now == before) << test::rowChanges(before, now);
            for (const QString &kept : strays())
                QFile::remove(path(kept));
        }
    }
}

} // namespace
