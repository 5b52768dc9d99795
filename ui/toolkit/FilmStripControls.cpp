/*
 * Draws knobs and buttons from film strips, images whose frames are stacked top to bottom, and
 * adds a configuration menu to their mouse handling. Each control moves its strip into a member,
 * derives the frame size from it and takes one frame as its initial size. At paint time its value,
 * toggle or pressed state picks a frame index, mirrored when reversed. The knob family and the
 * toggle button then draw through a shared helper that may hold a resampled copy of the strip,
 * while the kick and icon buttons let the renderer scale the frame directly.
 */
#include "ui/toolkit/FilmStripControls.h"

#include "ui/toolkit/KnobListeningValueLabel.h"

#include <algorithm>
#include <cmath>

namespace {

/** Frame `index` of `filmStrip` at the component size over the scales, drawn centred. A frame that covers fewer
    device pixels than it has comes from `holder`'s copy of the strip at exactly those pixels; a larger one is
    resampled from the strip itself. */
void drawResampledFrame(juce::Graphics& g, const juce::Component& component, const juce::Image& filmStrip,
                        DisplayImage& holder, const FilmStripGeometry& geometry, int index, float scaleX, float scaleY)
{
    // The division truncates to whole logical pixels: a component 60 wide with scaleX 1.5 gives a
    // frame 40 wide, placed at x = 10 below. A scale under 1 makes the frame larger than the
    // component, so x or y turns negative and the overhang is cut evenly on both sides.
    const int width = static_cast<int>(static_cast<float>(component.getWidth()) / scaleX);
    const int height = static_cast<int>(static_cast<float>(component.getHeight()) / scaleY);
    if (width <= 0 || height <= 0)
        return;
    const int x = (component.getWidth() - width) / 2;
    const int y = (component.getHeight() - height) / 2;
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int deviceWidth = devicePixelsOf(static_cast<float>(width), scale);
    const int deviceHeight = devicePixelsOf(static_cast<float>(height), scale);
    // Both sides must shrink for the copy to be used. A frame 80 pixels square drawn at 40 logical
    // pixels takes this branch at display scale 1 (40 < 80), but not at scale 2 (80 < 80 is
    // false).
    if (deviceWidth < geometry.frameWidth && deviceHeight < geometry.frameHeight) {
        const juce::Image strip = holder.get(filmStrip, geometry.numFrames, deviceWidth, deviceHeight);
        if (!strip.isValid())
            return;
        const juce::Graphics::ScopedSaveState state(g);
        // The copy already has the target's device pixels, so smoothing it again would only blur
        // it. The saved state puts the caller's quality back on return.
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        // Rows are counted in deviceHeight because the copy is stacked with its own frame height,
        // not the strip's. The transform maps device pixels back to logical ones: 60 device pixels
        // for a width of 40 are scaled by 2/3, which the context's scale of 1.5 then undoes.
        g.drawImageTransformed(
            strip.getClippedImage({0, index * deviceHeight, deviceWidth, deviceHeight}),
            juce::AffineTransform::scale(static_cast<float>(width) / static_cast<float>(deviceWidth),
                                         static_cast<float>(height) / static_cast<float>(deviceHeight))
                .translated(static_cast<float>(x), static_cast<float>(y)));
        return;
    }
    // The copy is not needed at this size, so it is let go instead of being held until the control
    // shrinks again. The frame below is rescaled anew on every call and not kept.
    holder.release();
    const juce::Image frame = filmStrip.getClippedImage(geometry.frameArea(index))
                                  .rescaled(width, height, juce::Graphics::mediumResamplingQuality);
    g.drawImageAt(frame, x, y);
}

void fillBackground(juce::Graphics& g, const juce::Component& component, juce::Colour colour, float cornerSize)
{
    g.setColour(colour);
    g.fillRoundedRectangle(component.getLocalBounds().toFloat(), cornerSize);
    // Images are drawn with the opacity of the current colour. Without this reset a transparent
    // background, which is the default, would make the frame drawn next invisible too.
    g.setColour(juce::Colours::white);
}

} // namespace

// The header must keep numFrames declared before frameHeight, since members are initialised in
// declaration order and the division relies on the count already raised to at least 1. A strip 50
// rows high with a count of 111 gives a height of 0.
FilmStripGeometry::FilmStripGeometry(const juce::Image& filmStrip, int count)
    : numFrames(std::max(count, 1)), frameWidth(filmStrip.isValid() ? filmStrip.getWidth() : 0),
      frameHeight(filmStrip.isValid() ? filmStrip.getHeight() / numFrames : 0)
{
    // Zeroing the width as well gives a control that sizes itself from an undrawable strip an
    // empty size of 0 x 0, not a wide one without height.
    if (frameHeight == 0)
        frameWidth = 0;
}

// The geometry is read from the member, not from the moved-from parameter, so filmStrip has to
// stay declared before geometry.
FilmStripKnob::FilmStripKnob(juce::Image strip, int numFrames, bool isReversed, const juce::String& name)
    : SliderMidiAware(juce::Slider::RotaryVerticalDrag, name), filmStrip(std::move(strip)),
      geometry(filmStrip, numFrames), reversed(isReversed)
{
    setSize(geometry.frameWidth, geometry.frameHeight);
}

FilmStripKnob::~FilmStripKnob() = default;

int FilmStripKnob::getFrameIndex() const noexcept
{
    double value = getValue();
    // Snaps the value to the centre of its step, then pushes the two outer steps to the ends so
    // that the first and last frames can be reached. With 4 steps, 0.3 falls in step 1 and becomes
    // 0.375, 0.1 becomes 0 and 0.8 becomes 1. This works on the raw value and so expects a range
    // of 0 to 1.
    if (numSteps > 0) {
        const double step = 1.0 / numSteps;
        const double centre = std::trunc(value / step) * step + step / 2.0;
        if (centre < step)
            value = 0.0;
        else if (centre > step * (numSteps - 1))
            value = 1.0;
        else
            value = centre;
    }
    const double range = getMaximum() - getMinimum();
    // An empty range shows the first position instead of dividing by zero.
    const double position = range > 0.0 ? (value - getMinimum()) / range : 0.0;
    const int count = geometry.numFrames;
    // Every frame gets an equal share of the range by truncation: with 111 frames, position 0.5
    // gives 55. Position 1 would give 111, one past the end, so the clamp brings it back to 110.
    int index = std::clamp(static_cast<int>(count * position), 0, count - 1);
    if (reversed)
        index = count - 1 - index;
    return index;
}

void FilmStripKnob::drawFrame(juce::Graphics& g, int index)
{
    if (!geometry.isDrawable())
        return;
    drawResampledFrame(g, *this, filmStrip, displayStrip, geometry, index, frameScaleX, frameScaleY);
}

void FilmStripKnob::paint(juce::Graphics& g)
{
    drawFrame(g, getFrameIndex());
}

void FilmStripKnob::setValueLabel(KnobListeningValueLabel* label,
                                  const Vantor::ParameterTextToValueMapper<double>& mapper)
{
    if (label == nullptr)
        return;
    setValueLabelComponent(label);
    label->linkKnob(this, mapper);
}

// numStates is raised to at least 1 just as the geometry's count is, which keeps states and frames
// in step and the division in mouseUp away from zero.
FilmStripMultiStateButton::FilmStripMultiStateButton(juce::Image strip, int states, bool isReversed,
                                                     const juce::String& name)
    : FilmStripKnob(std::move(strip), states, isReversed, name), numStates(std::max(states, 1))
{
    wheelFactors[0] = 5.0f;
    wheelFactors[1] = 2.5f;
}

FilmStripMultiStateButton::~FilmStripMultiStateButton() = default;

void FilmStripMultiStateButton::paint(juce::Graphics& g)
{
    // The background goes first because it fills the whole component and would otherwise cover the
    // frame.
    fillBackground(g, *this, backgroundColours[isMouseOver(false) ? 1 : 0], cornerSize);
    FilmStripKnob::paint(g);
}

void FilmStripMultiStateButton::mouseUp(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods)) {
        showConfigurationMenu();
        return;
    }
    // The slider finishes its own handling of the press before the value is changed here.
    juce::Slider::mouseUp(event);
    if (!isEnabled())
        return;
    // Truncation recovers the state from the value, and the clamp keeps a value of 1 in the last
    // state. With 3 states, 0.5 is state 1, so the next is 2 and the value becomes 2.5 / 3; from
    // state 2 it wraps to 0.5 / 3. Step centres keep rounding errors from tipping the value into a
    // neighbouring state.
    const int state = std::clamp(static_cast<int>(numStates * getValue()), 0, numStates - 1);
    const int next = state < numStates - 1 ? state + 1 : 0;
    setValue((next + 0.5) / numStates, juce::sendNotificationSync);
}

FilmStripToggleButton::FilmStripToggleButton(juce::Image strip, bool isReversed, const juce::String& name)
    : juce::ToggleButton(name), filmStrip(std::move(strip)), geometry(filmStrip, 2), reversed(isReversed)
{
    setSize(geometry.frameWidth, geometry.frameHeight);
}

FilmStripToggleButton::~FilmStripToggleButton() = default;

void FilmStripToggleButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    fillBackground(g, *this, backgroundColours[highlighted ? 1 : 0], cornerSize);
    if (!geometry.isDrawable())
        return;
    // Comparing with reversed swaps the two frames: a lit switch shows frame 1 normally and frame
    // 0 when reversed.
    const bool shown = showPressedState ? (down != reversed) : (getToggleState() != reversed);
    drawResampledFrame(g, *this, filmStrip, displayStrip, geometry, shown ? 1 : 0, frameScaleX, frameScaleY);
}

// A configuration request is withheld from the base class here, in mouseDrag and in mouseUp, so
// the gesture that opens the menu does not also press or toggle the button. Keep the same test in
// all three.
void FilmStripToggleButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::ToggleButton::mouseDown(event);
}

void FilmStripToggleButton::mouseDrag(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::ToggleButton::mouseDrag(event);
}

void FilmStripToggleButton::mouseUp(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods))
        showConfigurationMenu();
    else
        juce::ToggleButton::mouseUp(event);
}

void FilmStripToggleButton::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Small wheel movements add up over several events, both axes together. By default the
    // horizontal part is subtracted: deltaY 0.4 with deltaX 0.1 adds 0.3, so at the default
    // threshold of 1 the fourth such event acts.
    wheelAccumulator += (reverseWheelY ? -wheel.deltaY : wheel.deltaY) + (reverseWheelX ? -wheel.deltaX : wheel.deltaX);
    if (wheelThreshold == 0.0f || std::abs(wheelAccumulator) < wheelThreshold)
        return;
    if (wheelTriggersClick) {
        if (wheelAccumulator >= 1.0f)
            triggerClick();
    } else {
        setToggleState(wheelAccumulator >= 1.0f, juce::sendNotification);
    }
    // The surplus is dropped too, so the next action needs the full threshold again.
    wheelAccumulator = 0.0f;
}

void FilmStripToggleButton::visibilityChanged()
{
    juce::ToggleButton::visibilityChanged();
    // Movement left over from before the button was hidden or shown must not count towards the
    // next switch.
    wheelAccumulator = 0.0f;
}

FilmStripKickButton::FilmStripKickButton(juce::Image strip, bool isReversed, const juce::String& name)
    : juce::Button(name), filmStrip(std::move(strip)), geometry(filmStrip, 2), reversed(isReversed)
{
    setSize(geometry.frameWidth, geometry.frameHeight);
}

FilmStripKickButton::~FilmStripKickButton() = default;

void FilmStripKickButton::paintButton(juce::Graphics& g, bool, bool down)
{
    if (!geometry.isDrawable())
        return;
    const juce::Rectangle<int> area = geometry.frameArea(down != reversed ? 1 : 0);
    // Stretches the frame to the component's width and height separately, so its proportions
    // follow the component.
    g.drawImage(filmStrip, 0, 0, getWidth(), getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void FilmStripKickButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::Button::mouseDown(event);
}

void FilmStripKickButton::mouseDrag(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::Button::mouseDrag(event);
}

void FilmStripKickButton::mouseUp(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods))
        showConfigurationMenu();
    else
        juce::Button::mouseUp(event);
}

FilmStripIconButton::FilmStripIconButton(juce::Image strip, float scale, bool isReversed, const juce::String& name)
    : juce::TextButton(name), filmStrip(std::move(strip)), geometry(filmStrip, 2), iconScale(scale),
      reversed(isReversed)
{
    // Lets a click flip the toggle state, which paint reads to choose the frame.
    setClickingTogglesState(true);
    setSize(geometry.frameWidth, geometry.frameHeight);
}

FilmStripIconButton::~FilmStripIconButton() = default;

void FilmStripIconButton::paint(juce::Graphics& g)
{
    juce::TextButton::paint(g);
    if (!geometry.isDrawable())
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // The margins are split evenly: a width of 40 at scale 0.75 gives a box 30 wide starting at 5.
    // The frame keeps its proportions inside the box.
    const juce::Rectangle<float> box((width - width * iconScale) * 0.5f, (height - height * iconScale) * 0.5f,
                                     width * iconScale, height * iconScale);
    const juce::Image frame = filmStrip.getClippedImage(geometry.frameArea(getToggleState() != reversed ? 1 : 0));
    g.drawImage(frame, box, juce::RectanglePlacement::centred);
}

void FilmStripIconButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::TextButton::mouseDown(event);
}

void FilmStripIconButton::mouseDrag(const juce::MouseEvent& event)
{
    if (!isConfigurationMenuRequest(event.mods))
        juce::TextButton::mouseDrag(event);
}

void FilmStripIconButton::mouseUp(const juce::MouseEvent& event)
{
    if (isConfigurationMenuRequest(event.mods))
        showConfigurationMenu();
    else
        juce::TextButton::mouseUp(event);
}
