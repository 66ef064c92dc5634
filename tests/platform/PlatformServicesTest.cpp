// Settings, the prompter script and the Windows-1252 text of DOS files.
#include "TestServices.h"
#include "Unwritable.h"
#include "platform/text/Cp1252.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace dk;

namespace {

class ServicesFixture : public test::ServicesTest {};

mode_t permissionBits(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 07777;
    return st.st_mode & 07777;
}

TEST_F(ServicesFixture, MissingSettingIsWrittenBackWithItsDefault)
{
    EXPECT_FALSE(settings().contains(QStringLiteral("Dravick/Screen/Width")));
    EXPECT_EQ(settings().get(QStringLiteral("Dravick/Screen/Width"), QStringLiteral("9600")), QStringLiteral("9600"));
    EXPECT_TRUE(settings().contains(QStringLiteral("Dravick/Screen/Width")));
    settings().put(QStringLiteral("Dravick/Screen/Width"), QStringLiteral("1200"));
    Settings again(path("settings.ini"));
    EXPECT_EQ(again.get(QStringLiteral("Dravick/Screen/Width"), QStringLiteral("9600")), QStringLiteral("1200"));
    EXPECT_TRUE(Settings::readFlag(QStringLiteral("-1")));
    EXPECT_FALSE(Settings::readFlag(QStringLiteral("0")));
}

TEST_F(ServicesFixture, EveryWriteLeavesTheFileReadableByItsOwnerOnly)
{
    // The file can hold the mail password. The usual umask would give a new
    // file 0644; a file left 0644 by another program is tightened when written.
    const mode_t oldMask = ::umask(022);
    const struct {
        const char *what;
        bool existsAs0644;
        void (*write)(Settings &);
    } cases[] = {
        {"put, new file", false, [](Settings &s) { s.put(QStringLiteral("Dravick/EMail/Password"), QStringLiteral("pw")); }},
        {"put, 0644 file", true, [](Settings &s) { s.put(QStringLiteral("Dravick/EMail/Password"), QStringLiteral("pw")); }},
        {"default written back, new file", false, [](Settings &s) { s.get(QStringLiteral("Company"), QStringLiteral("X")); }},
        {"default written back, 0644 file", true, [](Settings &s) { s.get(QStringLiteral("Company"), QStringLiteral("X")); }},
        {"remove, 0644 file", true, [](Settings &s) { s.remove(QStringLiteral("Dravick/Mode")); }},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString file = path(QStringLiteral("conf%1/Tamberlund.ini").arg(++n));
        if (c.existsAs0644) {
            Settings first(file);
            first.put(QStringLiteral("Dravick/Mode"), QStringLiteral("0"));
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                        | QFileDevice::ReadOther));
            ASSERT_EQ(permissionBits(file), mode_t(0644));
        }
        {
            Settings s(file);
            c.write(s);
            EXPECT_TRUE(s.ok()) << c.what;
            EXPECT_EQ(permissionBits(file), mode_t(0600)) << c.what;
        }
        EXPECT_EQ(permissionBits(file), mode_t(0600)) << c.what << ", after the last write";
    }
    // Only reading leaves a missing file missing.
    {
        Settings reader(path(QStringLiteral("unread/Tamberlund.ini")));
        EXPECT_TRUE(reader.peek(QStringLiteral("Company")).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("unread/Tamberlund.ini"))));
    ::umask(oldMask);
}

// A write the file does not take (the process may write no byte of a file;
// the folder may not be written in) is refused as a whole: the values read
// are those the file holds, the words name the file and the cause, and a
// later write, once the file takes it, brings back nothing of the refused
// one.
TEST_F(ServicesFixture, AWriteTheFileDoesNotTakeLeavesEveryValueAsItWasAndSaysWhy)
{
    const struct {
        const char *what;
        QString words; // of the cause, after "The settings file FILE cannot be written: " (%1 the file, %2 its folder)
        std::function<std::shared_ptr<void>(const QString &folder)> hold;
    } cases[] = {
        {"a file-size limit", QStringLiteral("A file-size limit of this process stopped a write to %1"),
         [](const QString &) -> std::shared_ptr<void> {
             struct rlimit was {};
             ::getrlimit(RLIMIT_FSIZE, &was);
             const auto sigxfsz = std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit none = was;
             none.rlim_cur = 0;
             if (::setrlimit(RLIMIT_FSIZE, &none) != 0)
                 return nullptr;
             return std::shared_ptr<void>(new int(0), [was, sigxfsz](void *held) {
                 ::setrlimit(RLIMIT_FSIZE, &was);
                 std::signal(SIGXFSZ, sigxfsz);
                 delete static_cast<int *>(held);
             });
         }},
        {"a folder that may not be written in", QStringLiteral("this user may not write in the folder %2"),
         [](const QString &folder) -> std::shared_ptr<void> {
             auto held = std::make_shared<test::Unwritable>(folder);
             return held->held() ? held : nullptr;
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = path(QStringLiteral("refused%1").arg(++n));
        const QString file = folder + QStringLiteral("/Tamberlund.ini");
        Settings s(file);
        ASSERT_TRUE(s.putAll({{QStringLiteral("Dravick/Mode"), QStringLiteral("0")}, {QStringLiteral("Company"), QStringLiteral("Ink")}}));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        {
            const std::shared_ptr<void> held = c.hold(folder);
            if (!held) {
                ADD_FAILURE() << "the condition could not be made";
                continue;
            }
            EXPECT_FALSE(s.putAll({{QStringLiteral("Dravick/Mode"), QStringLiteral("1")}, {QStringLiteral("OldMainDir"), QStringLiteral("/dos/")}}));
            EXPECT_FALSE(s.ok());
            EXPECT_TRUE(s.writeProblem().startsWith(QStringLiteral("The settings file %1 cannot be written: ").arg(file) +
                                                    QString(c.words).replace(QLatin1String("%1"), file).replace(QLatin1String("%2"), folder)))
                << s.writeProblem().toStdString();
            EXPECT_EQ(s.peek(QStringLiteral("Dravick/Mode")), QStringLiteral("0"));
            EXPECT_FALSE(s.contains(QStringLiteral("OldMainDir")));
            EXPECT_FALSE(s.remove(QStringLiteral("Company")));
            EXPECT_EQ(s.peek(QStringLiteral("Company")), QStringLiteral("Ink"));
        }
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        f.close();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tamberlund.ini")});
        // The file takes the next write, and only what it asks.
        EXPECT_TRUE(s.put(QStringLiteral("Company"), QStringLiteral("Ink & Co"))) << s.writeProblem().toStdString();
        EXPECT_TRUE(s.ok());
        EXPECT_TRUE(s.writeProblem().isEmpty());
        Settings again(file);
        EXPECT_EQ(again.peek(QStringLiteral("Company")), QStringLiteral("Ink & Co"));
        EXPECT_EQ(again.peek(QStringLiteral("Dravick/Mode")), QStringLiteral("0"));
        EXPECT_FALSE(again.contains(QStringLiteral("OldMainDir")));
    }
}

TEST_F(ServicesFixture, ScriptedPrompterAnswersInOrderAndRecords)
{
    m_prompter.answer(Prompter::Answer::Yes);
    m_prompter.answerText(QStringLiteral("/data"));
    const HelpPlace place = HelpPlace::at(QStringLiteral("somewhere"));
    EXPECT_EQ(prompter().message("Go on?", "T", place, Prompter::Icon::Question, Prompter::Buttons::YesNo), Prompter::Answer::Yes);
    EXPECT_EQ(prompter().browseForFolder("Where?", HelpPlace::topic(10)), QStringLiteral("/data"));
    EXPECT_EQ(prompter().message("Again?", "T", HelpPlace(), Prompter::Icon::Question, Prompter::Buttons::YesNo), Prompter::Answer::No);
    EXPECT_EQ(m_prompter.unscripted(), 1);
    EXPECT_EQ(m_prompter.messages(), QStringList({"Go on?", "Again?"}));
    // What each named of the help, and what named none.
    EXPECT_EQ(m_prompter.asked()[0].help, place);
    EXPECT_EQ(m_prompter.asked()[1].help.name(), QStringLiteral("topic-10"));
    EXPECT_EQ(m_prompter.withoutHelp(), QStringList{QStringLiteral("message \"T\": Again?")});
    m_prompter.clear();
}

TEST(Cp1252, RoundTripsTheHighRangeAndReplacesTheRest)
{
    const QString s = QStringLiteral("Caf\u00e9 \u20ac5 \u2013 \u201cok\u201d");
    const QByteArray b = text::toCp1252(s);
    EXPECT_EQ(b, QByteArray("Caf\xe9 \x80" "5 \x96 \x93ok\x94"));
    EXPECT_EQ(text::fromCp1252(b), s);
    EXPECT_EQ(text::toCp1252(QStringLiteral("\u4e2d")), QByteArray("?"));
    EXPECT_FALSE(text::fitsCp1252(QStringLiteral("\u4e2d")));
}

} // namespace

// The hour that daylight saving's end repeats: "now" is the very instant,
// never the same clock reading an hour off, and whole seconds.
TEST(ClockTest, NowKeepsItsInstantInTheRepeatedHour)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    ::tzset();
    // 1:30:00.250 a.m. on 5 November 2023, the first time (Eastern Daylight
    // Time) and the second (Eastern Standard Time).
    const struct {
        const char *what;
        qint64 secs;
        int offset;
    } cases[] = {{"the first time", 1699162200, -4 * 3600}, {"the second time", 1699165800, -5 * 3600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(c.secs * 1000 + 250);
        ASSERT_EQ(t.time(), QTime(1, 30, 0, 250));
        const QDateTime whole = wholeSeconds(t);
        EXPECT_EQ(whole.time(), QTime(1, 30));
        EXPECT_EQ(whole.date(), t.date());
        EXPECT_EQ(whole.toSecsSinceEpoch(), c.secs);
        EXPECT_EQ(whole.offsetFromUtc(), c.offset);
    }
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    ::tzset();
}
