/*
 * Shares one counted look-and-feel: building a Usage acquires it from a function-local hold, which
 * makes it if there is none, destroying the last Usage frees it, and the lookup returns null while
 * nobody holds it.
 */
#include "ui/toolkit/TessaryLookAndFeel.h"

#include "ui/toolkit/SharedLookAndFeelHold.h"

namespace {

SharedLookAndFeelHold<TessaryLookAndFeel>& sharedHold()
{
    static SharedLookAndFeelHold<TessaryLookAndFeel> hold;
    return hold;
}

} // namespace

TessaryLookAndFeel::Usage::Usage()
    : lookAndFeel(sharedHold().acquire([] { return std::unique_ptr<TessaryLookAndFeel>(new TessaryLookAndFeel()); },
                                       [](auto&) {}))
{}

TessaryLookAndFeel::Usage::~Usage()
{
    sharedHold().release([](auto&) {});
}

TessaryLookAndFeel* TessaryLookAndFeel::getInstanceIfHeld()
{
    return sharedHold().get();
}
