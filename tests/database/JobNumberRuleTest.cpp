// What a typed job number becomes, and what is not a job number.
#include "database/JobNumbers.h"

#include <gtest/gtest.h>

using namespace dk;

namespace {

TEST(JobNumberRule, EightDigitsOrNotAJobNumber)
{
    const struct { const char *typed; const char *job; } cases[] = {
        {"12", "00000012"},       {"00001235", "00001235"}, {" 7 ", "00000007"},  {"\t7", "00000007"},
        {"99999999", "99999999"}, {"0", "00000000"},        {"0000000012", "00000012"},
        // Not a job number: never rounded, cut or read by its leading digits.
        {"12a", nullptr},         {"", nullptr},            {"   ", nullptr},       {"123456789", nullptr},
        {"-5", nullptr},          {"1.5", nullptr},         {"+12", nullptr},       {"1 2", nullptr},
        {"1e3", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QString> job = typedJobNumber(QString::fromLatin1(c.typed));
        // The job number the stores take comes from the same rule, or its refusal.
        const CheckedJobNumber checked = checkedJobNumber(QString::fromLatin1(c.typed));
        if (c.job) {
            ASSERT_TRUE(job.has_value());
            EXPECT_EQ(*job, QString::fromLatin1(c.job));
            EXPECT_TRUE(isJobNumber(*job));
            ASSERT_TRUE(checked.number.has_value());
            EXPECT_EQ(checked.number->text(), QString::fromLatin1(c.job));
            EXPECT_TRUE(checked.refusal.ok());
        } else {
            EXPECT_FALSE(job.has_value());
            EXPECT_FALSE(checked.number.has_value());
            EXPECT_TRUE(checked.refusal.isRefused());
            EXPECT_EQ(checked.refusal.message(),
                      QStringLiteral("\"%1\" is not a job number (at most eight digits).").arg(QString::fromLatin1(c.typed).trimmed()));
        }
    }
    // Only the stored form is a job number.
    for (const char *t : {"1234", " 00001234", "00001234 ", "0000123a", "000012345"})
        EXPECT_FALSE(isJobNumber(QString::fromLatin1(t))) << t;
    EXPECT_FALSE(typedJobNumber(QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92")).has_value()); // fullwidth "12"
}

} // namespace
