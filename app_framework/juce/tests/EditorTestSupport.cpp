#include "app_framework/juce/tests/EditorTestSupport.h"

#include <dlfcn.h>

namespace Vantor::juce_ext::testing {
namespace {

/** A bare virtual display has no window manager, so the window-manager atoms that JUCE looks up without creating
    them do not exist yet, and its first window would be created with an invalid protocol atom. Interning them
    through a connection of our own, before JUCE opens its display, gives the display the state a desktop session
    has. The connection stays open for the whole run: a virtual server that loses its last client resets and
    forgets its atoms. libX11 is opened at run time, as JUCE itself does. */
struct WindowManagerAtoms
{
    WindowManagerAtoms()
    {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using OpenDisplay = void* (*)(const char*);
        using InternAtom = unsigned long (*)(void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom>(dlsym(library, "XInternAtom"));
        if (openDisplay == nullptr || internAtom == nullptr)
            return;
        display = openDisplay(nullptr);
        if (display != nullptr)
            for (const char* name :
                 {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE"})
                internAtom(display, name, 0);
    }

    /** Held, never closed. */
    void* display = nullptr;
};

const WindowManagerAtoms windowManagerAtoms;

/** JUCE keeps the objects it deletes at shutdown (the desktop and its windows' helpers among them) in a list that it
    creates on first use. The test programs shut JUCE down from a function-local static made before the first
    window, so the list would be made later, destroyed earlier and read after its end at exit. Touching it at
    program start makes it outlive the shutdown. */
struct ShutdownListFirst
{
    struct Probe : juce::DeletedAtShutdown
    {};
    ShutdownListFirst() { delete new Probe; }
};

const ShutdownListFirst shutdownListFirst;

} // namespace
} // namespace Vantor::juce_ext::testing
