// Hours text and small helpers.
#include "TestServices.h"

#include "database/Utils4.h"

using namespace dk;

namespace {

TEST(FormatHours, RoundsTheTotalMinutesFirst)
{
    // Each case gives a value, the width of the hour digits, a unit and the expected text. Unit 0
    // reads hours, 1 minutes (90 gives 01:30) and 2 days (0.25 gives 06:00), while unit 7 gives
    // 00:00. Minutes are rounded before splitting: 0.995 hours is 59.7 minutes and gives 01:00.
    // Width pads the hours but never cuts them.
    const struct { double value; int width; int unit; const char *text; } cases[] = {
        {7.5, 3, 0, "007:30"},     {90, 2, 1, "01:30"},       {0.25, 2, 2, "06:00"},      {0.995, 2, 0, "01:00"},
        {59.5 / 60.0, 2, 0, "01:00"}, {59.4 / 60.0, 2, 0, "00:59"}, {-1.25, 2, 0, "-01:15"}, {1234.5, 3, 0, "1234:30"},
        {0, 3, 0, "000:00"},       {5, 2, 7, "00:00"},        {12.5, 4, 0, "0012:30"},    {10000, 4, 0, "10000:00"},
        {1.0 / 3.0, 0, 0, "0:20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatHours(c.value, c.width, c.unit), QString::fromLatin1(c.text)) << c.value << " " << c.width;
}

TEST(TrimNull, CutsAtTheFirstNul)
{
    // TrimNull drops everything from the first NUL, then trims spaces; Quote wraps its text in
    // double quotes.
    EXPECT_EQ(TrimNull(QStringLiteral("  abc ")), QStringLiteral("abc"));
    EXPECT_EQ(TrimNull(QString(QChar(0)) + QStringLiteral("abc")), QString());
    EXPECT_EQ(TrimNull(QStringLiteral(" ab ") + QChar(0) + QStringLiteral("junk")), QStringLiteral("ab"));
    EXPECT_EQ(Quote(QStringLiteral("x")), QStringLiteral("\"x\""));
}

TEST(Resources, MissingBundleIsSilent)
{
    // A missing folder makes loading fail quietly, and later resource lookups return empty data.
    EXPECT_FALSE(loadResourceBundle(QStringLiteral("/nonexistent/folder")));
    EXPECT_TRUE(GetResourceData(1001, QStringLiteral("CUSTOM")).isEmpty());
}

} // namespace
