// A shop on a shared folder whose file system cannot write a folder to the
// disk (tests/support/ShareWithoutFolderSync.cpp: a 9p share, where the
// database keeps a rollback journal and a folder's sync answers EINVAL),
// and a disk that reports an error writing the data folder after a commit.
// A booking and a posting there are told as what happened: made, with the
// database and the DOS files as the same booking or posting leaves them on
// a plain disk, before the next start and after it; a disk error after the
// commit is told as that, and the change stands.
#include "CrashHarness.h"
#include "CrashRules.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dk;
using namespace dk::test::crash;

namespace {

const QString kJob = QStringLiteral("00001003");
const QStringList kTables{QStringLiteral("MODA"), QStringLiteral("MODASTD"), QStringLiteral("JOB"), QStringLiteral("EMPL_SUMMARY"),
                          QStringLiteral("JOBLOG")};

// The child's environment on the share; with errorAfterCommit, the disk
// also reports an error writing the data folder after each commit of a
// database (the removal of its rollback journal).
QProcessEnvironment onTheShare(const QString &folder, bool errorAfterCommit)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DK_SHARE_WITHOUT_FOLDER_SYNC));
    env.insert(QStringLiteral("DRAVICK_SHARE_IN"), QDir(folder).canonicalPath());
    if (errorAfterCommit)
        env.insert(QStringLiteral("DRAVICK_FAIL_SYNC"), QStringLiteral(".mdb-journal"));
    return env;
}

QStringList postedRowsOf(const QString &folder)
{
    QStringList rows = postedRowsIn(folder, QStringLiteral("SELECT * FROM POSTED WHERE JOB = ?"), {kJob});
    rows.sort();
    return rows;
}

QStringList pendingOf(const QString &folder)
{
    return hasPostingTables(folder) ? postedRowsIn(folder, QStringLiteral("SELECT JOB FROM PENDING_JOBS")) : QStringList();
}

QString errorLogOf(const QString &folder)
{
    QFile f(folder + QStringLiteral("data/dkerror.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QStringList journalsIn(const QString &folder)
{
    return QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*")}, QDir::Files);
}

// What one shop state holds that the other does not, a line each: "" when
// they are the same.
std::string differences(const QStringList &now, const QStringList &expected)
{
    QStringList told;
    for (const QString &line : now)
        if (!expected.contains(line))
            told << QStringLiteral("only here: ") + line.left(160);
    for (const QString &line : expected)
        if (!now.contains(line))
            told << QStringLiteral("only on a plain disk: ") + line.left(160);
    return told.join(QLatin1Char('\n')).toStdString();
}

struct Case {
    const char *name;
    Mode mode;
    const char *scenario;
    QStringList args;
    bool errorAfterCommit;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class OnAShareWithoutFolderSync : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(OnAShareWithoutFolderSync, IsToldAsMadeAndBothStoresAreAsOnAPlainDisk)
{
    const Case &c = GetParam();
    QTemporaryDir dir;
    const QString reference = freshShop(dir.path(), QStringLiteral("reference"), c.mode);
    const QString shared = freshShop(dir.path(), QStringLiteral("shared"), c.mode);

    ASSERT_TRUE(runChild(QString::fromLatin1(c.scenario), reference, c.args).finished());
    const ChildEnd made = runChild(QString::fromLatin1(c.scenario), shared, c.args, {}, onTheShare(shared, c.errorAfterCommit));
    EXPECT_TRUE(made.finished()) << made.told().toStdString();
    EXPECT_FALSE(made.told().contains(QStringLiteral("Error"))) << made.told().toStdString();

    // Both stores as the same operation leaves them on a plain disk.
    EXPECT_EQ(differences(shopState(shared, kTables), shopState(reference, kTables)), "");
    EXPECT_EQ(differences(postedRowsOf(shared), postedRowsOf(reference)), "");
    EXPECT_TRUE(pendingOf(shared).isEmpty()) << pendingOf(shared).join(QLatin1Char(' ')).toStdString();

    // The disk's error after the commit is told as that, in the error log.
    const QString logged = errorLogOf(shared);
    if (c.errorAfterCommit)
        EXPECT_TRUE(logged.contains(QStringLiteral("A change was saved in")) && logged.contains(QStringLiteral("Input/output error")))
            << logged.toStdString();
    else
        EXPECT_FALSE(logged.contains(QStringLiteral("saved in"))) << logged.toStdString();

    // A save of compatible mode whose commit the disk did not confirm keeps
    // its journal of DOS writes for the next start, which finds its row.
    if (c.errorAfterCommit && QLatin1String(c.scenario) == QLatin1String("book"))
        EXPECT_EQ(journalsIn(shared).size(), 1);

    // The next start, on the share, leaves both as the next start leaves them
    // on a plain disk: nothing taken back, nothing made later in silence.
    ASSERT_TRUE(runChild(QStringLiteral("start"), reference).finished());
    const ChildEnd started = runChild(QStringLiteral("start"), shared, {}, {}, onTheShare(shared, false));
    EXPECT_TRUE(started.finished()) << started.told().toStdString();
    EXPECT_EQ(differences(shopState(shared, kTables), shopState(reference, kTables)), "");
    EXPECT_EQ(differences(postedRowsOf(shared), postedRowsOf(reference)), "");
    EXPECT_TRUE(journalsIn(shared).isEmpty()) << journalsIn(shared).join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BookingsAndPostings, OnAShareWithoutFolderSync,
    ::testing::Values(Case{"ABookingInCompatibleMode", Mode::Compatible, "book", {kJob}, false},
                      Case{"APostingInCompatibleMode", Mode::Compatible, "post", {QStringLiteral("only"), kJob}, false},
                      Case{"APostingStandAlone", Mode::StandAlone, "post", {QStringLiteral("only"), kJob}, false},
                      Case{"ABookingWhoseCommitTheDiskErredOn", Mode::Compatible, "book", {kJob}, true},
                      Case{"APostingWhoseCommitsTheDiskErredOn", Mode::Compatible, "post", {QStringLiteral("only"), kJob}, true}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// A booking on the share whose disk fails from the booking's first DOS
// write on (every sync there answers EIO, the folder's after the rollback
// too): the booking is refused and rolled back. The user and the error log
// are told that the time was not booked, and never that a change was
// saved; the database is as before, and once the disk is mended the next
// start leaves both stores as the same start leaves the shop never booked.
TEST(OnAShareWhoseDiskFails, ABookingRolledBackIsToldAsNotBookedAndNeverAsSaved)
{
    QTemporaryDir dir;
    const QString reference = freshShop(dir.path(), QStringLiteral("reference"), Mode::Compatible);
    const QString shared = freshShop(dir.path(), QStringLiteral("shared"), Mode::Compatible);
    const QStringList tables{QStringLiteral("MODA"), QStringLiteral("JOB"), QStringLiteral("EMPL_SUMMARY")};
    QProcessEnvironment env = onTheShare(shared, false);
    env.insert(QStringLiteral("DRAVICK_SHARE_EIO_FROM"), QStringLiteral(".dat"));

    const ChildEnd refused = runChild(QStringLiteral("booktime"), shared, {}, {}, env);
    const QString told = refused.told();
    EXPECT_FALSE(refused.finished()) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("the time was not booked: Error 57: Device I/O error"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("A change was saved"))) << told.toStdString();
    EXPECT_FALSE(errorLogOf(shared).contains(QStringLiteral("A change was saved"))) << errorLogOf(shared).toStdString();
    QStringList dbNow, dbBefore;
    for (const QString &line : shopState(shared, tables))
        if (!line.contains(QLatin1Char('=')))
            dbNow << line;
    for (const QString &line : shopState(reference, tables))
        if (!line.contains(QLatin1Char('=')))
            dbBefore << line;
    EXPECT_EQ(differences(dbNow, dbBefore), "");

    ASSERT_TRUE(runChild(QStringLiteral("start"), reference).finished());
    const ChildEnd started = runChild(QStringLiteral("start"), shared, {}, {}, onTheShare(shared, false));
    EXPECT_TRUE(started.finished()) << started.told().toStdString();
    EXPECT_EQ(differences(shopState(shared, tables), shopState(reference, tables)), "");
    EXPECT_TRUE(journalsIn(shared).isEmpty()) << journalsIn(shared).join(QLatin1Char(' ')).toStdString();
}
