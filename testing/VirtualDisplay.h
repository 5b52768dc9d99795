#pragma once

namespace Vantor::testing {

/** Makes a bare X display (one without a window manager, as a virtual display is) usable for JUCE's desktop windows.

    Windows that go on the desktop (alerts do, from their constructor) use the window manager's properties such as
    "WM_STATE", and JUCE looks their atoms up only if they already exist; without a window manager they do not, and a
    property request on atom 0 then fails fatally. Constructing this makes those atoms on a connection that stays open
    while it lives, so that the server does not reset and forget them. While it lives, a BadWindow error (a window of
    another program sharing the display that has just gone) is ignored instead of ending the program. Without a
    display it does nothing. Build it before JUCE's GUI layer; one thread.
*/
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

private:
    void* display = nullptr;
};

} // namespace Vantor::testing
