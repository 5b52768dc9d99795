#pragma once

#include "ui/toolkit/TessaryLookAndFeelImpl.h"

/** The look-and-feel of the alert and progress windows: one instance shared by everyone who holds a Usage, separate
   from the product's other look-and-feels (a colour set on it changes no other). It is never made JUCE's default. The
    instance is made by the first hold and destroyed with the last, so none outlives JUCE in an unloaded plug-in. */
class PopupAlertsLookAndFeel : public TessaryLookAndFeelImpl
{
public:
    /** One user's hold on the shared instance. Message thread (or the thread that builds and destroys processors);
        allocates when it makes the instance. */
    class Usage
    {
    public:
        Usage();
        ~Usage();
        Usage(const Usage&) = delete;
        Usage& operator=(const Usage&) = delete;

        /** The shared instance, alive as long as this hold. */
        PopupAlertsLookAndFeel& get() const noexcept { return lookAndFeel; }

    private:
        PopupAlertsLookAndFeel& lookAndFeel;
    };

    /** The shared instance while some Usage holds it, otherwise null. Message thread. */
    static PopupAlertsLookAndFeel* getInstanceIfHeld();

private:
    PopupAlertsLookAndFeel() = default;
};
