// Damage on disk that the start-up check meets, the repair it makes, and the
// start after it.
#include "StartupRepairFixture.h"

#include <functional>

using namespace dk;
using namespace dk::shell;
using dk::test::StartupRepairTest;

namespace {

// Its first 100 bytes written over, the file is no database to the engine;
// the repair reads every table from its pages, and the program runs on it
// with every row. The file as it was is kept, and named: the salvage's
// judgement is all that says nothing was lost. The next start has nothing to
// repair.
TEST_F(StartupRepairTest, AFileHeaderWrittenOverIsRepairedWithEveryRowAndKept)
{
    overwrite(0, 100);
    const QByteArray damaged = bytes();
    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(told(), QStringLiteral("Data files repaired. The file could not be read whole and was read page by page; no record was "
                                     "found missing, but the file as it was before the repair is kept as %1, in case one was "
                                     "missed.\n\nPlease Call Halvorsten Technical Support\nat 1-800-555-0142 for further assistance.")
                          .arg(m_data + backups().first())
                          .toStdString());
    EXPECT_TRUE(backupBytes() == damaged) << "the backup is the file as it was found";
    EXPECT_FALSE(getPassword(1).isEmpty()) << "the codes are read from the repaired file";
    EXPECT_EQ(changes(rowsBefore(), rowsNow()), "");

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
    EXPECT_TRUE(backupBytes() == damaged) << "the backup stays";
}

// A sound file whose header's text-encoding field a tool turned to UTF-16le:
// the start repairs it in the encoding its texts are in, every row carried
// over, the turn told and the file as found kept; the next start runs on it
// with nothing to repair.
TEST_F(StartupRepairTest, AHeaderThatNamesAnotherTextEncodingIsRepairedAtStartInTheTextsOwn)
{
    writeAt(56, QByteArray::fromHex("00000002"));
    const QByteArray damaged = bytes();
    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    ASSERT_EQ(backups().size(), 1) << told();
    EXPECT_NE(told().find("The file's header named UTF-16le for its text, while its text is UTF-8: every record was carried over "
                          "as it was written, and the repaired file keeps UTF-8."),
              std::string::npos)
        << told();
    EXPECT_TRUE(backupBytes() == damaged) << "the backup is the file as it was found";
    EXPECT_EQ(bytes().mid(56, 4).toHex().toStdString(), "00000001");
    EXPECT_EQ(changes(rowsBefore(), rowsNow()), "");

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
    EXPECT_TRUE(backupBytes() == damaged) << "the backup stays";
}

// The same damage to a file that the data folder reaches through a link,
// its rights those of a shared folder (0664): the start repairs the file
// where it lies, keeps the file as it was beside it, and leaves the link
// and the rights as they were; the next start has nothing to repair.
TEST_F(StartupRepairTest, AFileBehindALinkIsRepairedAtStartWhereItLiesWithItsRights)
{
    const QString store = QFileInfo(m_data).absoluteDir().absolutePath() + QStringLiteral("/store/");
    const QString target = store + QStringLiteral("hvdata.mdb");
    const QFileDevice::Permissions shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther;
    const auto rights = [](const QString &f) { return QFileInfo(f).permissions() & QFileDevice::Permissions(0x7077); };
    ASSERT_TRUE(QDir().mkpath(store));
    ASSERT_TRUE(QFile::rename(file(), target));
    ASSERT_TRUE(QFile::setPermissions(target, shared));
    ASSERT_TRUE(QFile::link(target, file()));
    overwrite(0, 100);
    const QByteArray damaged = bytes();

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    const QStringList kept = QDir(store).entryList({QStringLiteral("hvdata.*.bak")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << told();
    EXPECT_TRUE(QString::fromStdString(told()).contains(QStringLiteral("is kept as %1").arg(store + kept.first()))) << told();
    QFile backup(store + kept.first());
    EXPECT_TRUE(backup.open(QIODevice::ReadOnly) && backup.readAll() == damaged) << "the backup is the file as it was found";
    EXPECT_TRUE(QFileInfo(file()).isSymLink() && QFileInfo(file()).symLinkTarget() == target) << "the link stays";
    EXPECT_EQ(rights(target), shared);
    EXPECT_EQ(backups(), QStringList()) << "nothing of the repair's beside the link";
    EXPECT_EQ(changes(rowsBefore(), rowsNow()), "");

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    EXPECT_EQ(rights(target), shared);
}

// A link of a table's tree that leads to a page of another kind, or to a page
// the tree already holds, is damage: the page it should lead to is found
// among the pages no tree holds, and its rows go back where they were. The
// file as it was is kept, byte for byte.
TEST_F(StartupRepairTest, ALinkToAnIndexPageOrToAPageAlreadyReadLosesNoRow)
{
    const qint64 indexLeaf = [this] {
        auto db = db::Database::open(file());
        return db->scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'JOB$DATE' AND pagetype = 'leaf' LIMIT 1")).toLongLong();
    }();
    const QByteArray sound = bytes();
    const struct {
        const char *what;
        qint64 to;
    } cases[] = {
        {"a link of JOB's root turned to an index leaf", indexLeaf},
        {"a link of JOB's root turned to the page its neighbour names", childOf(m_jobRoot, 11)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putBack(sound);
        ASSERT_NE(childOf(m_jobRoot, 10), c.to);
        setChild(m_jobRoot, 10, c.to);

        repairFromTheListBar();
        // Every row is back, and the salvage knows it: the one page the link
        // led away from was found.
        expectTheFileAsFoundKept(QStringLiteral("Data files repaired. The file could not be read whole and was read page by page; no "
                                                "record was found missing, but the file as it was before the repair is kept as %1,"));
        EXPECT_EQ(rowsNow().value(QStringLiteral("JOB")).size(), m_rows.value(QStringLiteral("JOB")).size());
        EXPECT_EQ(changes(rowsBefore(), rowsNow()), "");

        ASSERT_EQ(start(), StartupOutcome::Running) << told();
        EXPECT_EQ(told(), "");
    }
}

// A leaf of JOB written over, in a shop with the engine's statistics: the
// rows of that leaf are lost and said to be, every other table holds the
// very rows it held (none of the engine's own rows lands in one), and the
// counter of JOB's numbers stays where it was, so that the numbers of the
// lost lines are not handed out again.
TEST_F(StartupRepairTest, ALeafWrittenOverLosesItsRowsAndPutsNoneWhereTheyNeverWere)
{
    qint64 leaf = 0, onLeaf = 0;
    {
        auto db = db::Database::open(file());
        // The leaf of JOB's last lines: the highest numbers handed out.
        const auto r = db->query(QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = 'JOB' AND pagetype = 'leaf' "
                                                "ORDER BY path DESC LIMIT 1"));
        ASSERT_EQ(r.size(), 1);
        leaf = r.front().integer(QStringLiteral("pageno"));
        onLeaf = r.front().integer(QStringLiteral("ncell"));
    }
    overwrite((leaf - 1) * kPage, kPage);

    repairFromTheListBar();
    expectTheFileAsFoundKept(QStringLiteral("Data files repaired, but some records could not be read and were not recovered. The file "
                                            "as it was before the repair is kept as %1."));

    // The one change: the lines of that leaf are gone. No table gained a row.
    const QString changed = QString::fromStdString(changes(rowsBefore(), rowsNow()));
    EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), QStringLiteral("JOB -%1").arg(onLeaf).toStdString())
        << changed.toStdString();
    EXPECT_FALSE(changed.contains(QLatin1Char('\n'))) << changed.toStdString();
    auto db = db::Database::open(file());
    EXPECT_GE(db->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'JOB'")).toLongLong(), m_jobCounter);
    db.reset();

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
}

// Damage that leaves a tree pointing where it should not, or pointing
// nowhere, repaired from the list bar. A page is a table's only when the
// file shows it: its root is its own, and a page two trees name goes to the
// one whose own page for that link is not found elsewhere. Each table gets
// back every row its pages and the pages found for its broken links hold,
// and every row its indexes name that is found on a page no tree holds; no
// table gains a row it never held; what no table can be shown to hold, and
// what a broken link hid and no page was found for, is counted (by the
// table's index) and told. The repaired file passes the engine's full check,
// the file as it was is kept byte for byte, and the next start is silent.
TEST_F(StartupRepairTest, EveryRowTheStructureShowsIsKeptAndEveryOtherOneIsTold)
{
    const QByteArray sound = bytes();
    const QList<qint64> archive = leavesOf(QStringLiteral("JOBDETLARCH"));
    const qint64 archiveRoot = rootOf(QStringLiteral("JOBDETLARCH"));
    // An archive page whose row numbers lie in a link of JOB's root, not its first.
    const qint64 archivePage = archive.at(3);
    const qint64 archiveRowid = rowidsOn(archivePage).last();
    const int link = linkOfJobRootFor(archiveRowid);
    ASSERT_GE(link, 1);
    ASSERT_LT(link, cellsOn(m_jobRoot));
    ASSERT_GT(archiveRowid, keyOf(m_jobRoot, link - 1));
    ASSERT_LE(rowidsOn(archive.first()).first(), keyOf(m_jobRoot, 0));

    const QString keptAll = byPagesLead(), someLost = someLostLead();
    const struct {
        const char *what;
        std::function<void()> damage;
        QString lead;
        QString notRecovered; // what the message says was lost; "" when nothing
        QString changed;      // the one table that lost rows, and how many; "" when none
    } cases[] = {
        {"a link of JOB's root turned to the archive's first page", [&] { setChild(m_jobRoot, 0, archive.first()); }, keptAll, {}, {}},
        {"a link of JOB's root turned to an archive page whose rows lie in the link's range",
         [&] { setChild(m_jobRoot, link, archivePage); }, keptAll, {}, {}},
        {"a link of JOB's root turned to JOBLOG's root, a table of one page",
         [&] { setChild(m_jobRoot, 5, rootOf(QStringLiteral("JOBLOG"))); }, keptAll, {}, {}},
        {"JOB's root written over, every leaf whole", [&] { overwrite((m_jobRoot - 1) * kPage, kPage); }, keptAll, {}, {}},
        {"JOB's root as a lost write leaves it: its last link gone",
         [&] {
             const int cells = cellsOn(m_jobRoot);
             const QByteArray lastChild = readAt(childLinkAt(m_jobRoot, cells - 1), 4);
             writeAt((m_jobRoot - 1) * kPage + 8, lastChild);
             writeAt((m_jobRoot - 1) * kPage + 3, QByteArray(1, char(quint8((cells - 1) >> 8))) + char(quint8(cells - 1)));
         },
         keptAll, {}, {}},
        {"JOB's root and the archive's written over",
         [&] {
             overwrite((m_jobRoot - 1) * kPage, kPage);
             overwrite((archiveRoot - 1) * kPage, kPage);
         },
         keptAll, {}, {}},
        {"a line that breaks one of JOB's rules",
         [&] {
             auto db = db::Database::open(file());
             db->exec(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
             db->exec(QStringLiteral("UPDATE JOB SET ELAPSED = '' WHERE ID = (SELECT MIN(ID) FROM JOB)"));
             db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
         },
         someLost, QStringLiteral("1 in JOB"), QStringLiteral("JOB -1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putBack(sound);
        c.damage();

        repairFromTheListBar();
        expectTheFileAsFoundKept(c.lead);
        if (c.notRecovered.isEmpty())
            EXPECT_FALSE(QString::fromStdString(told()).contains(QStringLiteral("Records not recovered"))) << told();
        else
            EXPECT_TRUE(QString::fromStdString(told()).contains(QStringLiteral("\n\nRecords not recovered: %1.\n\n").arg(c.notRecovered)))
                << told();
        const QString changed = QString::fromStdString(changes(rowsBefore(), rowsNow()));
        EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), c.changed.toStdString()) << changed.toStdString();
        EXPECT_FALSE(changed.contains(QLatin1Char('\n'))) << "more than one table changed: " << changed.toStdString();
        EXPECT_EQ(fullCheck(), "");

        ASSERT_EQ(start(), StartupOutcome::Running) << told();
        EXPECT_EQ(told(), "");
    }
}

// The page of the counters written over, in a shop whose counters stand
// above the highest numbers of their tables: each counter is set to at
// least the highest number found in its table and in every column that
// holds its numbers, so that no number a line names is handed out again;
// the repair says the counters were rebuilt, and keeps the file as it was.
// The error log says the same, and not that the file was read page by page.
TEST_F(StartupRepairTest, CountersThatCannotBeReadAreRebuiltAboveEveryNumberInUse)
{
    const qint64 counters = rootOf(QStringLiteral("sqlite_sequence"));
    qint64 jobMax = 0, modaNamed = 0;
    {
        auto db = db::Database::open(file());
        jobMax = db->scalar(QStringLiteral("SELECT MAX(ID) FROM JOB")).toLongLong();
        modaNamed = db->scalar(QStringLiteral("SELECT MAX(MODAID) FROM JOB")).toLongLong();
    }
    overwrite((counters - 1) * kPage, kPage);

    repairFromTheListBar();
    expectTheFileAsFoundKept(QStringLiteral("Data files repaired; no record was found missing, but the file as it was before the repair "
                                            "is kept as %1."));
    EXPECT_TRUE(QString::fromStdString(told()).contains(
        QStringLiteral("\n\nThe counters that number new labour lines and transactions could not be read: each was set to the highest "
                       "number found in its table and in the records that refer to it.")))
        << told();
    EXPECT_EQ(changes(rowsBefore(), rowsNow()), "");
    EXPECT_EQ(fullCheck(), "");
    auto db = db::Database::open(file());
    EXPECT_GE(db->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'JOB'")).toLongLong(), jobMax);
    EXPECT_GE(db->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'MODA'")).toLongLong(), modaNamed)
        << "a transaction booked next would take a number lines already name";
    db.reset();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("The repair of %1 found no record missing; the file as it was is kept as %2.")
                                        .arg(file(), m_data + backups().first())))
        << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("The repair of %1: The counters that number new labour lines").arg(file())))
        << errorLog().toStdString();
    EXPECT_FALSE(errorLog().contains(QStringLiteral("page by page"))) << errorLog().toStdString();

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
}

// A page of the schema written over: the tables it named cannot be found.
// They are made anew, empty, and named with the loss; the indexes it named
// of tables that survived are made anew too, so that every index stands.
// The program runs on what the repair made, the codes read from it, and the
// next start has nothing to repair.
TEST_F(StartupRepairTest, TablesTheRepairCannotFindAreMadeAnewAndNamed)
{
    ASSERT_FALSE(m_schemaPages.isEmpty()) << "the schema fits on the first page";
    // The page that names an index of MODASTD, whose table another page names.
    qint64 lost = 0;
    for (const qint64 page : m_schemaPages) {
        const QByteArray bytes = readAt((page - 1) * kPage, kPage);
        if (bytes.contains("CREATE INDEX \"MODASTD$JOB\""))
            lost = page;
    }
    ASSERT_GT(lost, 0);
    ASSERT_FALSE(readAt((lost - 1) * kPage, kPage).contains("CREATE TABLE \"MODASTD\""));
    const auto indexes = [this] {
        QStringList names;
        for (const auto &r : db::Database::open(file())->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")))
            names << r.text(QStringLiteral("name"));
        return names;
    };
    const QStringList soundIndexes = indexes();
    overwrite((lost - 1) * kPage, kPage);
    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    ASSERT_EQ(m_prompter.messages().size(), 1) << told();
    const QString message = m_prompter.messages().first();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Data files repaired, but some records could not be read and were not recovered. "
                                                  "The file as it was before the repair is kept as %1hvdata.")
                                       .arg(m_data)))
        << told();
    const QString lead = QStringLiteral("These tables could not be found and were made anew, empty: ");
    const qsizetype at = message.indexOf(lead);
    ASSERT_GE(at, 0) << told();
    const QStringList made = message.mid(at + lead.size()).section(QLatin1Char('.'), 0, 0).split(QStringLiteral(", "));
    auto db = db::Database::open(file());
    for (const QString &t : made)
        EXPECT_TRUE(m_rows.contains(t.toUpper())) << t.toStdString() << " is no table of the file";
    for (const QString &t : m_rows.keys())
        EXPECT_TRUE(db->hasTable(t)) << t.toStdString();
    EXPECT_FALSE(getPassword(1).isEmpty()) << "the codes are read from the repaired file";
    EXPECT_TRUE(errorLog().contains(QStringLiteral("made these tables anew, empty: ") + made.join(QStringLiteral(", "))))
        << errorLog().toStdString();
    db.reset();
    // Every index stands, those of the tables that survived among them.
    EXPECT_EQ(indexes().join(QStringLiteral(", ")).toStdString(), soundIndexes.join(QStringLiteral(", ")).toStdString());

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
}

// Every page but the schema's written over: not a row can be read. The file
// is left as it was, and the user is told plainly, in the frame of every
// failure, with where the backups are; never that it was repaired, start
// after start. The run changed nothing, so it keeps no copy of the file: the
// backup of an earlier state (an import's hvdata.000) is the one offered to
// put back.
TEST_F(StartupRepairTest, AFileWithNothingToSaveIsLeftAsItWasAndOnlyAnEarlierStateIsOffered)
{
    {
        // A copy of the file as it is, read as the fixture reads it.
        QFile earlier(m_data + QStringLiteral("hvdata.000"));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        ASSERT_EQ(earlier.write(bytes()), QFileInfo(file()).size());
    }
    for (qint64 page = 2; page <= m_pages; ++page)
        if (!m_schemaPages.contains(page))
            overwrite((page - 1) * kPage, kPage);
    const QByteArray damaged = bytes();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_NE(start(), StartupOutcome::Running);
        EXPECT_EQ(backups(), QStringList());
        ASSERT_FALSE(m_prompter.messages().isEmpty());
        const QString message = m_prompter.messages().first();
        const QString offered = QStringLiteral(
                                    "Error while attempting to repair file %1:\n\n(3343) The database file %1 cannot be repaired: not "
                                    "one of its tables or records can be read. Nothing was changed; the file is left as it is.\n\nThe "
                                    "backups of an earlier state of it are in the folder %2, newest first:\nhvdata.000 (")
                                    .arg(file(), QDir(m_data).absolutePath());
        EXPECT_TRUE(message.startsWith(offered)) << told();
        EXPECT_FALSE(message.contains(QStringLiteral("a copy of the file as it stands now"))) << told();
        EXPECT_FALSE(QString::fromStdString(told()).contains(QStringLiteral("repaired."))) << told();
        EXPECT_TRUE(bytes() == damaged) << "the file is left as it was";
    }
}

} // namespace
