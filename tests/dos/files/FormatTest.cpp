// Field encodings: binary numbers, numbers as text and the refusal of values
// that do not fit their field.
#include "DosTestSupport.h"

#include "dos/files/DosError.h"
#include "dos/files/DosFormat.h"
#include "dos/files/RecordBuilder.h"
#include "platform/text/Numbers.h"

#include <random>

using namespace dk::dos;
using dk::test::mbf;

// Each case checks both directions, and floats are compared exactly.
TEST(DosFormat, MbfSinglesOfKnownValues)
{
    struct Case {
        float value;
        const char *bytes;
    } cases[] = {
        {0.0f, "\x00\x00\x00\x00"},  {1.0f, "\x00\x00\x00\x81"},  {0.5f, "\x00\x00\x00\x80"},
        {-1.0f, "\x00\x00\x80\x81"}, {12.5f, "\x00\x00\x48\x84"}, {100.0f, "\x00\x00\x48\x87"},
        {0.1f, "\xCD\xCC\x4C\x7D"},  {-2.75f, "\x00\x00\xB0\x82"},
    };
    for (const Case &c : cases) {
        // The length is given explicitly because the bytes hold zeros, which would end a plain
        // C-string constructor early.
        const QByteArray expected(c.bytes, 4);
        EXPECT_EQ(mbfSingle(c.value), expected) << c.value;
        EXPECT_EQ(fromMbfSingle(expected.constData()), c.value) << c.value;
    }
}

TEST(DosFormat, MbfSinglesAgreeWithTheFormatOverTheRange)
{
    // The fixed seed makes a failure repeat on every run. The values are mantissas in (-1, 1)
    // scaled by 2^-120 up to 2^120.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> exp(-120, 120);
    for (int i = 0; i < 5000; ++i) {
        const float v = float(std::ldexp(mant(rng), exp(rng)));
        if (std::fpclassify(v) != FP_NORMAL)
            continue; // below the normal singles the two formats part ways
        // The test's own mbf builder serves as a second, independent encoder, and the round trip
        // must give back the exact single.
        ASSERT_EQ(mbfSingle(v), mbf(v)) << v;
        ASSERT_EQ(fromMbfSingle(mbfSingle(v).constData()), v) << v;
    }
    // Values beyond the largest value the format can hold, and infinity, throw DosError rather
    // than wrapping.
    EXPECT_THROW(mbfSingle(3e38f), DosError);
    EXPECT_THROW(mbfSingle(std::numeric_limits<float>::infinity()), DosError);
    // Four blanks read as a tiny number, not as a failure.
    EXPECT_LT(std::fabs(fromMbfSingle("    ")), 1e-28f);
}

TEST(DosFormat, TwoByteIntegers)
{
    // Low byte first in two's complement: 300 is 0x012C and comes out as 2C 01. 40000 lies beyond
    // a signed 16-bit value and throws.
    EXPECT_EQ(int16Bytes(2), QByteArray("\x02\x00", 2));
    EXPECT_EQ(int16Bytes(-2), QByteArray("\xFE\xFF", 2));
    EXPECT_EQ(int16Bytes(300), QByteArray("\x2C\x01", 2));
    EXPECT_EQ(fromInt16Bytes("\xFE\xFF"), -2);
    EXPECT_THROW(int16Bytes(40000), DosError);
}

TEST(DosFormat, NumbersAsText)
{
    EXPECT_EQ(numberText(1250), "1250");
    EXPECT_EQ(numberText(12.5), "12.5");
    EXPECT_EQ(numberText(0.25), "0.25");
    // The single widened to double is expected to print as its short form, while a true double
    // keeps all its decimals.
    EXPECT_EQ(numberText(double(12.3f)), "12.3"); // a single read back from the database
    EXPECT_EQ(numberText(12.345678901), "12.345678901");
    EXPECT_EQ(numberText(-3), "-3");
    EXPECT_EQ(numberText(1e10), "10000000000");
    EXPECT_EQ(numberText(0), "0");

    // Surrounding blanks are trimmed before the left zero padding, and text already as wide as the
    // width or wider is left as it is, including empty text.
    EXPECT_EQ(zeroPadded("7", 2), "07");
    EXPECT_EQ(zeroPadded(" 7 ", 2), "07");
    EXPECT_EQ(zeroPadded("1234", 8), "00001234");
    EXPECT_EQ(zeroPadded("123", 2), "123");
    EXPECT_EQ(zeroPadded("AB", 2), "AB");
    EXPECT_EQ(zeroPadded("", 2), "");

    // Surrounding blanks are allowed, but all blanks, a trailing letter or an embedded NUL do not
    // read as a number. leadingNumber gives 0 when there is no leading digit.
    EXPECT_TRUE(dk::text::readsAsNumber(u" 12.50 "));
    EXPECT_TRUE(dk::text::readsAsNumber(u"-3"));
    EXPECT_FALSE(dk::text::readsAsNumber(u"      "));
    EXPECT_FALSE(dk::text::readsAsNumber(u"12a"));
    EXPECT_FALSE(dk::text::readsAsNumber(QStringLiteral("12") + QChar(0)));
    EXPECT_EQ(dk::text::leadingNumber(u"  120   "), 120);
    EXPECT_EQ(dk::text::leadingNumber(u"garbage"), 0);
}

TEST(DosFormat, DatesAndTimes)
{
    // An invalid date or time gives empty text. The day file suffix is month and day, a dot, then
    // the two-digit year.
    EXPECT_EQ(dateText(QDate(2007, 3, 15)), "03/15/07");
    EXPECT_EQ(dateText(QDate()), "");
    EXPECT_EQ(ymdText(QDate(2007, 3, 15)), "070315");
    EXPECT_EQ(dayFileSuffix(QDate(2007, 3, 15)), "0315.07");
    EXPECT_EQ(timeText(QTime(7, 5)), "07:05");
    EXPECT_EQ(timeText(QTime()), "");
    // A labour line's times are typed times: hh:mm, within the day.
    EXPECT_EQ(typedTimeField("07:05", "start time"), "07:05");
    // A one-digit hour is padded. A 12-hour suffix, an hour past 23, non-time text and empty text
    // all throw.
    EXPECT_EQ(typedTimeField("7:05", "start time"), "07:05");
    for (const char *t : {"7:05 PM", "25:00", "x", ""})
        EXPECT_THROW(typedTimeField(QString::fromLatin1(t), "start time"), DosError) << t;
}

TEST(RecordBuilder, RefusesWhatWouldBeCut)
{
    struct Case {
        const char *label;
        std::function<void(RecordBuilder &)> put;
        bool refused;
        QByteArray expected; // the 10-byte record when accepted
    } cases[] = {
        {"text that fits", [](RecordBuilder &b) { b.text(0, 5, "abcde", "name"); }, false, "abcde     "},
        {"text one too long", [](RecordBuilder &b) { b.text(0, 5, "abcdef", "name"); }, true, {}},
        {"number keeping its value", [](RecordBuilder &b) { b.number(0, 3, "40.00", "markup"); }, false, "40.       "},
        {"number losing a digit", [](RecordBuilder &b) { b.number(0, 5, "10.125", "hours"); }, true, {}},
        {"text not a number, too long", [](RecordBuilder &b) { b.number(0, 3, "abcd", "markup"); }, true, {}},
        {"cut label", [](RecordBuilder &b) { b.cut(2, 4, "abcdefg", "label"); }, false, "  abcd    "},
        {"character outside the code page", [](RecordBuilder &b) { b.text(0, 5, QString::fromUtf8("\xe4\xb8\xad"), "name"); }, true, {}},
        {"Windows-1252 character", [](RecordBuilder &b) { b.text(0, 2, QString::fromUtf8("\xc3\xa9\xe2\x82\xac"), "name"); }, false,
         "\xe9\x80        "},
    };
    for (const Case &c : cases) {
        // A fresh 10-byte builder per case. Accepted cases compare the whole record, blanks
        // included.
        RecordBuilder b(10, "Test.dat");
        // Losing a character or a digit throws DosRefusal, while cut shortens silently. "40.00"
        // fits in 3 as "40." because its value is kept, but "10.125" in 5 would lose a digit.
        if (c.refused) {
            EXPECT_THROW(c.put(b), DosRefusal) << c.label;
        } else {
            c.put(b);
            EXPECT_EQ(b.record(), c.expected) << c.label;
        }
    }
    // FAIL() is reached only when no refusal was thrown. The message names the label, the value,
    // the width and the file.
    try {
        RecordBuilder(10, "Dept.dat").text(0, 5, "Binderyyy", "department name");
        FAIL();
    } catch (const DosRefusal &r) {
        EXPECT_EQ(r.message(), "The department name \"Binderyyy\" is longer than the 5 characters that the DOS file Dept.dat "
                               "holds for it. Shorten it, so that the DOS version keeps the same data.");
    }
}
