#pragma once

#include "ui/editor/EditorScaffold.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The main editor's bottom bar of global controls. Placeholder until the footer is built: 1600 x 900, nothing
    drawn, clicks pass through; it holds the tuner popup as one hidden child that toggleTunerView shows and hides.
    Message thread only. */
class FooterComponent : public EditorScaffold
{
public:
    FooterComponent(Vantor::juce_ext::AudioApplication& application, const juce::String& name)
        : EditorScaffold(application, name, 1600, 900)
    {
        tunerView.setName("TunerView");
        addChildComponent(tunerView);
    }

    /** Shows the tuner popup when it is hidden, hides it when it is shown. */
    void toggleTunerView() { tunerView.setVisible(!tunerView.isVisible()); }
    /** Whether the tuner popup is shown. */
    bool isTunerViewVisible() const noexcept { return tunerView.isVisible(); }

private:
    juce::Component tunerView;
};
