// The number and hours-and-minutes rules every area reads and writes by:
// the leading number of a text, the hh:mm writer, the strict reader of
// typed times and the lenient reader of stored ones.
#include "TestServices.h"

#include "platform/db/Database.h"
#include "platform/db/Row.h"
#include "platform/db/Scan.h"
#include "platform/text/Cp1252.h"
#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <cmath>

using namespace dk;
using namespace dk::text;

namespace {

// NaN marks a case whose text has no leading number; NaN never compares equal to anything, so the
// loops test for it with std::isnan instead of ==.
constexpr double kNone = NAN; // the text does not begin with a number

// Each text is read twice, as a QString and as a byte view, and both readings must agree. Blanks,
// tabs and line ends before the number are skipped. An exponent may be written e, E or D ("2D2" is
// 200). An exponent with no digits leaves just the part before it ("1e+" is 1). A sign must touch
// its digits ("- 3" has no number). A value too large for a double ("1e999") counts as no number.
TEST(LeadingNumber, ReadsTheNumberATextBeginsWith)
{
    const struct { const char *text; double value; } cases[] = {
        {"12", 12},          {" 12abc", 12},      {"\t7", 7},          {"\n\r 7", 7},       {"-3.5", -3.5},
        {"+4", 4},           {"1e3", 1000},       {"1E-2", 0.01},      {"2D2", 200},        {"1e", 1},
        {"1e+", 1},          {"7 minutes", 7},    {"12.5x", 12.5},     {".5", 0.5},         {"5.", 5},
        {"0012", 12},        {"00", 0},           {"1.2.3", 1.2},      {"1 2", 1},          {"--1", kNone},
        {"", kNone},         {"   ", kNone},      {"abc", kNone},      {"-", kNone},        {".", kNone},
        {"$5", kNone},       {"- 3", kNone},      {"1e999", kNone},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The QString and byte overloads are checked against each other so the two readers cannot
        // drift apart.
        const std::optional<double> asText = leadingNumberOf(QString::fromLatin1(c.text));
        const std::optional<double> asBytes = leadingNumberOf(QByteArrayView(c.text));
        if (std::isnan(c.value)) {
            EXPECT_FALSE(asText.has_value());
            EXPECT_FALSE(asBytes.has_value());
            // leadingNumber turns "no number" into 0.0, so a text without a number counts as zero
            // wherever the plain value is used.
            EXPECT_EQ(leadingNumber(QString::fromLatin1(c.text)), 0.0);
        } else {
            // ASSERT stops this case before either optional is dereferenced when one of them is
            // empty.
            ASSERT_TRUE(asText && asBytes);
            EXPECT_DOUBLE_EQ(*asText, c.value);
            EXPECT_DOUBLE_EQ(*asBytes, c.value);
            EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text)), c.value);
        }
    }
    // Only the digits 0 to 9 make a number.
    EXPECT_FALSE(leadingNumberOf(QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92")).has_value()); // fullwidth "12"
}

// readsAsNumber accepts only a plain signed decimal. Surrounding spaces are allowed (" 7 " reads),
// but a tab is not ("\t7" does not read). An exponent does not read ("1e3" fails even though its
// leading number is 1000). numberOf returns the leading number exactly when the whole text reads,
// and nothing otherwise.
TEST(NumberOf, AWholeTextReadsAsANumberAndIsWorthItsLeadingNumber)
{
    // What reads as a number, and what the one rule reads from the same text.
    const struct { const char *text; bool reads; double leading; } cases[] = {
        {"12", true, 12},        {" 7 ", true, 7},         {"-3", true, -3},         {"+4", true, 4},
        {"12.50", true, 12.5},   {"  12.50  ", true, 12.5}, {".5", true, 0.5},       {"5.", true, 5},
        {"0012", true, 12},      {"-0", true, 0},          {"", false, kNone},        {"      ", false, kNone},
        {"12a", false, 12},      {" 12abc", false, 12},    {"1 2", false, 1},         {"1e3", false, 1000},
        {"1E-2", false, 0.01},   {"--1", false, kNone},    {"1.2.3", false, 1.2},     {"-", false, kNone},
        {".", false, kNone},     {"$5", false, kNone},     {"\t7", false, 7},         {"7\t", false, 7},
        {"- 3", false, kNone},   {"+-3", false, kNone},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(readsAsNumber(t), c.reads);
        const std::optional<double> leading = leadingNumberOf(t);
        // ASSERT on presence first, so the dereference below only runs when the table expects a
        // number.
        ASSERT_EQ(leading.has_value(), !std::isnan(c.leading));
        if (leading) {
            EXPECT_DOUBLE_EQ(*leading, c.leading);
        }
        const std::optional<double> value = numberOf(t);
        // numberOf must be empty exactly where readsAsNumber is false; its value then matches the
        // leading number from the same row.
        ASSERT_EQ(value.has_value(), c.reads);
        if (value) {
            EXPECT_DOUBLE_EQ(*value, c.leading);
        }
    }
    // A NUL in a field is no blank: the field does not read as a number.
    EXPECT_FALSE(readsAsNumber(QStringLiteral("12") + QChar(0)));
    // A NUL before the digits fails too, so the NUL is not skipped as a blank at either end.
    EXPECT_FALSE(readsAsNumber(QString(QChar(0)) + QStringLiteral("12")));
}

// This fixture supplies path(), which gives the test a file name for its own database.
class StoredNumbers : public test::ServicesTest {};

// A number kept as text in the database is read by the same rule, whether a
// row is read whole or scanned in place.
TEST_F(StoredNumbers, ATextInTheDatabaseIsWorthItsLeadingNumber)
{
    auto db = db::Database::create(path("n.db"));
    db->exec(QStringLiteral("CREATE TABLE T (ID INTEGER, V TEXT)"));
    // number is the leadingNumber reading. whole cuts toward zero ("-2.7 sheets" gives -2, not
    // -3). flag does not follow the number alone: "yes" is true although its number is 0, while
    // "abc", "0.0", "" and "$5" are false.
    const struct { const char *text; double number; qint64 whole; bool flag; } cases[] = {
        {"12", 12, 12, true},      {" 12abc", 12, 12, true},  {"abc", 0, 0, false},       {"", 0, 0, false},
        {"1e3", 1000, 1000, true}, {"-2.7 sheets", -2.7, -2, true}, {"0.0", 0, 0, false}, {"\t7", 7, 7, true},
        {"2D2", 200, 200, true},   {"yes", 0, 0, true},       {"1 2", 1, 1, true},        {"$5", 0, 0, false},
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        db->exec(QStringLiteral("INSERT INTO T (ID, V) VALUES (?, ?)"), {i, QString::fromLatin1(cases[i].text)});
    // An extra row with ID equal to the case count holds NULL. The loop's <= visits it last,
    // checking that NULL reads as 0 and false.
    db->exec(QStringLiteral("INSERT INTO T (ID, V) VALUES (?, NULL)"), {int(std::size(cases))});
    for (int i = 0; i <= int(std::size(cases)); ++i) {
        const bool null = i == int(std::size(cases));
        SCOPED_TRACE(null ? "Null" : cases[i].text);
        // Every ID was inserted above, so first() is dereferenced without a check.
        const db::Row r = *db->first(QStringLiteral("SELECT V FROM T WHERE ID = ?"), {i});
        EXPECT_DOUBLE_EQ(r.number(QStringLiteral("V")), null ? 0 : cases[i].number);
        EXPECT_EQ(r.integer(QStringLiteral("V")), null ? 0 : cases[i].whole);
        EXPECT_EQ(r.flag(QStringLiteral("V")), null ? false : cases[i].flag);
        // The scan reads the same row in place by column index instead of name; it checks only
        // number and integer.
        db->scan(QStringLiteral("SELECT V FROM T WHERE ID = ?"), {i}, [&](const db::ScanRow &s) {
            EXPECT_DOUBLE_EQ(s.number(0), null ? 0 : cases[i].number);
            EXPECT_EQ(s.integer(0), null ? 0 : cases[i].whole);
            return true;
        });
    }
}

// paddedDigits accepts only a run of digits 0 to 9, with blanks around it allowed. It pads the
// digits with zeros to the width, and drops surplus leading zeros ("000012" at 4 gives "0012").
// More significant digits than the width ("12345"), a sign, a point or a letter give nothing.
TEST(PaddedDigits, GivesACodeOfDigitsItsLeadingZerosOrNothing)
{
    const struct { const char *text; int width; const char *padded; } cases[] = {
        {"7", 4, "0007"},   {" 7 ", 2, "07"},   {"1234", 4, "1234"}, {"000012", 4, "0012"}, {"12345", 4, nullptr},
        {"12a", 4, nullptr}, {"1.5", 4, nullptr}, {"-3", 4, nullptr}, {"", 4, nullptr},       {"  ", 4, nullptr},
        {"+3", 4, nullptr}, {"0", 2, "00"},
    };
    for (const auto &c : cases) {
        const std::optional<QString> p = paddedDigits(QString::fromLatin1(c.text), c.width);
        if (c.padded) {
            EXPECT_EQ(p, QString::fromLatin1(c.padded)) << c.text;
        } else {
            EXPECT_FALSE(p.has_value()) << c.text;
        }
    }
}

// A record's key as every store holds it: a whole number typed short is
// filled out to the key's width; anything else stays as typed. Its forms are
// those a store may hold the same key in.
TEST(KeyForm, FillsOutAWholeNumberAndFindsItsShorterForms)
{
    // keyForm pads a whole number to the width, placing the zeros after a minus sign ("-5" at 2
    // gives "-05"). "+5", ".5", letters and width 0 stay as typed. keyForms lists the stored form
    // first, then each shorter form down to no leading zeros, then the typed text if it differs:
    // "007" at 2 gives "07", "7", "007".
    const struct { const char *typed; int width; const char *stored; QStringList forms; } cases[] = {
        {"7", 2, "07", {"07", "7"}},        {" 8 ", 2, "08", {"08", "8", " 8 "}}, {"42", 2, "42", {"42"}},
        {"007", 2, "07", {"07", "7", "007"}}, {"7", 3, "007", {"007", "07", "7"}},  {"0", 2, "00", {"00", "0"}},
        {"-5", 2, "-05", {"-05", "-5"}},    {"123", 2, "123", {"123"}},          {"AB", 2, "AB", {"AB"}},
        {".5", 2, ".5", {".5"}},            {"+5", 2, "+5", {"+5"}},             {"", 2, "", {""}},
        {"7", 0, "7", {"7"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(keyForm(QString::fromLatin1(c.typed), c.width), QString::fromLatin1(c.stored)) << c.typed << " at " << c.width;
        EXPECT_EQ(keyForms(QString::fromLatin1(c.typed), c.width), c.forms) << c.typed << " at " << c.width;
    }
}

TEST(HoursText, RoundsTheMinutesFirstAndWritesTheHoursToTheirWidth)
{
    const struct { double minutes; int width; const char *text; } cases[] = {
        {465, 3, "007:45"},      {465, 2, "07:45"},      {60, 4, "0001:00"},     {0, 3, "000:00"},
        {59.5, 2, "01:00"},      {59.49, 2, "00:59"},    {59.5 / 60 * 60, 2, "01:00"}, {0.995 * 60, 2, "01:00"},
        {600000, 2, "10000:00"}, {-75, 2, "-01:15"},     {-30, 2, "-00:30"},     {20, 0, "0:20"},
        {20, -1, "0:20"},        {NAN, 2, "00:00"},      {INFINITY, 3, "000:00"}, {1440 * 3 + 1, 2, "72:01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hoursText(roundedMinutes(c.minutes), c.width), QString::fromLatin1(c.text)) << c.minutes << " at " << c.width;
}

// Minutes wrap into one day: 1440 gives 00:00, 26*60 gives 02:00, and -60 gives 23:00. A QTime
// drops its seconds, and an invalid QTime gives an empty text.
TEST(ClockText, TakesATimeOfDayWithinOneDay)
{
    const struct { qint64 minutes; const char *text; } cases[] = {
        {0, "00:00"}, {465, "07:45"}, {1439, "23:59"}, {1440, "00:00"}, {26 * 60, "02:00"}, {-60, "23:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(clockText(c.minutes), QString::fromLatin1(c.text)) << c.minutes;
    EXPECT_EQ(clockText(QTime(7, 5, 59)), QStringLiteral("07:05"));
    EXPECT_EQ(clockText(QTime()), QString());
}

// The stop is returned in minutes from the start's midnight, with a day added when the stop is
// earlier. For 22:00 to 02:00: start 1320, stop 120, and 120 + 1440 = 1560. Equal times count as
// no span, so 13:00 to 13:00 stays 780.
TEST(StopAfterStart, AStopBeforeItsStartIsOnTheNextDay)
{
    const struct { const char *start, *stop; int minutes; } cases[] = {
        {"08:00", "16:30", 16 * 60 + 30}, {"22:00", "02:00", 26 * 60}, {"15:00", "00:00", 24 * 60},
        {"13:00", "13:00", 13 * 60},      {"00:00", "00:00", 0},        {"00:00", "23:59", 23 * 60 + 59},
        {"23:59", "00:00", 24 * 60},      {"12:01", "12:00", 36 * 60},  {"00:01", "00:00", 24 * 60},
    };
    for (const auto &c : cases) {
        // Every start and stop in the table is a valid typed time, so minutes is dereferenced
        // directly.
        const int start = *readTypedTime(QString::fromLatin1(c.start)).minutes;
        const int stop = *readTypedTime(QString::fromLatin1(c.stop)).minutes;
        EXPECT_EQ(stopAfterStart(start, stop), c.minutes) << c.start << " to " << c.stop;
        // A span is never negative and never a whole day or more.
        EXPECT_GE(stopAfterStart(start, stop) - start, 0);
        EXPECT_LT(stopAfterStart(start, stop) - start, 24 * 60);
    }
}

// The reader trims blanks, then requires one or two hour digits, a colon and exactly two minute
// digits. A text of that shape that is out of range gets a range message; "25:99" is reported for
// its hours first. Any other shape gets the hh:mm message. On success the problem is empty, bool
// is true, and time() returns the same minutes as a QTime.
TEST(TypedTime, AcceptsOnlyATimeOfDayAndSaysWhyNot)
{
    const struct { const char *typed; int minutes; const char *problem; } cases[] = {
        {"07:30", 450, ""},
        {" 23:59 ", 1439, ""},
        {"00:00", 0, ""},
        {"25:99", -1, "hours run 00 to 23"},
        {"24:00", -1, "hours run 00 to 23"},
        {"12:60", -1, "minutes run 00 to 59"},
        {"7:30", 450, ""},
        {"123:00", -1, "type it as hh:mm"},
        {"7:3", -1, "type it as hh:mm"},
        {"8x:00", -1, "type it as hh:mm"},
        {"__:__", -1, "type it as hh:mm"},
        {"08:5_", -1, "type it as hh:mm"},
        {"07:30:00", -1, "type it as hh:mm"},
        {"7:30 PM", -1, "type it as hh:mm"},
        {"ab:cd", -1, "type it as hh:mm"},
        {"", -1, "type it as hh:mm"},
        {"  ", -1, "type it as hh:mm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const TypedTime t = readTypedTime(QString::fromLatin1(c.typed));
        EXPECT_EQ(bool(t), c.minutes >= 0);
        EXPECT_EQ(t.minutes.value_or(-1), c.minutes);
        EXPECT_EQ(t.problem, QString::fromLatin1(c.problem));
        EXPECT_EQ(t.time(), c.minutes >= 0 ? QTime(c.minutes / 60, c.minutes % 60) : QTime());
    }
}

// The value for "no minutes" lies below every expected reading in kStored (the lowest is -30), so
// it cannot clash with a real result.
constexpr int kNoMinutes = -1000;

// The text is trimmed, then hours come from the leading number of its first two characters and
// minutes from its last two. "12:75" gives 12*60+75 = 795; "7" gives 7*60+7 = 427; "1:" gives 61;
// "-1:30" gives -60+30 = -30; "ab:30" gives 30. Nothing results only when neither part begins with
// a number. The table is shared by the two tests below.
const struct StoredCase { const char *text; int minutes; } kStored[] = {
    {"07:45", 465}, {"01:30", 90},  {"00:00", 0},   {"10:05", 605}, {"7:45", 465},  {" 7:45", 465},
    {"07:45 ", 465}, {"1:", 61},    {"12:75", 795}, {"25:00", 1500}, {"7", 427},     {"ab:30", 30},
    {"07:xx", 420}, {"-1:30", -30}, {"", kNoMinutes}, {"   ", kNoMinutes}, {"xx:yy", kNoMinutes}, {"ab:cd", kNoMinutes},
};

TEST(StoredMinutes, ReadsTheLeadingNumbersOfTheFirstAndLastTwoCharacters)
{
    for (const auto &c : kStored) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(storedMinutes(QString::fromLatin1(c.text)).value_or(kNoMinutes), c.minutes);
        // The same reading of the bytes a large read looks at in place.
        EXPECT_EQ(storedMinutes(QByteArrayView(c.text)).value_or(kNoMinutes), c.minutes);
    }
}

class StoredMinutesSql : public test::ServicesTest {};

// The SQL expression is run over a bound parameter and must give the C++ reading. A "no minutes"
// case compares as 0, because toInt of a null QVariant is 0 as well.
TEST_F(StoredMinutesSql, SumsInTheDatabaseAsTheCodeReads)
{
    auto db = db::Database::create(path("m.db"));
    for (const auto &c : kStored) {
        const QVariant v = db->scalar(QStringLiteral("SELECT %1 FROM (SELECT ? AS E) T").arg(storedMinutesSql(QStringLiteral("T.E"))),
                                      {QString::fromLatin1(c.text)});
        EXPECT_EQ(v.toInt(), c.minutes == kNoMinutes ? 0 : c.minutes) << c.text;
    }
}

// The value is turned into minutes by its unit (hours times 60, days times 1440) and rounded
// before the split. For example, 0.995 hours is 59.7 minutes, which becomes 60 and gives "01:00";
// 0.25 days is 360 minutes and gives "06:00". An unknown unit gives zero.
TEST(DurationText, RoundsTheTotalMinutesFirst)
{
    constexpr auto H = DurationUnit::Hours, M = DurationUnit::Minutes, D = DurationUnit::Days;
    const struct { double value; int width; DurationUnit unit; const char *text; } cases[] = {
        {7.5, 3, H, "007:30"},        {90, 2, M, "01:30"},          {0.25, 2, D, "06:00"},     {0.995, 2, H, "01:00"},
        {59.5 / 60.0, 2, H, "01:00"}, {59.4 / 60.0, 2, H, "00:59"}, {-1.25, 2, H, "-01:15"},   {1234.5, 3, H, "1234:30"},
        {0, 3, H, "000:00"},          {5, 2, DurationUnit(7), "00:00"}, {12.5, 4, H, "0012:30"}, {10000, 4, H, "10000:00"},
        {1.0 / 3.0, 0, H, "0:20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(durationText(c.value, c.width, c.unit), QString::fromLatin1(c.text)) << c.value << " " << c.width;
}

// The text is cut at its first NUL and only then trimmed: " ab " NUL "junk" gives "ab", and a
// leading NUL leaves nothing.
TEST(TrimmedToNul, CutsAtTheFirstNul)
{
    EXPECT_EQ(trimmedToNul(QStringLiteral("  abc ")), QStringLiteral("abc"));
    EXPECT_EQ(trimmedToNul(QString(QChar(0)) + QStringLiteral("abc")), QString());
    EXPECT_EQ(trimmedToNul(QStringLiteral(" ab ") + QChar(0) + QStringLiteral("junk")), QStringLiteral("ab"));
}

} // namespace
