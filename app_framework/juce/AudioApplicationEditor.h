#pragma once

#include "app_framework/juce/AudioApplication.h"
#include "app_framework/juce/ComponentResizeHelper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace Vantor::juce_ext {

/** Base of the editors and panels that work directly on the host parameters of an AudioApplication.

    It adds child controls bound to host parameters by index, so that moving a control writes its parameter inside a
    change gesture; a periodic refresh that runs onRefreshTick and onIdle while the editor is showing; and an
    optional resize helper that remembers the design size. Bound controls only write: a parameter changed from
    elsewhere (automation, MIDI, program change, undo) reaches the control only through a subclass's hooks.

    The timer is not started here: whoever creates the editor chooses the rate (the product's processor starts the
    main editor at 30 Hz), and a parent editor may instead pass its own ticks on through refresh.

    Message thread only. The listener callbacks of the three listener bases are empty; subclasses that register as
    listeners override the ones they need.
*/
class AudioApplicationEditor : public juce::AudioProcessorEditor,
                               public juce::Slider::Listener,
                               public juce::Button::Listener,
                               public juce::ComboBox::Listener,
                               public juce::Timer
{
public:
    /** The application editor's resize helper, scaling by the editor itself. */
    class ResizeHelper : public ComponentResizeHelper
    {
    public:
        ResizeHelper(AudioApplicationEditor& editor, int designWidth, int designHeight)
            : ComponentResizeHelper(editor, designWidth, designHeight)
        {}
    };

    /** An editor of `application` named `name`; its timer is not running. The application must outlive it. */
    AudioApplicationEditor(AudioApplication& application, const juce::String& name);
    ~AudioApplicationEditor() override;

    /** Calls resizeContent. */
    void resized() override;
    /** One tick: refresh (false). */
    void timerCallback() override;

    void sliderValueChanged(juce::Slider*) override {}
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void buttonClicked(juce::Button*) override {}
    void buttonStateChanged(juce::Button*) override {}
    void comboBoxChanged(juce::ComboBox*) override {}

    /** Adds the control as a visible child at `zOrder` (JUCE's meaning: -1 in front) and listens to it. */
    virtual void addMakeVisibleAndListen(juce::ComboBox* comboBox, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Button* button, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Slider* slider, int zOrder);
    virtual void addMakeVisibleAndListen(juce::ComboBox& comboBox, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Button& button, int zOrder);
    virtual void addMakeVisibleAndListen(juce::Slider& slider, int zOrder);

    /** Adds the slider as a visible child bound to host parameter `parameterIndex` (which must exist): a drag opens
        and closes a change gesture of the parameter, every value change sends the slider's position in its current
        range, clamped to 0..1, through setValueNotifyingHost, and a double-click (or an Alt-click) returns the
        slider to min + defaultValue * (max - min). The slider's title becomes the parameter's name (at most 72
        characters). The callbacks replace the slider's onDragStart, onValueChange and onDragEnd. Allocates. */
    virtual void addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder, float defaultValue);
    virtual void addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder, float defaultValue);
    /** Adds the button as a visible child bound to host parameter `parameterIndex`: each click sends 1.0 when its
        toggle state is on and 0.0 when off, inside its own change gesture. Its title becomes the parameter's name.
        Replaces the button's onClick. Allocates. */
    virtual void addMakeVisibleAndBind(juce::Button* button, int parameterIndex, int zOrder);
    /** The slider binding with the host parameter's own default value. */
    virtual void addMakeVisibleAndBind(juce::Slider* slider, int parameterIndex, int zOrder);
    virtual void addMakeVisibleAndBind(juce::Button& button, int parameterIndex, int zOrder);
    virtual void addMakeVisibleAndBind(juce::Slider& slider, int parameterIndex, int zOrder);

    /** The first call creates the resize helper with this design size and sizes the editor to it; later calls change
        nothing. */
    virtual void initialiseResizeHelper(int designWidth, int designHeight);
    /** Runs after onRefreshTick on every tick whose count is a multiple of the idle divisor (every tick). */
    virtual void onIdle() {}
    /** Runs first on every tick. */
    virtual void onRefreshTick() {}
    /** Lays out the children; called from resized. */
    virtual void resizeContent() {}

    /** One tick on request: unless `force` is set, nothing while the editor is not showing on screen; otherwise
        onRefreshTick, the tick count grows by one, and onIdle when the count is a multiple of the idle divisor.
        Parent editors call it with false on their child editors so that the children run at the parent's rate. */
    void refresh(bool force);

    /** The resize helper, or null before initialiseResizeHelper. */
    ResizeHelper* getResizeHelper() const noexcept { return resizeHelper.get(); }
    /** The design size, 0 without a resize helper. */
    int getOriginalWidth() const noexcept;
    int getOriginalHeight() const noexcept;
    /** The number of ticks that ran; it only grows. */
    uint64_t getTickCount() const noexcept { return tickCounter; }

    /** The application this editor works on. */
    AudioApplication& getAudioApplication() const noexcept { return application; }

private:
    juce::AudioProcessorParameter& hostParameter(int index) const;

    AudioApplication& application;
    std::unique_ptr<ResizeHelper> resizeHelper;
    int32_t idleDivisor = 1;
    uint64_t tickCounter = 0;
};

} // namespace Vantor::juce_ext
