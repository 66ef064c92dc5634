/*
 * Checks that the file helpers open or make only plain regular files. A symbolic link (even one
 * whose target does not exist), a FIFO or a folder planted under a name in a shared folder is
 * reported by kind. openPlain refuses it with or without create, and createNew fails on it with
 * EEXIST, while the file kept in the other folder keeps its bytes and its 0600 mode. The
 * SharedFolder fixture gives each test two temporary folders and plants entries with POSIX calls.
 * The second test opens and makes regular files, hands a descriptor to a QFile through adopt, and
 * has createNextFree pass over names already taken.
 */
#include "platform/files/PlainFile.h"

#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dk::files;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // A file that cannot be read yields a marker rather than an empty array, so a comparison with
    // expected contents then fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A folder another user may write, and a victim's file outside it.
struct SharedFolder : ::testing::Test {
    // Names are planted only in shared; home holds the file whose contents and mode each test
    // checks afterwards.
    QTemporaryDir shared, home;
    QString victim;
    void SetUp() override
    {
        // SetUp writes "secret" and then sets mode 0600, the two facts expectVictimUntouched
        // compares.
        victim = home.filePath(QStringLiteral("private.txt"));
        writeBytes(victim, "secret");
        ::chmod(QFile::encodeName(victim).constData(), 0600);
    }
    void plantLink(const QString &name, const QString &target)
    {
        // symlink stores the target text as given and does not require the target to exist, which
        // is how the dangling case is made.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(shared.filePath(name)).constData()), 0);
    }
    void plantFifo(const QString &name)
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(shared.filePath(name)).constData(), 0666), 0);
    }
    void expectVictimUntouched()
    {
        EXPECT_EQ(bytesOf(victim), QByteArray("secret"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(victim).constData(), &st), 0);
        // Masking with 07777 keeps the setuid, setgid and sticky bits too, so a change to any
        // permission bit fails the check.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
};

} // namespace

TEST_F(SharedFolder, anythingPlantedUnderANameIsNeitherOpenedNorMadeThrough)
{
    plantLink(QStringLiteral("link"), victim);
    // new.txt does not exist in home; the check after the loop shows that nothing was created
    // through this link.
    plantLink(QStringLiteral("dangling"), home.filePath(QStringLiteral("new.txt")));
    plantFifo(QStringLiteral("fifo"));
    ASSERT_TRUE(QDir(shared.path()).mkdir(QStringLiteral("folder")));
    struct Case {
        const char *name;
        NameKind kind;
        const char *words;
    } cases[] = {
        {"link", NameKind::Link, "symbolic link"},
        {"dangling", NameKind::Link, "symbolic link"},
        {"fifo", NameKind::Fifo, "FIFO"},
        {"folder", NameKind::Folder, "folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = shared.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(kindOf(path), c.kind);
        EXPECT_TRUE(whyNotPlain(path).contains(QLatin1String(c.words)));
        // Each name is tried both without and with create, so creating never makes a file through
        // a link or replaces the planted entry.
        for (bool create : {false, true}) {
            FileOpen opened = openPlain(path, O_RDWR | O_APPEND, create);
            EXPECT_FALSE(opened.ok());
            EXPECT_TRUE(opened.why.contains(path)) << opened.why.toStdString();
            EXPECT_TRUE(opened.why.contains(QLatin1String(c.words))) << opened.why.toStdString();
        }
        // EEXIST is expected even for the dangling link, whose target is still free.
        FileOpen made = createNew(path, 0600);
        EXPECT_FALSE(made.ok());
        EXPECT_EQ(made.error, EEXIST);
    }
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("new.txt"))));
    expectVictimUntouched();
}

TEST_F(SharedFolder, aRegularFileIsOpenedAndAFreeNameMadeWithItsRights)
{
    const QString log = shared.filePath(QStringLiteral("log.txt"));
    FileOpen made = openPlain(log, O_WRONLY | O_APPEND, true, 0600);
    ASSERT_TRUE(made.ok()) << made.why.toStdString();
    ASSERT_EQ(::write(made.fd, "one\n", 4), 4);
    ::close(made.fd);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    // Only the group and other bits are checked, so the new file grants no one but its owner any
    // access; the owner bits are not compared.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    QFile again;
    FileOpen opened = openPlain(log, O_WRONLY | O_APPEND);
    // adopt gives the descriptor to the QFile; with append, "two" lands after the "one" written
    // earlier.
    ASSERT_TRUE(adopt(again, opened, QIODevice::WriteOnly | QIODevice::Append));
    again.write("two\n");
    again.close();
    EXPECT_EQ(bytesOf(log), QByteArray("one\ntwo\n"));

    // The first names are taken, by a link and a FIFO: the next free one is made.
    plantLink(QStringLiteral("t0.rpt"), victim);
    plantFifo(QStringLiteral("t1.rpt"));
    QString madePath;
    // The callback maps n to t<n>.rpt. t0 is a link and t1 a FIFO, so the first free name is t2,
    // reported through madePath.
    FileOpen next = createNextFree([&](int n) { return shared.filePath(QStringLiteral("t%1.rpt").arg(n)); }, 0600, &madePath);
    ASSERT_TRUE(next.ok());
    ::close(next.fd);
    EXPECT_EQ(madePath, shared.filePath(QStringLiteral("t2.rpt")));
    // t0.rpt points at the file in home, so this check shows that createNextFree did not write
    // through it.
    expectVictimUntouched();
}
