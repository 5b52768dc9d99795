#pragma once

#include "app_framework/ParameterBinder.h"
#include "app_framework/juce/AudioApplication.h"
#include "app_framework/juce/AudioApplicationEditor.h"
#include "core/Set.h"
#include "ui/toolkit/FilmStripControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The square view in which the user places a cabinet's microphone in front of its speaker.

    A microphone picture (PointerComponent) sits on a disc of radius 160 around the centre of a 400 x 400 design
    area, its centre kept inside the square 40..360. Dragging it with the left button moves the microphone across
    the speaker (X and Y), Ctrl plus left drag changes its distance (Z), a right drag (or Ctrl with both buttons)
    turns it, and a double-click puts it back in the centre. The four values are host parameters of the
    application, bound by local index (0 X, 1 Y, 2 Z, 3 angle; all normalised 0 to 1), written directly inside their
    own change gestures; the view follows them at every idle step, so changes from presets, automation or MIDI show.

    An unbound local index reads its parameter's default (0.5, 0.5, 0, 0) and is never written. While the view has
    no size, drags do nothing.

    Message thread only. Binding and adding listeners allocate; the mouse and idle operations do not.
*/
class CabinetMicPositionerComponent : public Vantor::juce_ext::AudioApplicationEditor
{
public:
    /** Receives what a positioner does. Not owned by the positioner; it must outlive it. */
    class MicPositionListener
    {
    public:
        /** After each parameter write of a drag event and after a double-click reset. */
        virtual void micPositionChanged(CabinetMicPositionerComponent* positioner) = 0;
        /** At a mouse-down on the pointer, before anything is written. */
        virtual void micPositionDragStarted(CabinetMicPositionerComponent* positioner) = 0;
        /** At every mouse-up on the view, also after a press that missed the pointer. */
        virtual void micPositionDragEnded(CabinetMicPositionerComponent* positioner) = 0;

    protected:
        ~MicPositionListener() = default;
    };

    /** The microphone picture: a 45-frame film strip whose frame shows the angle, 128 x 128, taking no clicks. */
    class PointerComponent : public juce::Component
    {
    public:
        PointerComponent();
        ~PointerComponent() override;

        /** Sizes the knob to the pointer and centres it. */
        void resized() override;

        /** The film strip; its value (0 to 1) is the angle. */
        FilmStripKnob knob;
    };

    /** The design size of the view, square. */
    static constexpr int designSize = 400;
    /** The pointer's centre stays within [minimumCoordinate, maximumCoordinate] on both axes (design pixels). */
    static constexpr int minimumCoordinate = 40;
    static constexpr int maximumCoordinate = 360;
    /** The reachable disc: centre (200, 200), radius 160 (design pixels). */
    static constexpr int discRadius = 160;
    /** Vertical drag (design pixels) that moves Z or the angle over its whole range. */
    static constexpr int dragRangePixels = 80;

    /** A positioner on `application`'s host parameters, named `name`, laid out at its design size with the pointer
        in the centre. The application must outlive it. Allocates. */
    CabinetMicPositionerComponent(Vantor::juce_ext::AudioApplication* application, const juce::String& name);
    ~CabinetMicPositionerComponent() override;

    /** Binds local index `localIndex` (0 X, 1 Y, 2 Z, 3 angle) to host parameter `hostParameterIndex`. Allocates. */
    void bindParameter(int hostParameterIndex, int localIndex);
    /** Appends `listener` unless it is already there; there is no removal. Allocates. */
    void addListener(MicPositionListener* listener);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    /** Follows the parameters: position, scale (from Z) and the angle frame. */
    void onIdle() override;
    /** Places the pointer for the current size at the current position. */
    void resizeContent() override;

    /** The constrained (X, Y) pair: a point outside the unit disc around (0.5, 0.5) is moved onto its edge. */
    static juce::Point<float> constrainToDisc(float x, float y);
    /** The design point of the pointer's centre for a constrained (X, Y), truncated. */
    static juce::Point<int> designPointOf(juce::Point<float> position);

    /** The current value of local index `localIndex`: its host parameter's, or the default when unbound. */
    float readParameter(int localIndex) const;

    /** The microphone picture, a child of this view. */
    PointerComponent pointer;

private:
    void writeParameter(int localIndex, float value);
    void placePointer(juce::Point<int> designPoint);
    template <typename Notification>
    void notify(Notification notification);

    Vantor::juce_ext::AudioApplication* application;
    bool zDragActive = false;
    bool xyDragActive = false;
    bool angleDragActive = false;
    float lastX = -1.0f;
    float lastY = -1.0f;
    float lastZ = -1.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float startZ = 0.0f;
    float startAngle = 0.0f;
    Vantor::ParameterBinder binder;
    Vantor::Set<MicPositionListener*> listeners;
};
