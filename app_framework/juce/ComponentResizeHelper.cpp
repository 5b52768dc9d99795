/*
 * Records each child's size at its first placement and derives later bounds from that record and
 * the component's current size. Sizes and centres go through one height-based factor with
 * rounding, whereas the edges in setChildPosition use a truncated ratio per axis. The table also
 * serves as the list of listener registrations: an entry is made together with its registration
 * and goes when the child is deleted.
 */
#include "app_framework/juce/ComponentResizeHelper.h"

#include <cmath>

namespace Vantor::juce_ext {

namespace {

/** Rounds to the nearest integer with halves to even, whatever the floating-point rounding mode is. */
int roundHalfToEven(double value) noexcept
{
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double rounded = fraction > 0.5 ? lower + 1.0 : lower;
    // 2.5 has the even lower neighbour 2 and stays there; 3.5 has the odd 3 and goes up to 4.
    if (fraction == 0.5)
        rounded = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    return static_cast<int>(rounded);
}

/** value * current / design truncated toward zero; the product is taken in 64 bits so that large coordinates do not
    overflow before the division. */
int ratioOf(int value, int current, int design) noexcept
{
    if (design == 0)
        return 0;
    // With a design width of 800 and a current width of 1000, 101 gives 126.25 and so 126.
    return static_cast<int>(static_cast<int64_t>(value) * current / design);
}

} // namespace

ComponentResizeHelper::ComponentResizeHelper(juce::Component& component, int designWidth, int designHeight)
    : component(component), designWidth(designWidth), designHeight(designHeight)
{}

ComponentResizeHelper::~ComponentResizeHelper()
{
    // Keys are only ever the addresses of live components: a deleted child has removed its own entry.
    for (const auto& entry : children)
        static_cast<juce::Component*>(const_cast<void*>(entry.key))->removeComponentListener(this);
}

double ComponentResizeHelper::getScaleFactor() const noexcept
{
    if (designHeight == 0)
        return 0.0;
    return static_cast<double>(component.getHeight()) / static_cast<double>(designHeight);
}

int ComponentResizeHelper::scaled(double designValue) const noexcept
{
    return roundHalfToEven(getScaleFactor() * designValue);
}

const ComponentResizeHelper::Dimensions& ComponentResizeHelper::record(juce::Component& child)
{
    const void* key = &child;
    // Recorded only once: at later calls the bounds are already scaled, and taking them again
    // would compound the scale.
    if (!children.containsKey(key)) {
        const juce::Rectangle<int> bounds = child.getBounds();
        Dimensions dimensions;
        dimensions.width = bounds.getWidth();
        dimensions.height = bounds.getHeight();
        dimensions.centreX = bounds.getX() + bounds.getWidth() / 2;
        dimensions.centreY = bounds.getY() + bounds.getHeight() / 2;
        children.set(key, dimensions);
        child.addComponentListener(this);
    }
    return children.get(key);
}

void ComponentResizeHelper::setChildPosition(juce::Component& child, int x, int y)
{
    const Dimensions design = record(child);
    child.setBounds(ratioOf(x, component.getWidth(), designWidth), ratioOf(y, component.getHeight(), designHeight),
                    scaled(design.width), scaled(design.height));
}

void ComponentResizeHelper::setChildCentrePosition(juce::Component& child, int x, int y)
{
    const Dimensions design = record(child);
    // The size comes first because setCentrePosition works out the top-left corner from the
    // current size; resizing afterwards would move the centre.
    child.setSize(scaled(design.width), scaled(design.height));
    // Both axes use the height factor: an 800 x 400 design shown at 1000 x 600 puts x = 400 at
    // 600.
    child.setCentrePosition(scaled(x), scaled(y));
}

void ComponentResizeHelper::setChildCentreRelative(juce::Component& child, int dx, int dy)
{
    setChildCentrePosition(child, dx + designWidth / 2, dy + designHeight / 2);
}

void ComponentResizeHelper::setScaledCentrePosition(juce::Component& target, int x, int y)
{
    target.setCentrePosition(scaled(x), scaled(y));
}

void ComponentResizeHelper::setScaledFont(juce::Label& label, float designHeight)
{
    // The parameter hides the member designHeight, which getScaleFactor still uses. The height is
    // set outright, so repeated calls do not accumulate.
    label.setFont(label.getFont().withHeight(designHeight * static_cast<float>(getScaleFactor())));
}

void ComponentResizeHelper::componentBeingDeleted(juce::Component& child)
{
    children.remove(&child);
}

} // namespace Vantor::juce_ext
