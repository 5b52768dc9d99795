#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

// Last: Xlib's macros (None, Bool, True, False) would break the headers above.
#include <X11/Xlib.h>

namespace {

// Components, fonts and images need JUCE's GUI layer (message manager, desktop) for the whole run of the tests.
//
// Windows that go on the desktop (alerts do, from their constructor) use the window manager's properties (such as
// "WM_STATE"), and JUCE looks their atoms up only if they already exist; on a bare virtual display without a window
// manager they do not, and a property request on atom 0 then fails fatally. The atoms are made here first, on a
// connection kept open for the whole run so that the server does not reset and forget it.
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display != nullptr)
            for (const char* name : windowManagerAtoms)
                XInternAtom(display, name, False);
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        gui.reset();
        if (display != nullptr)
            XCloseDisplay(display);
    }

private:
    static constexpr const char* windowManagerAtoms[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS",       "WM_DELETE_WINDOW", "_NET_WM_PING",        "WM_CHANGE_STATE",
        "WM_STATE",     "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN"};
    Display* display = nullptr;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment);

} // namespace
