#pragma once

#include "app_framework/juce/AudioApplicationEditor.h"
#include "core/MessageBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZelvikAudioApplication;

/** The half-transparent black layer (ARGB 80000000) that darkens the editor behind a shown popup. It has no mouse
    handling of its own and is not opaque. Message thread only. */
class BackgroundDimmer : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;
};

/** Base of the product's popup panels: a small editor bound to the application that is modal while it is shown,
    with the whole editor behind it darkened, and a broadcaster base through which subclasses announce events.

    Hosts create a popup hidden, add it as an invisible child of a component that covers the main editor from its
    top-left corner, and show and hide it with setVisible. Shown (visible, with every ancestor visible, on a window),
    it enters the modal state and, when an AudioProcessorEditor is among its ancestors, puts its dimmer into its own
    parent directly behind itself, sized to the outermost such editor, then runs onVisibilityChanged. Hidden (or
    made visible under a hidden ancestor) it runs onVisibilityChanged, removes the dimmer and leaves the modal state
    with 0. The end of the modal state never deletes the popup: its host owns it. A popup deleted while shown takes
    its dimmer out of the parent. Message thread only.
*/
class BasePopupComponent : public Vantor::juce_ext::AudioApplicationEditor, public Vantor::MessageBroadcaster
{
public:
    /** A popup of `application` named `name`, with no listener and a detached dimmer; unsized (subclasses call
        initialiseResizeHelper with their design size). The application must outlive it. Allocates. */
    BasePopupComponent(ZelvikAudioApplication& application, const juce::String& name);
    ~BasePopupComponent() override;

    /** The show or hide path above, whenever the visibility flag changes. */
    void visibilityChanged() override;
    /** Fills the bounds as a rounded panel (corner 8) in the look-and-feel's window background colour; the corners
        outside the rounding stay unpainted. */
    void paint(juce::Graphics& g) override;

    /** Runs each time the popup is shown (after the dimmer is in place) and hidden (before it goes). Empty here. */
    virtual void onVisibilityChanged() {}

    /** The popup's dimmer, a child of the popup's parent only while shown. */
    const BackgroundDimmer& getDimmer() const noexcept { return dimmer; }

protected:
    /** The product application the popup was made for. */
    ZelvikAudioApplication& getApplication() const noexcept { return application; }

private:
    ZelvikAudioApplication& application;
    BackgroundDimmer dimmer;
};
