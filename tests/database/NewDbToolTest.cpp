// dravick-newdb as a user runs it: a new database is made only where nothing
// stands under its name, and the tool fails when it could not do all it does.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString err;
    QString out;
};

ToolRun runTool(const QStringList &args, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    QProcess p;
    if (fileSizeLimit != RLIM_INFINITY)
        p.setChildProcessModifier([fileSizeLimit] {
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(QStringLiteral(DK_NEWDB_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput())};
}

// Asked for its usage, alone or beside a path, the tool prints it, makes
// nothing and exits 0.
TEST(NewDbTool, HelpPrintsTheUsage)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("hvdata.mdb"));
    for (const QStringList &args : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
                                    QStringList{path, QStringLiteral("--sample"), QStringLiteral("--help")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = runTool(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.toStdString(), "usage: dravick-newdb PATH [--sample]\n");
        EXPECT_EQ(r.err.toStdString(), "");
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// A link another user put under the new database's name, dangling (its end
// in the victim's folder) or to the victim's empty file: the tool refuses in
// words that name the link, makes nothing at its end and leaves the empty
// file empty.
TEST(NewDbTool, MakesNoDatabaseThroughALink)
{
    QTemporaryDir data, home;
    const QString empty = home.filePath(QStringLiteral("empty.db")), dangling = home.filePath(QStringLiteral("new.db"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString &target : {dangling, empty}) {
        SCOPED_TRACE(target.toStdString());
        const QString path = data.filePath(QStringLiteral("hvdata.mdb"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
        const ToolRun r = runTool({path});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QStringLiteral("'%1' is a symbolic link").arg(path))) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QLatin1String("Created"))) << r.out.toStdString();
        EXPECT_FALSE(QFile::exists(dangling));
        EXPECT_EQ(QFileInfo(empty).size(), 0);
    }
}

// A folder with room for the database but not for the report templates (a
// small file system of its own, out of inodes): the tool says which template
// it could not write and that the reports lack them, and fails.
TEST(NewDbTool, FailsWhenTheReportTemplatesCannotBeInstalled)
{
    QTemporaryDir data;
    const QString small = data.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("small")));
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=8m,nr_inodes=6") != 0)
        GTEST_SKIP() << "no file system of its own can be made here";
    const QString path = small + QStringLiteral("/hvdata.mdb");
    const ToolRun r = runTool({path});
    ::umount(QFile::encodeName(small).constData());
    EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("could not be written"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("%1 was created, but the report templates could not be installed").arg(path))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QLatin1String("Created"))) << r.out.toStdString();
}

// A make the file-size limit of the process stops halfway: the tool fails in
// words that say so, takes away what it made, and the next run (with room)
// makes the sample shop where the first failed.
TEST(NewDbTool, AMakeThatFailsLeavesTheNameFreeForTheNextRun)
{
    QTemporaryDir data;
    const QString path = data.filePath(QStringLiteral("hvdata.mdb"));
    const ToolRun failed = runTool({path, QStringLiteral("--sample")}, 64 * 1024);
    EXPECT_EQ(failed.exitCode, 1) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QLatin1String("file-size limit"))) << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains(QStringLiteral("%1 was not made").arg(path))) << failed.err.toStdString();
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files).filter(QStringLiteral("hvdata")).join(u',').toStdString(), "");

    const ToolRun made = runTool({path, QStringLiteral("--sample")});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(QLatin1String("Created"))) << made.out.toStdString();
}

} // namespace
