// dravick-settings as scripts/run uses it: what it writes, and every way it
// refuses with a message and a non-zero exit.
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The -1 default also stands for a tool that did not exit normally.
struct ToolRun {
    int exitCode = -1;
    QString err;
    QString out;
};

// The tool finds its settings file through DRAVICK_SETTINGS and is started from the build-time
// path DK_SETTINGS_EXE. A crash or a timeout maps to exit code -1, so it never matches an expected
// 0, 1 or 2.
ToolRun runTool(const QString &settingsFile, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DRAVICK_SETTINGS"), settingsFile);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DK_SETTINGS_EXE), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError()),
            QString::fromLocal8Bit(p.readAllStandardOutput())};
}

TEST(SettingsTool, WritesTheDataFolderAndStandAloneMode)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString ini = tmp.filePath(QStringLiteral("conf/Tamberlund.ini"));
    // The child inherits umask 022, under which a new file would be 0644. A 0600 result therefore
    // shows that the tool sets the mode itself. The mask is restored right after the run.
    const mode_t oldMask = ::umask(022);
    const ToolRun r = runTool(ini, {QStringLiteral("--data-dir"), data});
    ::umask(oldMask);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600)) << "the settings can hold the mail password";
    dk::Settings s(ini);
    // The data folder is stored with a trailing slash, and the tool also writes Mode "0".
    EXPECT_EQ(s.peek(QStringLiteral("NewDataDir")), data + '/');
    EXPECT_EQ(s.peek(QStringLiteral("Dravick/Mode")), QStringLiteral("0"));

    // --if-unset keeps what is there.
    s.put(QStringLiteral("Dravick/Mode"), QStringLiteral("1"));
    // The tool is a separate process, so Mode 1 must be on disk before it runs.
    s.sync();
    const QString other = tmp.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    // With --if-unset and NewDataDir already set, neither the folder nor Mode 1 is changed.
    EXPECT_EQ(runTool(ini, {QStringLiteral("--data-dir"), other, QStringLiteral("--if-unset")}).exitCode, 0);
    dk::Settings again(ini);
    EXPECT_EQ(again.peek(QStringLiteral("NewDataDir")), data + '/');
    EXPECT_EQ(again.peek(QStringLiteral("Dravick/Mode")), QStringLiteral("1"));
}

// A settings file of bytes that are no settings is kept as it was, beside
// the new settings, and the tool says so.
TEST(SettingsTool, KeepsASettingsFileItCannotReadBesideTheNewOne)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString ini = tmp.filePath(QStringLiteral("Tamberlund.ini"));
    // 131 is odd, so every 256 consecutive bytes take each value once (i=0 gives 17, i=1 gives
    // 148, i=2 gives 23), and no line of valid settings results.
    QByteArray junk(3000, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131 + 17) % 256);
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    // --if-unset still writes NewDataDir, because the unreadable file held no value.
    const ToolRun r = runTool(ini, {QStringLiteral("--data-dir"), data, QStringLiteral("--if-unset")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("it is kept as \"%1.unreadable\"").arg(ini))) << r.err.toStdString();
    QFile kept(ini + QStringLiteral(".unreadable"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The kept copy must match the original byte for byte.
    EXPECT_EQ(kept.readAll(), junk);
    dk::Settings s(ini);
    // The new file beside the kept copy reads without any problem.
    EXPECT_EQ(s.readProblem(), QString());
    EXPECT_EQ(s.peek(QStringLiteral("NewDataDir")), data + '/');
}

// Asked for its usage, alone or beside the other options, the tool prints
// it, says nothing is wrong, writes nothing and exits 0.
TEST(SettingsTool, HelpPrintsTheUsage)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    const QString ini = tmp.filePath(QStringLiteral("Tamberlund.ini"));
    // Help is asked for alone, in short form, and after a valid --data-dir. In each case the usage
    // goes to stdout, stderr stays empty and no settings file is created.
    for (const QStringList &args : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
                                    QStringList{QStringLiteral("--data-dir"), data, QStringLiteral("--help")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = runTool(ini, args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.toStdString(), "usage: dravick-settings --data-dir DIR [--if-unset]\n");
        EXPECT_EQ(r.err.toStdString(), "");
        EXPECT_FALSE(QFile::exists(ini));
    }
}

TEST(SettingsTool, RefusesWhatItCannotDo)
{
    QTemporaryDir tmp;
    const QString data = tmp.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    // A folder named like a settings file gives the "is a folder" refusal.
    const QString folderAsFile = tmp.filePath(QStringLiteral("folder.ini"));
    QDir().mkpath(folderAsFile);
    // A path below a plain file cannot be made, whoever runs the test.
    const QString plainFile = tmp.filePath(QStringLiteral("plain"));
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString ini = tmp.filePath(QStringLiteral("ok.ini"));
    // Errors in the arguments exit with 2; a folder or file that cannot be used exits with 1. Each
    // message must contain the words in said.
    const struct {
        const char *what;
        QString file;
        QStringList args;
        int code;
        QString said;
    } cases[] = {
        {"no arguments", ini, {}, 2, QStringLiteral("usage")},
        {"an unknown option", ini, {QStringLiteral("--data-dir"), data, QStringLiteral("--force")}, 2, QStringLiteral("--force")},
        {"a folder without a name", ini, {QStringLiteral("--data-dir")}, 2, QStringLiteral("--data-dir")},
        {"a missing data folder", ini, {QStringLiteral("--data-dir"), tmp.filePath(QStringLiteral("nowhere"))}, 1,
         QStringLiteral("does not exist")},
        {"a settings file that is a folder", folderAsFile, {QStringLiteral("--data-dir"), data}, 1, QStringLiteral("is a folder")},
        {"a settings file that cannot be written", plainFile + QStringLiteral("/Halvorsten/Tamberlund.ini"),
         {QStringLiteral("--data-dir"), data}, 1, QStringLiteral("cannot be written")},
    };
    for (const auto &c : cases) {
        const ToolRun r = runTool(c.file, c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.what;
        EXPECT_TRUE(r.err.contains(c.said)) << c.what << ": " << r.err.toStdString();
    }
    // ok.ini is named by the three argument cases, and none of them may create it.
    EXPECT_FALSE(QFile::exists(ini)) << "nothing written by a refused run";
}

} // namespace
