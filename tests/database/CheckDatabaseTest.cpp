// The start-up check: write test, upgrade of older layouts, and the clean
// failures for files that are missing, not databases, or cannot be written.
#include "DatabaseFixture.h"

#include "database/SchemaCheck.h"
#include "database/SuiteTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace dk;
using namespace dk::db;

namespace {

// Uses the shared database fixture unchanged.
class CheckTest : public test::DatabaseTest {};

TEST_F(CheckTest, SecondStartAddsOneTestRowAndChangesNothingElse)
{
    ASSERT_TRUE(checkDatabase(dbPath(), true));
    // Takes a snapshot that leaves out TESTDB, so the comparison covers every other table while
    // TESTDB is expected to grow by one row.
    const QString before = snapshot({QStringLiteral("TESTDB")});
    const int rows = open()->scalar(QStringLiteral("SELECT count(*) FROM TESTDB")).toInt();
    // Moves the test clock forward an hour so the new TESTDB row sorts last by DATETEST and can be
    // matched to now().
    m_clock.advanceSeconds(3600);
    ASSERT_TRUE(checkDatabase(dbPath(), true));
    EXPECT_EQ(snapshot({QStringLiteral("TESTDB")}), before);
    auto db = open();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM TESTDB")).toInt(), rows + 1);
    const Row last = *db->first(QStringLiteral("SELECT TEST, DATETEST FROM TESTDB ORDER BY DATETEST DESC"));
    EXPECT_EQ(last.text("TEST"), QStringLiteral("N"));
    EXPECT_EQ(last.dateTime("DATETEST"), m_clock.now());
}

TEST_F(CheckTest, MissingFileIsFalseAndNothingIsCreated)
{
    // The parent directory does not exist either. The checks below show the check creates neither
    // the directory nor the file.
    const QString none = path(QStringLiteral("none/hvdata.mdb"));
    EXPECT_FALSE(checkDatabase(none, true));
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none"))));
}

TEST_F(CheckTest, FileThatIsNotADatabaseFailsCleanlyAndIsLeftAsItWas)
{
    // 8192 bytes of 'x' cannot be read as a database. The file is later compared byte for byte,
    // and no .tmp file may be left beside it.
    const QByteArray junk(8192, 'x');
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(junk);
    f.close();
    EXPECT_FALSE(checkDatabase(dbPath(), true));
    QFile back(dbPath());
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), junk);
    EXPECT_TRUE(QDir(dir()).entryList({QStringLiteral("*.tmp")}).isEmpty());
}

TEST_F(CheckTest, FileThatCannotBeWrittenFailsCleanly)
{
    // The journal beside the file cannot be made, so nothing can be written.
    ASSERT_TRUE(QDir().mkpath(dbPath() + QStringLiteral("-wal")));
    EXPECT_FALSE(checkDatabase(dbPath(), false));
    EXPECT_FALSE(checkDatabase(dbPath(), true));
    QDir(dbPath() + QStringLiteral("-wal")).removeRecursively();
    // Only runs for a non-root user, because root can write a file whose owner has only read
    // permission.
    if (::geteuid() != 0) {
        QFile::setPermissions(dbPath(), QFileDevice::ReadOwner);
        EXPECT_FALSE(checkDatabase(dbPath(), true));
        QFile::setPermissions(dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Once write access is restored the check passes, so the earlier failures left the file
    // usable.
    EXPECT_TRUE(checkDatabase(dbPath(), true));
}

// A table of the program's schema missing from the file: the check fails,
// the repair makes it anew, empty, and says so, and the second pass passes.
TEST_F(CheckTest, AMissingSuiteTableIsMadeAnewByTheRepairAndNamed)
{
    open()->dropTable(QStringLiteral("INV"));
    EXPECT_TRUE(checkDatabase(dbPath(), true));
    auto db = open();
    // The TESTDB test column reads N and Y across its two rows, one from the failed pass and one
    // from the pass after the repair.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(TEST, '') FROM TESTDB")).toString(), QStringLiteral("NY"));
    ASSERT_TRUE(db->hasTable(QStringLiteral("INV")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM INV")).toInt(), 0);
    // Joining with '|' and comparing to a text without '|' shows exactly one message was shown.
    EXPECT_EQ(m_prompter.messages().join('|').toStdString(),
              "Data files repaired.\n\nThese tables could not be found and were made anew, empty: INV.\n\n"
              "Please Call Halvorsten Technical Support\nat 1-800-555-0142 for further assistance.");
    EXPECT_TRUE(QDir(dir()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.bak")}).isEmpty());
}

TEST_F(CheckTest, OlderDatabaseIsBroughtUpToDateWithEveryRowKept)
{
    const QString old = path(QStringLiteral("old.mdb"));
    {
        test::makeBareDatabase(old);
        auto db = Database::open(old);
        // An older JOBLOG (no DESCRIPTION) and JOB (no ORDERBY, no ID), and
        // quantities kept as whole numbers.
        TableDef joblog;
        joblog.name = QStringLiteral("JobLog");
        joblog.fields = {FieldDef::text("JOB", 8).req(), FieldDef::text("DESC", 47).zeroLength(), FieldDef::text("DESC2", 29).zeroLength(),
                         FieldDef::of("STATUS", FieldType::Byte)};
        db->createTable(joblog);
        TableDef job;
        job.name = QStringLiteral("JOB");
        job.fields = {FieldDef::text("JOB", 8).req(), FieldDef::of("DATE", FieldType::DateTime).req(), FieldDef::text("EMPLID", 4).req(),
                      FieldDef::of("LOGINTIME", FieldType::DateTime).req(), FieldDef::of("LOGOUTTIME", FieldType::DateTime).req(),
                      FieldDef::text("ELAPSED", 10), FieldDef::text("CODE", 8).req()};
        job.indexes = {IndexDef{QStringLiteral("CODE"), {QStringLiteral("CODE")}}};
        db->createTable(job);
        // QTY is narrowed to Long in three tables. MODATEMP is left as it is and is still expected
        // to hold a Double below.
        for (const char *t : {"INV", "MODA", "MODASTD"}) {
            FieldDef q = *db->tableDef(t).field(QStringLiteral("QTY"));
            q.type = FieldType::Long;
            db->alterField(t, QStringLiteral("QTY"), q);
        }
        const struct { const char *job; QVariant d1; QVariant d2; } rows[] = {
            {"00000001", "AB  ", QVariant()}, {"00000002", "CD", "EF"}, {"00000003", QVariant(), "EF"},
            {"00000004", "AB", ""}, {"00000005", QVariant(), QVariant()},
        };
        for (const auto &r : rows)
            db->exec(QStringLiteral("INSERT INTO JobLog (JOB, \"DESC\", DESC2) VALUES (?,?,?)"), {r.job, r.d1, r.d2});
        for (int i = 0; i < 3; ++i)
            db->exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE) VALUES (?,?,?,?,?,?,?)"),
                     {"00000002", QDate(2024, 3, 1), "01", QTime(8, 0), QTime(9, 30), "01:30", QStringLiteral("0200%1").arg(i)});
        db->exec(QStringLiteral("INSERT INTO MODA (JOB, QTY) VALUES ('00000002', 2500)"));
        db->exec(QStringLiteral("INSERT INTO INV (JOB, QTY) VALUES ('00000002', -7)"));
    }
    state().dbPath = old;
    ASSERT_TRUE(checkDatabase(old, true));
    auto db = Database::open(old);

    EXPECT_EQ(db->tableNames().filter(QStringLiteral("joblog"), Qt::CaseInsensitive).size(), 1);
    // DESCRIPTION joins DESC with its trailing spaces removed, then a space and DESC2 when DESC2
    // is not null. So "AB  " with NULL gives "AB", NULL with "EF" gives " EF", "AB" with "" gives
    // "AB ", and two NULLs give "".
    const struct { const char *job; const char *description; } want[] = {
        {"00000001", "AB"}, {"00000002", "CD EF"}, {"00000003", " EF"}, {"00000004", "AB "}, {"00000005", ""},
    };
    for (const auto &w : want)
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT DESCRIPTION FROM JOBLOG WHERE JOB = ?"), {w.job}).toString(), QString::fromLatin1(w.description)) << w.job;

    const TableDef job = db->tableDef(QStringLiteral("JOB"));
    // The added columns follow the seven old ones: ORDERBY at index 7 and the AutoNumber ID at
    // index 8.
    EXPECT_EQ(job.fields.at(7).name, QStringLiteral("ORDERBY"));
    EXPECT_EQ(job.fields.at(7).type, FieldType::Integer);
    EXPECT_EQ(job.fields.at(8).type, FieldType::AutoNumber);
    EXPECT_EQ(job.field(QStringLiteral("INDOSFILE"))->type, FieldType::YesNo);
    EXPECT_NE(job.index(QStringLiteral("CODE")), nullptr);
    const Rows lines = db->query(QStringLiteral("SELECT CODE, ORDERBY, ID, INDOSFILE FROM JOB ORDER BY ID"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].text("CODE"), QStringLiteral("02000"));
    // Rows that were already there get a null ORDERBY and INDOSFILE 0. Their IDs rise in insertion
    // order.
    EXPECT_TRUE(lines[0].isNull("ORDERBY"));
    EXPECT_EQ(lines[0].integer("INDOSFILE"), 0) << "no line is taken for one the DOS files held";
    EXPECT_LT(lines[0].integer("ID"), lines[1].integer("ID"));

    for (const char *t : {"INV", "MODA", "MODASTD", "MODATEMP"}) {
        const TableDef def = db->tableDef(t);
        EXPECT_EQ(def.field(QStringLiteral("QTY"))->type, FieldType::Double) << t;
        const TableDef layout = QString::fromLatin1(t) == QLatin1String("INV") ? invLayout() : modaLayout();
        // The widened QTY keeps the column position it has in the program's own layout.
        EXPECT_EQ(def.fieldIndex(QStringLiteral("QTY")), layout.fieldIndex(QStringLiteral("QTY"))) << t;
    }
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT QTY FROM MODA")).toDouble(), 2500.0);
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT QTY FROM INV")).toDouble(), -7.0);
    db->exec(QStringLiteral("UPDATE MODA SET QTY = 0.25"));
}

TEST_F(CheckTest, OnlyTheQuantitiesThatAreNotDoubleAreChanged)
{
    {
        auto db = open();
        for (const char *t : {"MODA", "MODASTD"}) {
            FieldDef q = *db->tableDef(t).field(QStringLiteral("QTY"));
            q.type = FieldType::Integer;
            db->alterField(t, QStringLiteral("QTY"), q);
        }
    }
    // Saves MODATEMP's stored CREATE statement. Finding it unchanged afterwards shows that a QTY
    // already Double is not rebuilt.
    const QString modatemp = open()->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'MODATEMP'")).toString();
    ASSERT_TRUE(checkDatabase(dbPath(), true));
    auto db = open();
    EXPECT_EQ(db->fieldType(QStringLiteral("MODA"), QStringLiteral("QTY")), FieldType::Double);
    EXPECT_EQ(db->fieldType(QStringLiteral("MODASTD"), QStringLiteral("QTY")), FieldType::Double);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'MODATEMP'")).toString(), modatemp);
}

TEST_F(CheckTest, AlterFieldTypeSaysWhyItCouldNotChange)
{
    EXPECT_EQ(alterFieldType(path(QStringLiteral("no.mdb")), "INV", "QTY", "DOUBLE").message(), QStringLiteral("Database file %1 not found.").arg(path("no.mdb")));
    EXPECT_EQ(alterFieldType(dbPath(), "NOPE", "QTY", "DOUBLE").message(), QStringLiteral("Table NOPE not found."));
    EXPECT_EQ(alterFieldType(dbPath(), "INV", "NOPE", "DOUBLE").message(), QStringLiteral("Field NOPE not found."));
    // A value of 70000 makes the narrowing to SHORT fail with 3349. The column is left as Double.
    open()->exec(QStringLiteral("INSERT INTO INV (JOB, QTY) VALUES ('1', 70000)"));
    EXPECT_EQ(alterFieldType(dbPath(), "INV", "QTY", "SHORT").errorNumber(), 3349);
    EXPECT_EQ(open()->fieldType(QStringLiteral("INV"), QStringLiteral("QTY")), FieldType::Double);
    // Table and field names match regardless of case, and widening to LONG keeps 70000 intact.
    EXPECT_EQ(alterFieldType(dbPath(), "inv", "qty", "LONG").message(), QString());
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT QTY FROM INV")).toLongLong(), 70000);
}

} // namespace
