#include "testing/VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Components, fonts and images need JUCE's GUI layer (message manager, desktop) for the whole run of the tests, on a
// display prepared for desktop windows.
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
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

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment);

} // namespace
