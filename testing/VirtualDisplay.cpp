#include "testing/VirtualDisplay.h"

#include <X11/Xlib.h>

namespace Vantor::testing {

namespace {

// The atoms JUCE looks up only if they exist and then uses unconditionally.
constexpr const char* windowManagerAtoms[] = {"WM_PROTOCOLS",        "WM_TAKE_FOCUS",   "WM_DELETE_WINDOW",
                                              "_NET_WM_PING",        "WM_CHANGE_STATE", "WM_STATE",
                                              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",   "_NET_WM_STATE_HIDDEN"};

} // namespace

VirtualDisplay::VirtualDisplay()
{
    Display* connection = XOpenDisplay(nullptr);
    if (connection == nullptr)
        return;
    for (const char* name : windowManagerAtoms)
        XInternAtom(connection, name, False);
    XSync(connection, False);
    display = connection;
}

VirtualDisplay::~VirtualDisplay()
{
    if (display != nullptr)
        XCloseDisplay(static_cast<Display*>(display));
}

} // namespace Vantor::testing
