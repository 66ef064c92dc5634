// The one form of a record's key: what a text typed or stored becomes, what
// is refused and in which words, and how a key field of a DOS record reads.
#include "database/RecordKeys.h"

#include <gtest/gtest.h>

using namespace dk;

namespace {

TEST(RecordKeys, DigitsAreFilledOutAndAnythingElseIsNoKey)
{
    const struct { QString text; int width; const char *key; } cases[] = {
        {"5", 2, "05"},     {"05", 2, "05"},   {" 5", 2, "05"},   {"5 ", 2, "05"},    {"42", 2, "42"},
        {"7", 3, "007"},    {"007", 3, "007"}, {"1013", 8, "00001013"}, {"0", 2, "00"}, {"005", 2, "05"},
        // No key: never read as the number it may stand for.
        {"+5", 2, nullptr}, {"-5", 2, nullptr}, {"5.", 2, nullptr}, {".5", 2, nullptr}, {"5.0", 2, nullptr},
        {"1e1", 2, nullptr}, {"5a", 2, nullptr}, {"123", 2, nullptr}, {"", 2, nullptr}, {"  ", 2, nullptr},
        {"5 5", 2, nullptr}, {QString(QChar(0x0665)), 2, nullptr}, {QString(QChar(0xff15)), 2, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(("\"" + c.text + "\"").toStdString());
        const std::optional<QString> key = keyOf(c.text, c.width);
        EXPECT_EQ(key.has_value(), c.key != nullptr);
        if (c.key && key)
            EXPECT_EQ(*key, QString::fromLatin1(c.key));
    }
}

TEST(RecordKeys, TheRefusalSaysWhatAKeyTakes)
{
    EXPECT_EQ(keyFormText(QStringLiteral("Empl ID"), 2), "Empl ID takes digits only, up to 2 (5 is saved as 05).");
    EXPECT_EQ(keyFormText(QStringLiteral("Op Code"), 3), "Op Code takes digits only, up to 3 (5 is saved as 005).");
    EXPECT_EQ(keyFormText(recordKey::Employee, QStringLiteral("+5"), QStringLiteral("Employee.dat")),
              "The employee id \"+5\" takes digits only, up to 2 (5 is saved as 05), so the DOS file Employee.dat cannot keep it.");
    EXPECT_EQ(keyFieldText(recordKey::Job, QStringLiteral("    1001")), "the job number \"    1001\" is not 8 digits, the form the file keeps it in");
}

// A key field is the key at its width; a file that keeps keys typed short
// holds one left-justified too. A number in any other form is told apart
// from a text of no number, which a load passes over or keeps as text.
TEST(RecordKeys, AKeyFieldReadsAsItsKeyOnlyInTheFormsItsFileKeeps)
{
    using K = KeyField::Kind;
    const struct { QString field; int width; bool shortForm; K kind; const char *key; } cases[] = {
        {"05", 2, false, K::Key, "05"},             {"5 ", 2, true, K::Key, "05"},          {"05", 2, true, K::Key, "05"},
        {"00001001", 8, false, K::Key, "00001001"}, {"7  ", 3, true, K::Key, "007"},
        {"  ", 2, false, K::Blank, ""},             {QString(2, QChar(0)), 2, false, K::Blank, ""},
        {"AB", 2, false, K::NoNumber, ""},          {"5a", 2, true, K::NoNumber, ""},      {"1e3     ", 8, false, K::NoNumber, ""},
        {" 5", 2, false, K::OtherForm, ""},         {" 5", 2, true, K::OtherForm, ""},     {"5 ", 2, false, K::OtherForm, ""},
        {"+5", 2, true, K::OtherForm, ""},          {"5.", 2, true, K::OtherForm, ""},     {"    1001", 8, false, K::OtherForm, ""},
        {"1001    ", 8, false, K::OtherForm, ""},   {"-0001001", 8, false, K::OtherForm, ""}, {"005", 2, false, K::OtherForm, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(("\"" + c.field + "\"").toStdString());
        const KeyField read = keyField(c.field, c.width, c.shortForm);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(read.key, QString::fromLatin1(c.key));
    }
}

} // namespace
