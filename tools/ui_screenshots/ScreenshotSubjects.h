#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvikAudioApplication;

#include <functional>
#include <memory>
#include <vector>

class ZelvikAudioApplication;

/** The subjects the screenshot tool photographs: each a named component of fixed size, built on the product's
    look-and-feel and archives. Message thread; allocates. */
namespace ScreenshotSubjects {

struct Subject
{
    /** The file name stem: "<name>.png" at scale 1, "<name>@2x.png" at scale 2. */
    juce::String name;
    /** Builds the component at its size; `scale` is the snapshot scale, for parts drawn from snapshots themselves. */
    std::function<std::unique_ptr<juce::Component>(float scale)> make;
};

/** Every subject, in a fixed order; the popups and the main window's subjects work on `application`, which must
    outlive the subjects made. */
std::vector<Subject> all(ZelvikAudioApplication& application);

/** Writes every subject at scales 1 and 2 into `folder`; false when a file cannot be written. */
bool writeAll(const juce::File& folder, ZelvikAudioApplication& application);

} // namespace ScreenshotSubjects
