/*
 * Ties the life of the alert look-and-feel to its Usage objects, which acquire and release it
 * through one function-local hold. Both callbacks are empty, as nothing is installed or cleared
 * along with it.
 */
#include "ui/toolkit/PopupAlertsLookAndFeel.h"

#include "ui/toolkit/SharedLookAndFeelHold.h"

namespace {

SharedLookAndFeelHold<PopupAlertsLookAndFeel>& sharedHold()
{
    static SharedLookAndFeelHold<PopupAlertsLookAndFeel> hold;
    return hold;
}

} // namespace

// Plain new is used because std::make_unique could not reach the private constructor.
PopupAlertsLookAndFeel::Usage::Usage()
    : lookAndFeel(sharedHold().acquire(
          [] { return std::unique_ptr<PopupAlertsLookAndFeel>(new PopupAlertsLookAndFeel()); }, [](auto&) {}))
{}

PopupAlertsLookAndFeel::Usage::~Usage()
{
    sharedHold().release([](auto&) {});
}

PopupAlertsLookAndFeel* PopupAlertsLookAndFeel::getInstanceIfHeld()
{
    return sharedHold().get();
}
