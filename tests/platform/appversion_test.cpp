/*
 * Checks that the version text joins major, minor and revision with dots.
 */
#include <gtest/gtest.h>
#include "platform/appversion.h"

TEST(AppVersion, TextJoinsTheThreeNumbers)
{
    const auto v = lm::appVersion();
    EXPECT_EQ(lm::appVersionText(), QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision));
}
