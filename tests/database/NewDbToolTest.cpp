// dravick-newdb as a user runs it: the tool fails when it could not do all
// it does.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString err;
    QString out;
};

ToolRun runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DK_NEWDB_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput())};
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

} // namespace
