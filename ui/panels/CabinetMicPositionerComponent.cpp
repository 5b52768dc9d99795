/*
 * Turns mouse gestures on a microphone picture into host parameter writes, and draws the picture
 * from those parameters. The two directions meet only in the parameters: the mouse handlers never
 * move the picture, and onIdle picks up their writes just as it does changes made by the host. A
 * press chooses one drag mode and records the start values, each drag event works from that state,
 * and the release clears the mode. Positions pass through constrainToDisc both when written and
 * when drawn, so a host value outside the disc is still shown on its edge.
 */
#include "ui/panels/CabinetMicPositionerComponent.h"

#include "ui/toolkit/ZelvikImages.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int numLocalIndices = 4;
// The parameters' own defaults: centred, closest, straight on.
constexpr float unboundDefaults[numLocalIndices] = {0.5f, 0.5f, 0.0f, 0.0f};
constexpr int pointerPx = 128;
constexpr int microphoneFrames = 45;

// Maps a design coordinate to 0..1 and holds it at the ends: 40 gives 0, 200 gives 0.5, 360 gives
// 1, and 20 also gives 0. It reverses designPointOf, apart from that method's truncation.
float saturated(float designCoordinate)
{
    constexpr auto low = static_cast<float>(CabinetMicPositionerComponent::minimumCoordinate);
    constexpr auto high = static_cast<float>(CabinetMicPositionerComponent::maximumCoordinate);
    if (designCoordinate > high)
        return 1.0f;
    if (designCoordinate < low)
        return 0.0f;
    return (designCoordinate - low) / (high - low);
}

// Z 0 draws the picture at half size and Z 1 at three quarters. The scaling is about the origin,
// not the picture's centre, so onIdle places the pointer again after applying it.
juce::AffineTransform pointerScaleFor(float z)
{
    return juce::AffineTransform::scale(0.25f * z + 0.5f);
}

} // namespace

CabinetMicPositionerComponent::PointerComponent::PointerComponent()
    : knob(getCommonsImage("KnobMicrophone.png"), microphoneFrames, false, juce::String())
{
    setName("PointerComponent");
    knob.setSize(pointerPx, pointerPx);
    knob.setInterceptsMouseClicks(false, true);
    addAndMakeVisible(knob);
    setSize(pointerPx, pointerPx);
}

CabinetMicPositionerComponent::PointerComponent::~PointerComponent() = default;

void CabinetMicPositionerComponent::PointerComponent::resized()
{
    knob.setSize(getWidth(), getHeight());
    knob.setCentrePosition(getWidth() / 2, getHeight() / 2);
}

// The owner is dereferenced for the base class, so it must not be null.
CabinetMicPositionerComponent::CabinetMicPositionerComponent(Vantor::juce_ext::AudioApplication* owner,
                                                             const juce::String& name)
    : Vantor::juce_ext::AudioApplicationEditor(*owner, name), application(owner), listeners(16)
{
    addAndMakeVisible(pointer);
    // Neither the pointer nor its knob takes clicks, so the mouse events arrive at this view with
    // positions in its own coordinates, and the handlers test for a hit on the pointer themselves.
    pointer.setInterceptsMouseClicks(false, true);
    initialiseResizeHelper(designSize, designSize);
}

CabinetMicPositionerComponent::~CabinetMicPositionerComponent() = default;

void CabinetMicPositionerComponent::bindParameter(int hostParameterIndex, int localIndex)
{
    binder.bindIndex(hostParameterIndex, localIndex);
}

void CabinetMicPositionerComponent::addListener(MicPositionListener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

// Works in coordinates from -1 to 1 around the centre. Points within the disc come back unchanged;
// others keep their direction and move to radius 1. For (1, 1) the radius is about 1.41 and the
// angle 45 degrees, giving about (0.854, 0.854).
juce::Point<float> CabinetMicPositionerComponent::constrainToDisc(float x, float y)
{
    const float px = 2.0f * x - 1.0f;
    const float py = 2.0f * y - 1.0f;
    if (std::hypot(px, py) <= 1.0f)
        return {x, y};
    const float angle = std::atan2(py, px);
    return {(std::cos(angle) + 1.0f) / 2.0f, (std::sin(angle) + 1.0f) / 2.0f};
}

// With a span of 320, 0.5 gives 40 + 160 = 200, and 0.854 gives 313.28, cut to 313.
juce::Point<int> CabinetMicPositionerComponent::designPointOf(juce::Point<float> position)
{
    constexpr auto span = static_cast<float>(maximumCoordinate - minimumCoordinate);
    return {static_cast<int>(minimumCoordinate + span * position.x),
            static_cast<int>(minimumCoordinate + span * position.y)};
}

float CabinetMicPositionerComponent::readParameter(int localIndex) const
{
    if (localIndex < 0 || localIndex >= numLocalIndices)
        return 0.0f;
    const int host = binder.getSourceIndex(localIndex, -1);
    const juce::Array<juce::AudioProcessorParameter*>& parameters = application->getParameters();
    // Covers an index that was never bound as well as one bound to a parameter the application
    // does not have.
    if (host < 0 || host >= parameters.size())
        return unboundDefaults[localIndex];
    return parameters[host]->getValue();
}

void CabinetMicPositionerComponent::writeParameter(int localIndex, float value)
{
    const int host = binder.getSourceIndex(localIndex, -1);
    const juce::Array<juce::AudioProcessorParameter*>& parameters = application->getParameters();
    if (host < 0 || host >= parameters.size())
        return;
    juce::AudioProcessorParameter& parameter = *parameters[host];
    // Each write is a complete gesture of its own, so one mouse drag reaches the host as many
    // short gestures.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(value);
    parameter.endChangeGesture();
}

template <typename Notification>
void CabinetMicPositionerComponent::notify(Notification notification)
{
    for (MicPositionListener* listener : listeners)
        (listener->*notification)(this);
}

void CabinetMicPositionerComponent::placePointer(juce::Point<int> designPoint)
{
    if (ResizeHelper* helper = getResizeHelper())
        helper->setChildCentrePosition(pointer, designPoint.x, designPoint.y);
}

void CabinetMicPositionerComponent::resizeContent()
{
    // Placed directly because onIdle reacts to changed parameter values only, and a resize changes
    // none of them.
    placePointer(designPointOf(constrainToDisc(readParameter(0), readParameter(1))));
}

void CabinetMicPositionerComponent::onIdle()
{
    const juce::Point<float> position = constrainToDisc(readParameter(0), readParameter(1));
    const juce::Point<int> designPoint = designPointOf(position);

    const float z = readParameter(2);
    // The last values start at -1, outside the parameter range, so the first idle step applies
    // both scale and position.
    if (z != lastZ || std::isnan(z) || std::isnan(lastZ)) {
        pointer.setTransform(pointerScaleFor(z));
        placePointer(designPoint);
        lastZ = z;
    }
    if (position.x != lastX || position.y != lastY) {
        placePointer(designPoint);
        lastX = position.x;
        lastY = position.y;
    }
    pointer.knob.setValue(readParameter(3), juce::dontSendNotification);
}

void CabinetMicPositionerComponent::mouseDown(const juce::MouseEvent& event)
{
    // A press beside the pointer sets no mode, so the drag that follows writes nothing. The area
    // tested is the pointer's bounding rectangle, not the outline of the microphone.
    if (!pointer.getBoundsInParent().contains(event.getPosition()))
        return;
    notify(&MicPositionListener::micPositionDragStarted);

    const juce::ModifierKeys& mods = event.mods;
    // Left alone moves X and Y, even with the right button also held. Ctrl plus left changes Z,
    // and adding the right button to that turns the microphone, as the right button alone does.
    if (mods.isLeftButtonDown()) {
        if (!mods.isCtrlDown())
            xyDragActive = true;
        else if (mods.isRightButtonDown())
            angleDragActive = true;
        else
            zDragActive = true;
    } else if (mods.isRightButtonDown()) {
        angleDragActive = true;
    }

    // Drags of Z and angle add the whole distance since the press to the values kept here, so
    // rounding does not build up from event to event.
    startX = readParameter(0);
    startY = readParameter(1);
    startZ = readParameter(2);
    startAngle = readParameter(3);
}

void CabinetMicPositionerComponent::mouseDrag(const juce::MouseEvent& event)
{
    const ResizeHelper* helper = getResizeHelper();
    const auto scale = static_cast<float>(helper != nullptr ? helper->getScaleFactor() : 0.0);
    // Without a size every drag distance maps to nothing; dividing by the scale would write NaN or infinity.
    if (!(scale > 0.0f))
        return;
    // Mouse distances are in view pixels, so the range grows with the view: at scale 1.5 it is 120
    // pixels. Dragging down 60 then adds 0.5 to Z or takes 0.5 from the angle.
    const float k = static_cast<float>(dragRangePixels) * scale;

    if (zDragActive || angleDragActive) {
        const float d = std::clamp(static_cast<float>(event.getDistanceFromDragStartY()), -k, k);
        if (zDragActive)
            writeParameter(2, std::clamp(startZ + d / k, 0.0f, 1.0f));
        else
            writeParameter(3, std::clamp(startAngle - d / k, 0.0f, 1.0f));
        notify(&MicPositionListener::micPositionChanged);
    } else if (xyDragActive) {
        // The press position plus the distance dragged is the current mouse position, so the
        // microphone's centre goes to the cursor itself.
        const juce::Point<int> down = event.getMouseDownPosition();
        const float px = static_cast<float>(down.x + event.getDistanceFromDragStartX()) / scale;
        const float py = static_cast<float>(down.y + event.getDistanceFromDragStartY()) / scale;
        // Each axis is limited to the square first, then the pair to the disc: design point (400,
        // 400) becomes (1, 1) and then about (0.854, 0.854).
        const juce::Point<float> position = constrainToDisc(saturated(px), saturated(py));
        writeParameter(0, position.x);
        writeParameter(1, position.y);
        notify(&MicPositionListener::micPositionChanged);
    }
}

void CabinetMicPositionerComponent::mouseUp(const juce::MouseEvent&)
{
    zDragActive = false;
    xyDragActive = false;
    angleDragActive = false;
    notify(&MicPositionListener::micPositionDragEnded);
}

void CabinetMicPositionerComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!pointer.getBoundsInParent().contains(event.getPosition()))
        return;
    // Resets to the same table that unbound indices read from; writeParameter skips those that are
    // unbound.
    for (int index = 0; index < numLocalIndices; ++index)
        writeParameter(index, unboundDefaults[index]);
    notify(&MicPositionListener::micPositionChanged);
}
