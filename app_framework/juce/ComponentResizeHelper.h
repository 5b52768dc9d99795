#pragma once

#include "core/HashMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace Vantor::juce_ext {

/** Scales a layout written once in design units to a component's current size.

    The scale k is the component's current height over its design height: sizes, centres and font heights follow k,
    so children keep their proportions, while the left and top edges given to setChildPosition follow the width and
    height ratios separately. Every child is recorded the first time it is placed: the size it has at that moment is
    its design size for good, so the layout code can run again at every resize with the same design numbers. The
    helper listens to each recorded child and forgets it when it is deleted.

    Message thread only, like the components it places. Recording a child allocates; nothing else does.
*/
class ComponentResizeHelper : public juce::ComponentListener
{
public:
    /** What is recorded of a child at its first placement, taken from its bounds in its parent. */
    struct Dimensions
    {
        int32_t width = 0;
        int32_t height = 0;
        /** Position plus half the size, the halves truncated toward zero. */
        int32_t centreX = 0;
        int32_t centreY = 0;
        /** Always 0. */
        int32_t reserved = 0;
    };

    /** `component` sets the scale by its current size and must outlive the helper. A design size of 0 makes the
        corresponding scale 0 instead of dividing by zero. */
    ComponentResizeHelper(juce::Component& component, int designWidth, int designHeight);
    /** Stops listening to every child still recorded. */
    ~ComponentResizeHelper() override;

    ComponentResizeHelper(const ComponentResizeHelper&) = delete;
    ComponentResizeHelper& operator=(const ComponentResizeHelper&) = delete;

    /** Current height / design height. */
    double getScaleFactor() const noexcept;
    int getOriginalWidth() const noexcept { return designWidth; }
    int getOriginalHeight() const noexcept { return designHeight; }

    /** Places `child` with its left edge at x * W / W0 and its top at y * H / H0 (integer, truncated), sized by its
        recorded design size times the scale, rounded to the nearest integer with halves to even. */
    void setChildPosition(juce::Component& child, int x, int y);
    /** Sizes `child` by its recorded design size times the scale and puts its centre at the scaled (x, y). */
    void setChildCentrePosition(juce::Component& child, int x, int y);
    /** setChildCentrePosition with (dx, dy) taken from the centre of the design area (W0 / 2, H0 / 2, truncated). */
    void setChildCentreRelative(juce::Component& child, int dx, int dy);
    /** Puts the centre of any component at the scaled (x, y); the component is not recorded. */
    void setScaledCentrePosition(juce::Component& target, int x, int y);
    /** Gives `label` its current font at `designHeight` times the scale. */
    void setScaledFont(juce::Label& label, float designHeight);

    /** Forgets the child; JUCE ends the listener registration with it. */
    void componentBeingDeleted(juce::Component& child) override;

private:
    const Dimensions& record(juce::Component& child);
    int scaled(double designValue) const noexcept;

    juce::Component& component;
    int32_t designWidth;
    int32_t designHeight;
    HashMap<const void*, Dimensions> children;
};

} // namespace Vantor::juce_ext
