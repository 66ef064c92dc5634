// Outcomes and the error base: the kind decides, the text is only shown.
#include "platform/Outcome.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

using namespace dk;

namespace {

TEST(Outcome, KindsAndTheirTexts)
{
    const Outcome done;
    EXPECT_TRUE(done.ok());
    EXPECT_TRUE(bool(done));
    EXPECT_EQ(done.message(), QString());

    const Outcome refused = Outcome::refused(QStringLiteral("Operations must be between 1 and 14"));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.isRefused());
    EXPECT_EQ(refused.message(), QStringLiteral("Operations must be between 1 and 14"));

    // A refusal whose words look like an error is still a refusal.
    EXPECT_TRUE(Outcome::refused(QStringLiteral("Error 53: nothing")).isRefused());

    const Outcome failed = Outcome::failed(db::DbError(3022, QStringLiteral("Duplicate")));
    EXPECT_TRUE(failed.isFailed());
    EXPECT_EQ(failed.errorNumber(), 3022);
    EXPECT_EQ(failed.message(), QStringLiteral("Error 3022: Duplicate"));

    // A failure in the operation's own words has no number.
    const Outcome described = Outcome::failed(QStringLiteral("/dos/Job.log is empty"));
    EXPECT_TRUE(described.isFailed());
    EXPECT_EQ(described.errorNumber(), 0);
    EXPECT_EQ(described.message(), QStringLiteral("/dos/Job.log is empty"));
}

TEST(Outcome, EveryErrorIsCaughtAsTheBase)
{
    try {
        throw db::DbError(3024, QStringLiteral("Could not find file 'x'."));
    } catch (const Error &e) {
        EXPECT_EQ(e.text(), QStringLiteral("Error 3024: Could not find file 'x'."));
    }
}

} // namespace
