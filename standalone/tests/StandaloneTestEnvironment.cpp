#include "testing/VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// The holder opens real devices: a JACK server of a name nobody runs keeps a server on the machine out of the
// tests, and the windows go onto a display prepared for desktop windows.
class StandaloneTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const std::string server = "vantor-standalone-tests-none-" + std::to_string(::getpid());
        ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        ::setenv("JACK_NO_START_SERVER", "1", 1);
        display = std::make_unique<Vantor::testing::VirtualDisplay>();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        gui.reset();
        display.reset();
    }

private:
    std::unique_ptr<Vantor::testing::VirtualDisplay> display;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new StandaloneTestEnvironment);

} // namespace
