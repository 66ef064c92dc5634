// A shop on disk for repair tests: the sample shop grown to a few thousand
// labour lines and started once, so that its file holds what any shop's
// holds after its first start (the engine's statistics, the counters of its
// numbered tables), with the means to damage its pages, to repair it as a
// user does and to read back every row. Rows are counted and compared
// through each table itself, never through an index, and every backup is
// held byte for byte against the damaged file.
#pragma once

#include "ShellFixture.h"
#include "TableRows.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/AccessCodes.h"
#include "shell/AccessGuard.h"
#include "shell/ShellActions.h"
#include "shell/Splash.h"

#include <QDir>
#include "platform/files/EngineFiles.h"
#include "platform/files/FileBytes.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <QMap>

namespace dk::test {

using namespace dk::shell;

class StartupRepairTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installAccessCodeReader(readAccessCodes); // the codes as the program reads them
        registerShellActions();
        m_data = makeDataFolder();
        {
            // A shop of some years: 3,456 labour lines booked, those of job
            // 00001001 since archived (JOBDETLARCH holds them), the last ten
            // deleted, so that JOB's counter stands above its highest
            // number; the last transactions dropped from MODA, while lines
            // still name two of them, so that MODA's counter stands above
            // its highest number and a line names a number above it too.
            auto db = db::Database::open(file());
            db->exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3402) "
                                    "INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY, INDOSFILE) "
                                    "SELECT JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY, INDOSFILE "
                                    "FROM JOB, n WHERE JOB.ID = (SELECT MIN(ID) FROM JOB) + n.i % 54"));
            db::Transaction t(*db);
            db->exec(QStringLiteral("INSERT INTO JOBDETLARCH (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                    "SELECT JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM JOB "
                                    "WHERE JOB = '00001001' ORDER BY ID"));
            db->exec(QStringLiteral("DELETE FROM JOB WHERE JOB = '00001001'"));
            db->exec(QStringLiteral("DELETE FROM JOB WHERE ID > (SELECT MAX(ID) - 10 FROM JOB)"));
            db->exec(QStringLiteral("DELETE FROM MODA WHERE ID > (SELECT MAX(MODAID) FROM JOB) - 2"));
            t.commit();
        }
        useDataFolder(m_data);
        EXPECT_EQ(start(), StartupOutcome::Running) << told();
        auto db = db::Database::open(file());
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        EXPECT_TRUE(db->first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'"))) << "statistics after a start";
        m_rows = rowsOf(*db);
        m_jobRoot = db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'JOB'")).toLongLong();
        m_jobCounter = db->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'JOB'")).toLongLong();
        EXPECT_GT(m_jobCounter, db->scalar(QStringLiteral("SELECT MAX(ID) FROM JOB")).toLongLong());
        EXPECT_GT(db->scalar(QStringLiteral("SELECT MAX(MODAID) FROM JOB")).toLongLong(),
                  db->scalar(QStringLiteral("SELECT MAX(ID) FROM MODA")).toLongLong());
        EXPECT_GT(db->scalar(QStringLiteral("SELECT COUNT(*) FROM dbstat WHERE name = 'JOBDETLARCH' AND pagetype = 'leaf'")).toInt(), 3);
        for (const auto &r : db->query(QStringLiteral("SELECT pageno FROM dbstat WHERE name IN ('sqlite_master', 'sqlite_schema') AND pageno > 1")))
            m_schemaPages << r.integer(QStringLiteral("pageno"));
        m_pages = QFileInfo(file()).size() / kPage;
    }
    QString file() const { return m_data + QStringLiteral("hvdata.mdb"); }
    void overwrite(qint64 offset, qint64 bytes) { writeAt(offset, QByteArray(bytes, '\x5a')); }
    // Damage on the disk, as every reader of the file meets it: written
    // through the engine's own descriptor while a connection of the test
    // has the file open (one of ours, closed, would drop its locks).
    void writeAt(qint64 offset, const QByteArray &bytes)
    {
        struct stat st {};
        bool written = false;
        if (::stat(QFile::encodeName(file()).constData(), &st) == 0 && files::useEngineDescriptor(st, [&](int fd) {
                written = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), off_t(offset)) == bytes.size();
            })) {
            ASSERT_TRUE(written);
            return;
        }
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        f.write(bytes);
    }
    QByteArray readAt(qint64 offset, qint64 bytes) const { return this->bytes().mid(offset, bytes); }
    static quint32 be(const QByteArray &b, int at, int bytes)
    {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(b.at(at + i));
        return v;
    }
    // The child page named by a cell of a table's interior page, and where
    // its number is stored.
    qint64 childLinkAt(qint64 page, int cell) const
    {
        const QByteArray p = readAt((page - 1) * kPage, kPage);
        return (page - 1) * kPage + be(p, 12 + 2 * cell, 2);
    }
    qint64 childOf(qint64 page, int cell) const { return be(readAt(childLinkAt(page, cell), 4), 0, 4); }
    void setChild(qint64 page, int cell, qint64 child)
    {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char(quint8(child >> (8 * (3 - i))));
        writeAt(childLinkAt(page, cell), b);
    }

    // The key of a cell of a table's interior page: the highest row number
    // below its child.
    qint64 keyOf(qint64 page, int cell) const
    {
        const QByteArray k = readAt(childLinkAt(page, cell) + 4, 9);
        qint64 v = 0;
        for (int i = 0; i < k.size(); ++i) {
            v = (v << 7) | (quint8(k.at(i)) & 0x7f);
            if (!(quint8(k.at(i)) & 0x80))
                break;
        }
        return v;
    }
    // The link of JOB's root whose range holds a row number (the first whose
    // key is not below it; as many as the root has cells when none).
    int linkOfJobRootFor(qint64 rowid) const
    {
        int link = 0;
        while (link < cellsOn(m_jobRoot) && keyOf(m_jobRoot, link) < rowid)
            ++link;
        return link;
    }
    // The first words of the repair's message when rows were lost, and when
    // the file was read page by page and nothing was found missing (%1 the
    // file as it was).
    static QString someLostLead()
    {
        return QStringLiteral("Data files repaired, but some records could not be read and were not recovered. The file as it was "
                              "before the repair is kept as %1.");
    }
    static QString byPagesLead()
    {
        return QStringLiteral("Data files repaired. The file could not be read whole and was read page by page; no record was found "
                              "missing, but the file as it was before the repair is kept as %1,");
    }
    int cellsOn(qint64 page, qint64 pageSize = kPage) const { return int(be(readAt((page - 1) * pageSize, 8), 3, 2)); }
    // The row numbers on a table leaf page, read from its bytes.
    QList<qint64> rowidsOn(qint64 page) const
    {
        const QByteArray p = readAt((page - 1) * kPage, kPage);
        QList<qint64> rowids;
        for (int i = 0; i < cellsOn(page); ++i) {
            int at = int(be(p, 8 + 2 * i, 2));
            while (quint8(p.at(at)) & 0x80) // the payload's size
                ++at;
            qint64 v = 0;
            for (++at; at < p.size(); ++at) {
                v = (v << 7) | (quint8(p.at(at)) & 0x7f);
                if (!(quint8(p.at(at)) & 0x80))
                    break;
            }
            rowids << v;
        }
        return rowids;
    }
    QList<qint64> leavesOf(const QString &table) const
    {
        auto db = db::Database::open(file());
        QList<qint64> pages;
        for (const auto &r : db->query(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"), {table}))
            pages << r.integer(QStringLiteral("pageno"));
        return pages;
    }
    qint64 rootOf(const QString &table) const
    {
        return db::Database::open(file())->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table}).toLongLong();
    }
    // The shop as it was before any damage, afresh: no backup, no log.
    void putBack(const QByteArray &sound)
    {
        state().db.reset();
        for (const QString &b : backups() + QStringList{QStringLiteral("hvdata.mdb-wal"), QStringLiteral("hvdata.mdb-shm")})
            QFile::remove(m_data + b);
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sound);
    }
    // The engine's full check of the file, indexes against their tables: "" when sound.
    std::string fullCheck() const
    {
        QStringList problems = db::Database::open(file())->integrityProblems(false);
        return problems.join(QLatin1Char('\n')).toStdString();
    }

    // Every row of every table of the program, read through the table
    // itself, in a stable order.
    static QMap<QString, QStringList> rowsOf(db::Database &db) { return test::rowsOf(db); }
    // Read through the engine's own descriptor while the program has the
    // file open (one of ours, closed, would drop the engine's locks on it).
    QByteArray bytes() const
    {
        files::FileBytes f;
        QByteArray all;
        if (f.open(file()))
            for (QByteArray block; !(block = f.read(1 << 20)).isEmpty();)
                all += block;
        return all;
    }
    QStringList backups() const { return QDir(m_data).entryList({QStringLiteral("hvdata.*.bak")}, QDir::Files); }
    QByteArray backupBytes() const
    {
        const QStringList b = backups();
        QFile f(m_data + (b.isEmpty() ? QString() : b.first()));
        return b.size() == 1 && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts as a user starts the program; a start that runs shows the main
    // window, which is let go of at once.
    StartupOutcome start()
    {
        m_prompter.clear();
        auto r = startup();
        const StartupOutcome outcome = r.outcome;
        EXPECT_EQ(outcome == StartupOutcome::Running, r.window && r.window->isVisible()) << "the main window";
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
        return outcome;
    }
    // Damage that start-up does not meet: the program runs, and the user
    // chooses Data Files -> Repair Data File in the list bar, gives the
    // codes and answers Yes. What the repair said is in the prompter; the
    // file as the repair found it in m_found.
    void repairFromTheListBar()
    {
        m_prompter.clear();
        auto r = startup();
        ASSERT_EQ(r.outcome, StartupOutcome::Running) << told();
        ASSERT_TRUE(r.window && r.window->isVisible()) << "the main window";
        // What the repair will find: the file with what the start wrote to it.
        state().db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        m_found = bytes();
        m_prompter.clear();
        m_accessAnswers = {true, true};
        m_prompter.answer(Prompter::Answer::Yes);
        clickListItem(r.window.get(), QStringLiteral("REPAIR"));
        ASSERT_TRUE(m_prompter.asked().size() >= 2) << told();
        EXPECT_TRUE(state().db && state().db->isOpen()) << "the program goes on, its database open again";
        EXPECT_TRUE(r.window->isVisible()) << "the main window";
        EXPECT_TRUE(m_prompter.asked().first().text.endsWith(QStringLiteral("Proceed with repair?")));
        r.window.reset();
        removeSplash();
        releaseInstanceLock();
    }
    // The repair's message begins with lead (its %1 the backup kept), and
    // that one backup is the file as the repair found it, byte for byte.
    void expectTheFileAsFoundKept(const QString &lead) const
    {
        ASSERT_EQ(backups().size(), 1) << told();
        EXPECT_TRUE(QString::fromStdString(told()).startsWith(lead.arg(m_data + backups().first()))) << told();
        EXPECT_TRUE(backupBytes() == m_found) << "the backup is the file as it was found";
    }
    // What the program said, the repair's question aside.
    std::string told() const
    {
        QStringList said = m_prompter.messages();
        said.removeIf([](const QString &m) { return m.endsWith(QStringLiteral("Proceed with repair?")); });
        return said.join(QStringLiteral("\n---\n")).toStdString();
    }
    // The rows now, TESTDB aside (each start adds one to it).
    QMap<QString, QStringList> rowsNow() const
    {
        auto db = db::Database::open(file());
        QMap<QString, QStringList> rows = rowsOf(*db);
        rows.remove(QStringLiteral("TESTDB"));
        return rows;
    }
    QMap<QString, QStringList> rowsBefore() const
    {
        QMap<QString, QStringList> rows = m_rows;
        rows.remove(QStringLiteral("TESTDB"));
        return rows;
    }

    // The rows each table gained ("+") or lost ("-") since before, a few of each; "" when none.
    static std::string changes(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &now)
    {
        return test::rowChanges(before, now);
    }

    static constexpr qint64 kPage = 4096;
    QString m_data;
    QByteArray m_found;
    QMap<QString, QStringList> m_rows;
    qint64 m_jobRoot = 0;
    qint64 m_jobCounter = 0;
    QList<qint64> m_schemaPages;
    qint64 m_pages = 0;
};

} // namespace dk::test
