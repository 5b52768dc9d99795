#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's look-and-feel, shared by every processor of the process and made JUCE's default while one is alive.

    For now it is a plain JUCE look-and-feel (the product's colours, fonts and drawing come with the toolkit's
    controls). Its lifetime follows its users rather than the process: JUCE keeps the default look-and-feel by
    reference, so the shared instance is cleared as JUCE's default and destroyed when the last user lets go (when a
    plug-in's last processor goes, before the module can be unloaded), and made again for the next one.
*/
class ZelvikLookAndFeel : public juce::LookAndFeel_V4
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
