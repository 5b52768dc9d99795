#include "core/SpecialLocations.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Every test executable sees a fresh, empty home folder, so nothing that resolves "${documents}", the banks or the
// application data folders can reach the real user's files. Compiled into each test executable, not into the support
// library, so the registration is never dropped by the linker.
class IsolatedHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::make_unique<Vantor::testing::TempFolder>();
        ::setenv(Vantor::platform::homeOverrideVariable, home->path().c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv(Vantor::platform::homeOverrideVariable);
        home.reset();
    }

private:
    std::unique_ptr<Vantor::testing::TempFolder> home;
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new IsolatedHomeEnvironment);

} // namespace
