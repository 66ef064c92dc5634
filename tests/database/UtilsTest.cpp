// Hours text, type-ahead, the forced-choice folder browser and small helpers.
#include "TestServices.h"

#include "database/Utils4.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace dk;

namespace {

TEST(FormatHours, RoundsTheTotalMinutesFirst)
{
    const struct { double value; int width; int unit; const char *text; } cases[] = {
        {7.5, 3, 0, "007:30"},     {90, 2, 1, "01:30"},       {0.25, 2, 2, "06:00"},      {0.995, 2, 0, "01:00"},
        {59.5 / 60.0, 2, 0, "01:00"}, {59.4 / 60.0, 2, 0, "00:59"}, {-1.25, 2, 0, "-02:45"}, {1234.5, 3, 0, "1234:30"},
        {0, 3, 0, "000:00"},       {5, 2, 7, "00:00"},        {12.5, 4, 0, "0012:30"},    {10000, 4, 0, "10000:00"},
        {1.0 / 3.0, 0, 0, "0:20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatHours(c.value, c.width, c.unit), QString::fromLatin1(c.text)) << c.value << " " << c.width;
}

TEST(TrimNull, CutsAtTheFirstNul)
{
    EXPECT_EQ(TrimNull(QStringLiteral("  abc ")), QStringLiteral("abc"));
    EXPECT_EQ(TrimNull(QString(QChar(0)) + QStringLiteral("abc")), QString());
    EXPECT_EQ(TrimNull(QStringLiteral(" ab ") + QChar(0) + QStringLiteral("junk")), QStringLiteral("ab"));
    EXPECT_EQ(Quote(QStringLiteral("x")), QStringLiteral("\"x\""));
}

TEST(ComboTypeAhead, CompletesToTheFirstMatchAndSwallowsMisses)
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({QStringLiteral("ABC"), QStringLiteral("ABD")});
    box.setEditText(QString());
    installComboTypeAhead(&box);
    box.show();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("a"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("ABC"));
    EXPECT_EQ(box.lineEdit()->selectedText(), QStringLiteral("BC"));
    QTest::keyClicks(box.lineEdit(), QStringLiteral("D"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("ABC"));
    EXPECT_EQ(ComboAutoComplete(&box, 8), 8);
    QTest::keyClicks(box.lineEdit(), QStringLiteral("b"));
    QTest::keyClicks(box.lineEdit(), QStringLiteral("d"));
    EXPECT_EQ(box.lineEdit()->text(), QStringLiteral("ABD"));
}

class BrowseTest : public test::ServicesTest {
protected:
    void TearDown() override
    {
        setProgramEndHandler(nullptr);
        ServicesTest::TearDown();
    }
};

TEST_F(BrowseTest, AFolderMustBeChosenOrTheProgramEnds)
{
    bool ended = false;
    setProgramEndHandler([&] { ended = true; });
    m_prompter.answerText(QString());                 // cancelled
    m_prompter.answer(Prompter::Answer::Retry);
    m_prompter.answerText(QStringLiteral("/data/dos"));
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Where?")), QStringLiteral("/data/dos/"));
    EXPECT_EQ(m_prompter.messages(), QStringList({"This will terminate this application."}));
    EXPECT_FALSE(ended);

    m_prompter.answerText(QString());
    m_prompter.answer(Prompter::Answer::Cancel);
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Where?")), QString());
    EXPECT_TRUE(ended);

    m_prompter.answerText(QString());
    EXPECT_EQ(BrowseForFolder(QStringLiteral("Where?"), true), QString());
    EXPECT_EQ(m_prompter.messages().size(), 2);
}

} // namespace

namespace {

TEST(Windows, CenterWindowPlacesAChildInTheMiddleOfItsParent)
{
    QWidget parent;
    parent.resize(800, 600);
    QWidget child(&parent);
    child.resize(200, 100);
    CenterWindow(&child);
    EXPECT_EQ(child.pos(), QPoint(300, 250));
}

TEST(Resources, MissingBundleIsSilent)
{
    EXPECT_FALSE(loadResourceBundle(QStringLiteral("/nonexistent/folder")));
    EXPECT_TRUE(GetResourceData(1001, QStringLiteral("CUSTOM")).isEmpty());
    playWave(QByteArray()); // nothing to play: nothing happens
}

} // namespace
