#include "testing/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The host tests open the plug-in's editor on the test display; it is prepared for desktop windows before any test
// starts JUCE's GUI layer, and stays so for the whole run.
class HostDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { display = std::make_unique<Vantor::testing::VirtualDisplay>(); }
    void TearDown() override { display.reset(); }

private:
    std::unique_ptr<Vantor::testing::VirtualDisplay> display;
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new HostDisplayEnvironment);

} // namespace
