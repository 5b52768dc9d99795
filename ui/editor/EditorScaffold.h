#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"

/** Common ground of the main editor's placeholder parts (the views, the footer and the update popup) until each is
    built: an application editor of a fixed design size that paints nothing and lets every click through to what lies
    behind it. Message thread only.
*/
class EditorScaffold : public Vantor::juce_ext::AudioApplicationEditor
{
public:
    /** A part named `name` on `application`, sized to its design size. */
    EditorScaffold(Vantor::juce_ext::AudioApplication& application, const juce::String& name, int designWidth,
                   int designHeight)
        : Vantor::juce_ext::AudioApplicationEditor(application, name)
    {
        setInterceptsMouseClicks(false, false);
        initialiseResizeHelper(designWidth, designHeight);
    }
};

/** Placeholder of a view that shows the modules of a group of chain slots: it reloads nothing yet, and only counts
    how often the main editor asked it to. */
class EditorViewScaffold : public EditorScaffold
{
public:
    using EditorScaffold::EditorScaffold;
    using EditorScaffold::refresh;

    /** Reloads the module panels of the view's slots. */
    void refresh() { ++numRefreshes; }
    /** The number of refresh () calls so far. */
    int getNumRefreshes() const noexcept { return numRefreshes; }

private:
    int numRefreshes = 0;
};
