// The resource bundle beside the program.
#include "TestServices.h"

#include "database/ResourceBundle.h"

using namespace dk;

namespace {

TEST(ResourceBundle, AMissingBundleIsSilent)
{
    EXPECT_FALSE(loadResourceBundle(QStringLiteral("/nonexistent/folder")));
    EXPECT_TRUE(resourceData(1001, QStringLiteral("CUSTOM")).isEmpty());
}

} // namespace
