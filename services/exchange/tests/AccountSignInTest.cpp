#include "services/exchange/AccountSignIn.h"
#include "testing/exchange/FakeAccountSignIn.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Vantor::testing::FakeAccountSignIn;

TEST(AccountSignInTest, CurrentGenerationFollowsTheInstalledProviderOnly)
{
    const auto installed = std::make_shared<FakeAccountSignIn>();
    installed->signIn("a@x", "token-a");
    AccountSignIn::install(installed);
    EXPECT_EQ(AccountSignIn::getCurrentGeneration(), 1u);

    installed->signIn("b@x", "token-b");
    installed->signIn("", "");
    EXPECT_EQ(AccountSignIn::getCurrentGeneration(), 3u);
    EXPECT_EQ(installed->getEmailOfGeneration(2), "b@x");

    // A provider that is not installed publishes nothing.
    FakeAccountSignIn other;
    for (int i = 0; i < 5; ++i)
        other.signIn("c@x", "token-c");
    EXPECT_EQ(AccountSignIn::getCurrentGeneration(), 3u);

    AccountSignIn::install(nullptr);
    EXPECT_EQ(AccountSignIn::getCurrentGeneration(), 0u);
}

} // namespace
