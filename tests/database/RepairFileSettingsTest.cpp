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
#include <QFileInfo>
#include <QSqlQuery>
#include <QtEndian>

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

    // The bytes of every text of the jobs and their lines, in order.
    static QString textsOfRows(Database &db)
    {
        return db.scalar(QStringLiteral("SELECT group_concat(t, ',') FROM ("
                                        "SELECT hex(JOB) || hex(ACCTNAME) || hex(DESCRIPTION) || hex(\"DESC\") AS t FROM JOBLOG "
                                        "UNION ALL SELECT hex(JOB) || hex(ELAPSED) || hex(CODE) || ORDERBY FROM JOB ORDER BY 1)"))
            .toString();
    }

    // What the file's log holds besides the file: nothing, changes that
    // leave its first page as it is, or changes that write it too.
    enum class Log { None, WithoutFirstPage, WithFirstPage };
    // A station that ended abruptly: changes it committed to the shop's
    // file are in its log alone. Texts changed in place and a job line
    // deleted write only their own pages; job lines added grow the file,
    // which writes its first page too. The rows and the texts as the
    // station saw them.
    void leaveALog(Log log, QMap<QString, QStringList> *rows, QString *texts)
    {
        auto db = Database::open(dbPath(), Database::Mode::Private);
        int kept = 0;
        ASSERT_EQ(sqlite3_db_config(engineHandle(db->connection()), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &kept), SQLITE_OK);
        db->exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        db->exec(QStringLiteral("UPDATE JOBLOG SET DESCRIPTION = replace(DESCRIPTION, 'Brochure', 'Leaflets') WHERE JOB <= '00000020'"));
        db->exec(QStringLiteral("UPDATE JOB SET CODE = replace(CODE, 'Söhne', 'Möbel') WHERE ORDERBY % 3 = 0"));
        db->exec(QStringLiteral("DELETE FROM JOB WHERE ORDERBY = 17"));
        if (log == Log::WithFirstPage) {
            Transaction t(*db);
            auto line = db->prepare(QStringLiteral("INSERT INTO JOB (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                                   "VALUES (?, '2024-03-05 00:00:00', 'E2', '1899-12-30 10:00:00', "
                                                   "'1899-12-30 12:15:00', '€ 2:15', ?, ?)"));
            for (int i = kLines + 1; i <= kLines + 300; ++i)
                line.exec({jobNumber(i % kJobs + 1), QStringLiteral("Grüße%1").arg(i % 100), i});
            t.commit();
        }
        *rows = test::rowsOf(*db);
        rows->remove(QStringLiteral("TESTDB"));
        *texts = textsOfRows(*db);
    }

    // The pages of the log's frames, in order: each frame is 24 bytes of
    // header (its page first, its salts at 8), then the page; the log's
    // header is 32 bytes (its page size at 8, its salts at 16).
    QList<quint32> pagesInLog() const
    {
        const QByteArray log = bytesOf(dbPath() + QStringLiteral("-wal"));
        QList<quint32> pages;
        if (log.size() < 32)
            return pages;
        const qsizetype frame = 24 + qsizetype(bigEndian(log, 8));
        for (qsizetype at = 32; at + frame <= log.size() && log.mid(at + 8, 8) == log.mid(16, 8); at += frame)
            pages << bigEndian(log, at);
        return pages;
    }
    static quint32 bigEndian(const QByteArray &b, qsizetype at)
    {
        return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8 | quint8(b[at + 3]);
    }

    // A tool turns the header's text-encoding byte, in the file and in
    // every copy of the first page the log holds; the log's checksums,
    // which run on from frame to frame, are written anew, so that the
    // engine reads the log whole.
    void turnEncoding(char to)
    {
        {
            QFile f(dbPath());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(59) && f.write(&to, 1) == 1);
        }
        const QString logPath = dbPath() + QStringLiteral("-wal");
        QByteArray log = bytesOf(logPath);
        const qsizetype frames = pagesInLog().size();
        if (frames == 0)
            return;
        const qsizetype frame = 24 + qsizetype(bigEndian(log, 8));
        // Words of the checksum in the order the log's magic number names.
        const bool bigEndianSums = (bigEndian(log, 0) & 1) != 0;
        quint32 s1 = bigEndian(log, 24), s2 = bigEndian(log, 28);
        const auto sum = [&](qsizetype from, qsizetype bytes) {
            for (qsizetype i = from; i < from + bytes; i += 8) {
                quint32 x[2];
                for (int w = 0; w < 2; ++w) {
                    const quint32 be = bigEndian(log, i + 4 * w);
                    x[w] = bigEndianSums ? be : qbswap(be);
                }
                s1 += x[0] + s2;
                s2 += x[1] + s1;
            }
        };
        const auto put = [&](qsizetype at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                log[at + i] = char(v >> (24 - 8 * i));
        };
        for (qsizetype n = 0, at = 32; n < frames; ++n, at += frame) {
            if (bigEndian(log, at) == 1)
                log[at + 24 + 59] = to;
            sum(at, 8);
            sum(at + 24, frame - 24);
            put(at + 16, s1);
            put(at + 20, s2);
        }
        test::writeBytes(logPath, log);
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
// before the turn) and tells the disagreement. A log that a station which
// ended abruptly left beside the file is folded in first, though the
// engine cannot read the schema: its records are carried over with the
// file's, and the backup holds the file and its log as found. So too where
// the log holds the first page, turned as the file's.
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
    const struct {
        Log log;
        const char *what;
    } logs[] = {{Log::None, "no log"}, {Log::WithoutFirstPage, "a log without the first page"}, {Log::WithFirstPage, "a log with the first page"}};
    // The log beside a file, none when there is none.
    const auto logOf = [](const QString &file) {
        const QString log = file + QStringLiteral("-wal");
        return QFileInfo::exists(log) ? bytesOf(log) : QByteArray();
    };
    for (const auto &turn : turns) {
        for (const auto &l : logs) {
            SCOPED_TRACE(std::string(turn.texts) + " marked " + turn.named + ", " + l.what);
            makeShop(QString::fromLatin1(turn.texts));
            const QString header = settings();
            QMap<QString, QStringList> before = rowsIn(dbPath());
            QString texts = textsOfRows(*Database::open(dbPath(), Database::Mode::Private));
            if (l.log != Log::None) {
                ASSERT_NO_FATAL_FAILURE(leaveALog(l.log, &before, &texts));
                ASSERT_TRUE(Database::logHoldsChanges(dbPath()));
                ASSERT_EQ(pagesInLog().contains(1), l.log == Log::WithFirstPage);
            }
            ASSERT_NO_FATAL_FAILURE(turnEncoding(turn.turnedTo));
            const QByteArray turned = bytesOf(dbPath()), turnedLog = logOf(dbPath());

            if (l.log == Log::None) {
                const RepairOutcome compacted = compactDatabaseFile(dbPath());
                EXPECT_FALSE(compacted.ok);
                EXPECT_EQ(compacted.errorText.toStdString(), "The database is damaged and cannot be compacted; repair it.");
                EXPECT_TRUE(bytesOf(dbPath()) == turned) << "a refused compaction leaves the file as it is";
                EXPECT_TRUE(strays().isEmpty()) << strays().join(QLatin1Char(' ')).toStdString();
            }

            const bool repaired = repairDataFile(dbPath(), true);
            const QStringList kept = QDir(dir()).entryList({QStringLiteral("*.bak")}, QDir::Files);
            EXPECT_TRUE(repaired && kept.size() == 1) << m_prompter.lastMessage().toStdString();
            if (!repaired || kept.size() != 1)
                continue;
            const QString backup = QDir(dir()).filePath(kept.first());
            EXPECT_TRUE(bytesOf(backup) == turned) << "the backup is the file as found, byte for byte";
            EXPECT_TRUE(logOf(backup) == turnedLog) << "and its log as found";
            const QString logFolded =
                l.log == Log::None ? QString()
                                   : QStringLiteral("The file's log held changes that were not yet written into the file: they were "
                                                    "folded into it before the repair read it. The log is kept with the file as it "
                                                    "was, as %1.\n\n")
                                         .arg(backup + QStringLiteral("-wal"));
            EXPECT_EQ(m_prompter.lastMessage().section(QStringLiteral("\n\nPlease Call"), 0, 0).toStdString(),
                      QStringLiteral("Data files repaired. The file could not be read whole and was read page by page; no record was "
                                     "found missing, but the file as it was before the repair is kept as %1, in case one was missed.\n\n"
                                     "%2The file's header named %3 for its text, while its text is %4: every record was carried over as "
                                     "it was written, and the repaired file keeps %4.")
                          .arg(backup, logFolded, QString::fromLatin1(turn.named), QString::fromLatin1(turn.texts))
                          .toStdString());
            EXPECT_EQ(settings().toStdString(), header.toStdString());
            EXPECT_TRUE(holdsRows(dbPath(), before));
            EXPECT_EQ(textsOfRows(*Database::open(dbPath(), Database::Mode::Private)), texts);
            EXPECT_TRUE(Database::open(dbPath(), Database::Mode::Private)->integrityProblems().isEmpty());
            for (const QString &k : strays())
                QFile::remove(path(k));
            QFile::remove(QDir(dir()).filePath(kept.first()) + QStringLiteral("-wal"));
        }
    }
}

// A compaction of such a file with a log folds the log in, though the
// engine cannot read the schema, before it finds that the engine would
// misread the texts: it is refused in the same words, and the file and its
// log as found are kept as its backup, which the outcome names.
TEST_F(RepairFileSettingsTest, ACompactionOfAFileWhoseHeaderNamesAnotherTextEncodingWithALogIsRefused)
{
    for (const Log log : {Log::WithoutFirstPage, Log::WithFirstPage}) {
        SCOPED_TRACE(log == Log::WithFirstPage ? "a log with the first page" : "a log without the first page");
        makeShop(QStringLiteral("UTF-8"));
        QMap<QString, QStringList> rows;
        QString texts;
        ASSERT_NO_FATAL_FAILURE(leaveALog(log, &rows, &texts));
        ASSERT_NO_FATAL_FAILURE(turnEncoding(2));
        const QByteArray turned = bytesOf(dbPath()), turnedLog = bytesOf(dbPath() + QStringLiteral("-wal"));

        const RepairOutcome compacted = compactDatabaseFile(dbPath());
        EXPECT_FALSE(compacted.ok);
        EXPECT_EQ(compacted.errorText.toStdString(), "The database is damaged and cannot be compacted; repair it.");
        EXPECT_TRUE(compacted.fileChanged);
        ASSERT_FALSE(compacted.backupKept.isEmpty());
        EXPECT_TRUE(bytesOf(compacted.backupKept) == turned) << "the backup is the file as found, byte for byte";
        EXPECT_TRUE(bytesOf(compacted.backupKept + QStringLiteral("-wal")) == turnedLog) << "and its log as found";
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
