// A database for the tests of the repair and compaction: jobs to fill it
// with, damage the engine's check finds, and the files a run may leave.
#pragma once

#include "DatabaseFixture.h"
#include "TableRows.h"

#include "platform/files/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace dk::test {

// Read through the engine's own descriptor while a connection of the
// test's holds the file (one of ours, closed, would drop its locks).
inline QByteArray bytesOf(const QString &file)
{
    files::FileBytes f;
    if (!f.open(file))
        return {};
    QByteArray all;
    for (QByteArray block; !(block = f.read(1 << 20)).isEmpty();)
        all += block;
    return all;
}

inline void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class RepairTest : public DatabaseTest {
protected:
    QStringList strays() const
    {
        return QDir(dir()).entryList({QStringLiteral("*.bak"), QStringLiteral("*.tmp"), QStringLiteral("*.part"), QStringLiteral("*.bak-*")},
                                     QDir::Files);
    }
    // A database damaged past repair: its header, then bytes that hold no table.
    void damageBeyondRepair(int size, char fill)
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("SQLite format 3", 16));
        f.write(QByteArray(size - 16, fill));
    }
    void fillJobs(int n)
    {
        auto db = open();
        addJobs(*db, 1, n);
    }
    static void addJobs(db::Database &db, int first, int n)
    {
        db::Transaction t(db);
        auto st = db.prepare(QStringLiteral("INSERT INTO JOBLOG (JOB, DESCRIPTION, \"DESC\", QTY) VALUES (?, ?, ?, ?)"));
        for (int i = first; i < first + n; ++i)
            st.exec({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QString(200, QLatin1Char('d')), QStringLiteral("Job %1").arg(i), i});
        t.commit();
    }
    // A job whose description breaks its table's rules (written by another
    // tool): the engine's check finds it, and the repair reads the file page
    // by page and cannot carry it over.
    void breakARule()
    {
        auto db = open();
        db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db->exec(QStringLiteral("UPDATE JOBLOG SET \"DESC\" = ? WHERE JOB = '00000003'"), {QString(60, QLatin1Char('w'))});
    }
    // Every row of the file's tables (test::rowsOf), the write test's
    // aside (each check of the file adds one to TESTDB).
    static QMap<QString, QStringList> rowsIn(const QString &file)
    {
        auto db = db::Database::open(file, db::Database::Mode::Private);
        QMap<QString, QStringList> rows = rowsOf(*db);
        rows.remove(QStringLiteral("TESTDB"));
        return rows;
    }
    // Whether the file holds these rows and no others, table by table (as
    // rowsIn reads them); else what it gained and lost.
    static ::testing::AssertionResult holdsRows(const QString &file, const QMap<QString, QStringList> &rows)
    {
        QMap<QString, QStringList> now;
        try {
            now = rowsIn(file);
        } catch (const db::DbError &e) {
            return ::testing::AssertionFailure() << file.toStdString() << " cannot be read: " << e.description().toStdString();
        }
        if (now == rows)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << file.toStdString() << " holds other rows:\n" << rowChanges(rows, now);
    }
    // Rows as rowsIn reads them, less the job breakARule broke: a repair
    // cannot carry it over.
    static QMap<QString, QStringList> lessTheBrokenJob(QMap<QString, QStringList> rows)
    {
        rows[QStringLiteral("JOBLOG")].removeIf([](const QString &r) { return r.contains(QString(60, QLatin1Char('w'))); });
        return rows;
    }
};

} // namespace dk::test
