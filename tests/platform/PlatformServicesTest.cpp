// Settings, the prompter script and the Windows-1252 text of DOS files.
#include "TestServices.h"
#include "platform/text/Cp1252.h"

using namespace dk;

namespace {

class ServicesFixture : public test::ServicesTest {};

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

TEST_F(ServicesFixture, ScriptedPrompterAnswersInOrderAndRecords)
{
    m_prompter.answer(Prompter::Answer::Yes);
    m_prompter.answerText(QStringLiteral("/data"));
    EXPECT_EQ(prompter().message("Go on?", "T", Prompter::Icon::Question, Prompter::Buttons::YesNo), Prompter::Answer::Yes);
    EXPECT_EQ(prompter().browseForFolder("Where?"), QStringLiteral("/data"));
    EXPECT_EQ(prompter().message("Again?", "T", Prompter::Icon::Question, Prompter::Buttons::YesNo), Prompter::Answer::No);
    EXPECT_EQ(m_prompter.unscripted(), 1);
    EXPECT_EQ(m_prompter.messages(), QStringList({"Go on?", "Again?"}));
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
