#include "testing/VirtualDisplay.h"

#include <X11/Xlib.h>

namespace Vantor::testing {

namespace {

// The atoms JUCE looks up only if they exist and then uses unconditionally.
constexpr const char* windowManagerAtoms[] = {"WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                                              "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN"};

XErrorHandler previousHandler = nullptr;

// Test programs share one display and run side by side. JUCE asks the server about windows that are not its own (the
// window that has the keyboard focus, and its ancestors); one that another program has just closed answers
// BadWindow, which Xlib's default handler turns into the end of the program. JUCE's own handler, which ignores every
// error, is installed only in a standalone application. Here only that one error is ignored, and BadAtom: JUCE looks
// some window-manager atoms up without creating them, and sets a property with the atom 0 when no program on the
// fresh display has created that atom yet.
int ignoreVanishedWindows(Display* connection, XErrorEvent* event)
{
    if (event->error_code == BadWindow || event->error_code == BadAtom)
        return 0;
    return previousHandler != nullptr ? previousHandler(connection, event) : 0;
}

} // namespace

VirtualDisplay::VirtualDisplay()
{
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr)
        return;
    previousHandler = XSetErrorHandler(ignoreVanishedWindows);
    for (const char* name : windowManagerAtoms)
        XInternAtom(connection, name, False);
    XSync(connection, False);
    display = connection;
}

VirtualDisplay::~VirtualDisplay()
{
    if (display != nullptr) {
        XSetErrorHandler(previousHandler);
        XCloseDisplay(static_cast<Display*>(display));
    }
}

} // namespace Vantor::testing
