#pragma once

#include "ui/toolkit/ConfigurableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that shows a picture, fitted and centred in a box of iconScale of its width and height, over the
    look-and-feel's button; with the configuration menu and MIDI learn of every MIDI-aware button. Holds one
    reference to the icon's pixels. Message thread only.
*/
class IconButton : public juce::TextButton, public MidiConfigurableControl
{
public:
    /** No icon, scale 1; the caller sizes it. */
    explicit IconButton(const juce::String& name);
    /** Sized to the icon. */
    IconButton(juce::Image icon, float iconScale, const juce::String& name);
    ~IconButton() override;

    /** Replaces the icon, then setIconScale(`iconScale`). */
    void setIcon(juce::Image icon, float iconScale);
    /** A negative scale is ignored (no repaint); otherwise stored and a repaint requested. */
    void setIconScale(float iconScale);
    float getIconScale() const noexcept { return iconScale; }
    const juce::Image& getIcon() const noexcept { return icon; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    /** The box the icon is fitted into, in local coordinates. */
    juce::Rectangle<float> getIconBox() const noexcept;

private:
    juce::Image icon;
    float iconScale = 1.0f;
};
