/*
 * Shares one look-and-feel among its Usage holds and keeps JUCE's default in step with it. Each
 * new hold installs the instance as the default again, even when it already exists; the last
 * release withdraws it before it is destroyed, so JUCE is not left with a dead default.
 */
#include "ui/toolkit/ZelvikLookAndFeel.h"

#include "ui/toolkit/SharedLookAndFeelHold.h"

namespace {

SharedLookAndFeelHold<ZelvikLookAndFeel>& sharedHold()
{
    static SharedLookAndFeelHold<ZelvikLookAndFeel> hold;
    return hold;
}

} // namespace

ZelvikLookAndFeel::Usage::Usage() : lookAndFeel(acquire()) {}

ZelvikLookAndFeel::Usage::~Usage()
{
    release();
}

ZelvikLookAndFeel* ZelvikLookAndFeel::getInstanceIfHeld()
{
    return sharedHold().get();
}

ZelvikLookAndFeel& ZelvikLookAndFeel::acquire()
{
    // The callbacks here and in release run with the hold's mutex locked. It is not recursive, so
    // they must not call back into the hold.
    return sharedHold().acquire(
        [] { return std::unique_ptr<ZelvikLookAndFeel>(new ZelvikLookAndFeel()); },
        [](ZelvikLookAndFeel& instance) { juce::LookAndFeel::setDefaultLookAndFeel(&instance); });
}

void ZelvikLookAndFeel::release()
{
    sharedHold().release([](ZelvikLookAndFeel& instance) {
        // Another default installed since (by a host or the standalone shell) is left alone.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &instance)
            juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    });
}
