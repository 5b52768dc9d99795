/*
 * Makes the screenshot subjects for the footer's popups, each shown over a real editor or alone on
 * a plain ground. Listing the subjects does no work; when a subject is made, its function first
 * brings the application into the wanted state, by playing a sine to the tuner or learning example
 * MIDI bindings, and then builds an EditorScene or an AloneScene. The subjects share one
 * application, so the tuner's state and the bindings stay for the subjects that follow. A setting
 * that must not stay is put back by the function that changed it.
 */
#include "tools/ui_screenshots/FooterScreenshotSubjects.h"

#include "app_framework/MidiLearnHandler.h"
#include "product/ZelvikAudioApplication.h"
#include "ui/editor/ZelvikAudioApplicationEditor.h"
#include "ui/toolkit/ZelvikLookAndFeelImpl.h"

#include <cmath>

namespace FooterScreenshotSubjects {

namespace {

using ScreenshotSubjects::Subject;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Plays a sine of `hz` into the tuner for a second and lets the smoothed position settle, so the views show a
// steady note.
void playToTuner(ZelvikAudioApplication& application, double hz)
{
    // Preparing comes before the first block, and the tuner's status is set before any sound
    // arrives, so that the whole tone reaches a tuner that is on.
    application.prepareToPlay(sampleRate, blockSize);
    application.tuner.setParameterValue(Vantor::GuitarTuner::status, 1.0f);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // The phase runs on across the blocks. Starting it again in each block would put a jump into
    // the sine every 512 samples and disturb the pitch.
    double phase = 0.0;
    // 90 blocks of 512 samples are 46080 samples, about 1.04 seconds at 44100 Hz. The buffer is
    // filled anew for each block, because processing gets it for writing and may leave its output
    // there.
    for (int block = 0; block < 90; ++block) {
        for (int i = 0; i < blockSize; ++i) {
            const float sample = static_cast<float>(0.3 * std::sin(phase));
            buffer.setSample(0, i, sample);
            buffer.setSample(1, i, sample);
            phase += 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
        }
        application.processAudioBlock(buffer, midi);
    }
    // The results are dropped on purpose: each call moves the smoothed position a step further, as
    // repeated repaints would.
    for (int i = 0; i < 400; ++i)
        application.tuner.getSmoothedTuningPosition();
}

// Learns one binding the way a control change or program change completes it.
void learn(Vantor::MidiLearnHandler& handler, Vantor::MidiBindingScope scope, int32_t target,
           Vantor::MidiMessageKind kind, uint8_t number, const Vantor::Variant& data = {})
{
    // A binding takes three steps: start learning, feed in the message that completes it, and
    // process the completed learn. The last step runs here at once, so the row exists before the
    // next call starts another. If learning cannot start, the table just lacks this row.
    Vantor::MidiBinding binding;
    binding.scope = scope;
    binding.target = target;
    binding.data = data;
    if (handler.startLearning(binding).failed())
        return;
    Vantor::MidiLearnHandler::LearnInput input;
    input.kind = kind;
    input.number = number;
    handler.learn(input, true);
    handler.processCompletedLearns();
}

// A few bindings of each table, once, so the tables have rows to show.
void bindExamples(ZelvikAudioApplication& application)
{
    Vantor::MidiLearnHandler* handler = application.getMidiLearnHandler();
    // The flag belongs to the process, not to the application, so further subjects and the second
    // picture scale find the rows already there. It is set only when there is a handler; a call
    // without one does not use up the single run.
    static bool bound = false;
    if (handler == nullptr || bound)
        return;
    bound = true;
    using Vantor::MidiBinding;
    using Vantor::MidiBindingScope;
    using Vantor::MidiMessageKind;
    learn(*handler, MidiBindingScope::global, 192, MidiMessageKind::controlChange, 7);
    learn(*handler, MidiBindingScope::global, 0, MidiMessageKind::controlChange, 10);
    learn(*handler, MidiBindingScope::global, 2, MidiMessageKind::programChange, 4);
    learn(*handler, MidiBindingScope::global, MidiBinding::tapTempo, MidiMessageKind::controlChange, 64);
    // This binding needs more than a target number: bank and preset name travel with it as the
    // binding's data.
    Vantor::VariantObject preset;
    preset.setProperty(Vantor::String("Bank"), Vantor::Variant("Factory"));
    preset.setProperty(Vantor::String("Preset"), Vantor::Variant("Lead"));
    learn(*handler, MidiBindingScope::global, MidiBinding::presetUserSelected, MidiMessageKind::programChange, 3,
          Vantor::Variant(preset));
    learn(*handler, MidiBindingScope::program, 1, MidiMessageKind::controlChange, 20);
    learn(*handler, MidiBindingScope::program, FooterComponent::outputLevelParameter, MidiMessageKind::controlChange,
          21);
}

// The main editor at scale 1 on the desktop (a popup goes modal and dimmed only while it shows on a window), with
// `open` run on it and one idle pass after.
class EditorScene : public juce::Component
{
public:
    EditorScene(ZelvikAudioApplication& application, const std::function<void(ZelvikAudioApplicationEditor&)>& open)
    {
        application.setSessionMetadata(Vantor::String("GUIScalingFactor"), Vantor::Variant(1.0));
        editor.reset(dynamic_cast<ZelvikAudioApplicationEditor*>(application.createEditor()));
        setSize(1600, 900);
        if (editor == nullptr)
            return;
        // With the timer stopped, idle steps happen only where they are called below, so the
        // picture does not depend on how much time passes.
        editor->stopTimer();
        addAndMakeVisible(*editor);
        addToDesktop(0);
        setVisible(true);
        open(*editor);
        for (int i = 0; i < 3; ++i)
            editor->onIdle();
    }

    ~EditorScene() override
    {
        // The popups are hidden while the editor and the desktop window still exist, so that a
        // popup's modal state ends before the components it belongs to are destroyed.
        if (editor != nullptr)
            for (juce::Component* popup : {static_cast<juce::Component*>(&editor->footer.tunerPopup),
                                           static_cast<juce::Component*>(&editor->footer.midiSettingsPopup),
                                           static_cast<juce::Component*>(&editor->footer.inputLevelListener)})
                popup->setVisible(false);
        editor.reset();
        removeFromDesktop();
    }

private:
    std::unique_ptr<ZelvikAudioApplicationEditor> editor;
};

// One popup or view by itself, shown and refreshed, off screen (so it does not go modal), on the editor's charcoal.
template <typename View>
class AloneScene : public juce::Component
{
public:
    // A View must be constructible from the application and have refresh(bool). The prepare
    // function runs after the view has its size and before the refresh, so the picture shows what
    // it changed; an empty one is skipped.
    AloneScene(ZelvikAudioApplication& application, int width, int height,
               const std::function<void(View&)>& prepare = {})
        : view(application)
    {
        setOpaque(true);
        setSize(width, height);
        addAndMakeVisible(view);
        view.setBounds(getLocalBounds());
        if (prepare)
            prepare(view);
        view.refresh(true);
    }

    void paint(juce::Graphics& g) override { g.fillAll(ZelvikLookAndFeelImpl::getPaletteCharcoal()); }

private:
    View view;
};

Subject tunerOverEditor(ZelvikAudioApplication& application, const char* name, double hz)
{
    // The application is held by reference and must outlive the subject, while hz is copied. The
    // scale argument is ignored because whoever photographs the component applies it.
    return {name, [&application, hz](float) {
                playToTuner(application, hz);
                return std::make_unique<EditorScene>(application,
                                                     [](ZelvikAudioApplicationEditor& e) { e.toggleTuner(); });
            }};
}

Subject tunerAlone(ZelvikAudioApplication& application, const char* name, double hz)
{
    return {name, [&application, hz](float) {
                playToTuner(application, hz);
                return std::make_unique<AloneScene<TunerComponent>>(application, TunerComponent::designWidth,
                                                                    TunerComponent::designHeight);
            }};
}

Subject midiSettings(ZelvikAudioApplication& application, const char* name, bool global, bool overEditor)
{
    // The return type is written out because the two branches return pointers to different scene
    // types, from which no common type could be deduced.
    return {name, [&application, global, overEditor](float) -> std::unique_ptr<juce::Component> {
                bindExamples(application);
                if (overEditor)
                    return std::make_unique<EditorScene>(application, [global](ZelvikAudioApplicationEditor& e) {
                        e.footer.midiSettingsPopup.setVisible(true);
                        e.footer.midiSettingsPopup.showView(global);
                    });
                return std::make_unique<AloneScene<MidiSettingsComponent>>(
                    application, MidiSettingsComponent::designWidth, MidiSettingsComponent::designHeight,
                    [global](MidiSettingsComponent& popup) {
                        popup.showView(global);
                        popup.refreshTables();
                    });
            }};
}

} // namespace

std::vector<Subject> all(ZelvikAudioApplication& application)
{
    const double inTuneHz = 110.0;
    // A cent is 1/1200 of an octave: 110 Hz lowered by 30 cents is about 108.11 Hz. The mini
    // tuner's 12 cents upwards give about 110.77 Hz.
    const double flatHz = 110.0 * std::pow(2.0, -30.0 / 1200.0);
    return {tunerOverEditor(application, "TunerPopupInTuneOverEditor", inTuneHz),
            tunerAlone(application, "TunerPopupInTune", inTuneHz),
            tunerOverEditor(application, "TunerPopupFlatOverEditor", flatHz),
            tunerAlone(application, "TunerPopupFlat", flatHz),
            {"TunerMiniOverEditor",
             [&application](float) {
                 playToTuner(application, 110.0 * std::pow(2.0, 12.0 / 1200.0));
                 // The mini tuner is switched on only while the scene is built. The setting lives
                 // in the shared application, so it is cleared again before returning; otherwise
                 // later editors would show the mini tuner too.
                 application.setSessionMetadata(Vantor::String("TunerMiniVisibility"), Vantor::Variant(true));
                 auto scene = std::make_unique<EditorScene>(application, [](ZelvikAudioApplicationEditor&) {});
                 application.setSessionMetadata(Vantor::String("TunerMiniVisibility"), Vantor::Variant(false));
                 return scene;
             }},
            {"TunerMini",
             [&application](float) {
                 playToTuner(application, 110.0 * std::pow(2.0, 12.0 / 1200.0));
                 return std::make_unique<AloneScene<TunerMiniComponent>>(application, TunerMiniComponent::designWidth,
                                                                         TunerMiniComponent::designHeight);
             }},
            midiSettings(application, "MidiSettingsGlobalOverEditor", true, true),
            midiSettings(application, "MidiSettingsGlobal", true, false),
            midiSettings(application, "MidiSettingsPresetOverEditor", false, true),
            midiSettings(application, "MidiSettingsPreset", false, false),
            {"InputLevelPopupOverEditor",
             [&application](float) {
                 return std::make_unique<EditorScene>(application, [](ZelvikAudioApplicationEditor& e) {
                     e.footer.inputLevelListener.setVisible(true);
                 });
             }},
            {"InputLevelPopupAlone", [&application](float) {
                 return std::make_unique<AloneScene<InputLevelListenerComponent>>(
                     application, InputLevelListenerComponent::designWidth, InputLevelListenerComponent::designHeight);
             }}};
}

} // namespace FooterScreenshotSubjects
