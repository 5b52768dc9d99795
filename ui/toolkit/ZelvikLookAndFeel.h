#pragma once

#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

/** The look-and-feel installed on the product's windows, shared by every processor of the process and made JUCE's
    default while one is alive. It draws exactly as ZelvikLookAndFeelImpl.

    Its lifetime follows its users rather than the process: JUCE keeps the default look-and-feel by reference, so the
    shared instance is cleared as JUCE's default and destroyed when the last user lets go (when a plug-in's last
    processor goes, before the module can be unloaded), and made again for the next one.
*/
class ZelvikLookAndFeel : public ZelvikLookAndFeelImpl
{
public:
    /** One user's hold on the shared look-and-feel. Building it creates the instance when there is none and makes
        it JUCE's default (again); destroying the last hold clears JUCE's default when it is still this instance and
        destroys the instance. Message thread (or the thread that builds and destroys processors); allocates. */
    class Usage
    {
    public:
        Usage();
        ~Usage();
        Usage(const Usage&) = delete;
        Usage& operator=(const Usage&) = delete;

        /** The shared instance, alive as long as this hold. */
        ZelvikLookAndFeel& get() const noexcept { return lookAndFeel; }

    private:
        ZelvikLookAndFeel& lookAndFeel;
    };

    /** The shared instance while some Usage holds it, otherwise null. Message thread. */
    static ZelvikLookAndFeel* getInstanceIfHeld();

private:
    ZelvikLookAndFeel() = default;
    static ZelvikLookAndFeel& acquire();
    static void release();
};
