/*
 * Tests the text helpers behind labour entries: times of day and the elapsed time between them,
 * why a typed time is refused, dates, code padding and stock figures. Each check drives one helper
 * with a table of typed input against its expected text or value.
 */
#include "platform/text/HoursMinutes.h"
#include "shop/labour/LabourTimes.h"
#include "shop/EntryText.h"

#include <gtest/gtest.h>

namespace dk::labour {

TEST(LabourTimesTest, TypedTimesAndTheElapsedTimeBetweenThem)
{
    // An end before the start runs past midnight: 17:00 to 08:00 gives 15:00, and 23:59 to 00:00
    // gives 00:01. A start that is no time of day gives empty text.
    struct Case { const char *start, *end, *elapsed; } cases[] = {
        {"08:00", "09:30", "01:30"}, {"08:00", "08:00", "00:00"}, {"17:00", "08:00", "15:00"},
        {"22:00", "02:00", "04:00"}, {"23:59", "00:00", "00:01"}, {"24:00", "02:00", ""},
        {"99:99", "10:00", ""},      {"08:5_", "09:00", ""},      {"__:__", "09:00", ""},
        {"08:60", "09:00", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(elapsedOf(QString::fromLatin1(c.start), QString::fromLatin1(c.end)), QString::fromLatin1(c.elapsed))
            << c.start << " to " << c.end;
    // "01:30" is stored as 90 minutes; empty text has no value.
    EXPECT_EQ(text::storedMinutes(QStringLiteral("01:30")), 90);
    EXPECT_FALSE(text::storedMinutes(QStringLiteral("")).has_value());
}

TEST(LabourTimesTest, ATypedTimeThatIsNoTimeOfDaySaysWhy)
{
    struct Case { const char *typed, *why; } cases[] = {
        {"08:00", ""}, {"00:00", ""}, {"23:59", ""},
        {"25:99", "hours run 00 to 23"}, {"24:00", "hours run 00 to 23"},
        {"12:60", "minutes run 00 to 59"}, {"08:5_", "type it as hh:mm"},
        {"__:__", "type it as hh:mm"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(clockTimeReason(QString::fromLatin1(c.typed)), QString::fromLatin1(c.why)) << c.typed;
        // clockTime gives a value exactly when the reason is empty.
        EXPECT_EQ(clockTime(QString::fromLatin1(c.typed)).has_value(), *c.why == 0) << c.typed;
    }
    // The message names which time failed and quotes the reason.
    EXPECT_EQ(clockTimesProblem(QStringLiteral("08:00"), QStringLiteral("12:60")),
              QStringLiteral("The end time \"12:60\" is not a time of day: minutes run 00 to 59."));
}

TEST(LabourTimesTest, DatesCodesAndStockFigures)
{
    // Dates are read month first: "13/01" fails as month 13, and "02/30" fails as a day February
    // lacks.
    EXPECT_EQ(entryDate(QStringLiteral("03/22/1998")), QDate(1998, 3, 22));
    EXPECT_FALSE(entryDate(QStringLiteral("02/30/2024")).isValid());
    EXPECT_FALSE(entryDate(QStringLiteral("13/01/2024")).isValid());
    EXPECT_FALSE(entryDate(QStringLiteral("yesterday")).isValid());
    EXPECT_EQ(shop::paddedCode(QStringLiteral("1001"), 8), QStringLiteral("00001001"));
    EXPECT_EQ(shop::paddedCode(QStringLiteral("12"), 4), QStringLiteral("0012"));
    // A code that is not all digits is left unpadded.
    EXPECT_EQ(shop::paddedCode(QStringLiteral("abc"), 4), QStringLiteral("abc"));
    // The float result of 10 - 0.24 prints as 9.76, and a whole figure prints with no decimals.
    EXPECT_EQ(figureText(10.0f - 0.24f), QStringLiteral("9.76"));
    EXPECT_EQ(figureText(-2.0f), QStringLiteral("-2"));
    // Only the leading number is read, and empty text counts as 0.
    EXPECT_EQ(figureValue(QStringLiteral("2.5 ctn")), 2.5f);
    EXPECT_EQ(figureValue(QString()), 0.0f);
}

} // namespace dk::labour
