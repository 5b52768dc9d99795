#pragma once

#include "app_framework/juce/AudioApplication.h"
#include "app_framework/juce/AudioApplicationEditor.h"
#include "assembly/ZelvikProductAssembly.h"
#include "core/MessageBroadcaster.h"
#include "product/ZelvikAudioProcessor.h"
#include "product/ZelvikController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace ControllerTesting {

/** Writes an archive for every model into the product's Resources folder, so that every model is available when
    the descriptors are first built in this process. Answers whether they are: false when an earlier test of the
    same process built them first (each test runs in a process of its own under ctest). */
bool installEveryArchive();

/** The slot controller's application as the product processor builds it, reduced to what the controller meets:
    the 193 host parameters from the default program, the in-memory bank "Oskevar", the session defaults, a
    MIDI-learn handler, the real chain, and the application messages 0 (after applying a program), 1 (before the
    state is saved) and 6 (a module's host parameter changed, while forwarding is on). Its block body runs the chain
    in stereo. It records the messages it sends.
*/
class ControllerTestApplication : public Vantor::juce_ext::AudioApplication, public Vantor::MessageBroadcaster
{
public:
    /** Built and bound as the product's constructor does, the current program applied. */
    ControllerTestApplication();
    ~ControllerTestApplication() override;

    const Vantor::AudioApplicationDescriptor* getApplicationDescriptor() const override;
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    void applyCurrentProgram() override;
    void prepareStateInformation() override;
    void parameterValueChanged(int index, float value) override;
    void onParameterValueChanged(int index, float value) override;
    void setSampleRate(float rate) override;
    void setMaximumBlockSize(int size) override;
    void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    /** Sends message 7, as the tuner binding does. */
    void requestTunerToggle();

    float hostValue(int index) const { return getParameters()[index]->getValue(); }
    void setHostValue(int index, float value) { getParameters()[index]->setValueNotifyingHost(value); }

    std::atomic<bool> moduleParameterForwarding{false};
    /** Message 6 broadcasts, counted on any thread. */
    std::atomic<int> moduleParameterMessages{0};
    ZelvikController controller{ZelvikProductAssembly::moduleTable()};
    ZelvikAudioProcessor audioProcessor;
};

/** A main editor reduced to what the controller uses: counts its view refreshes and tuner toggles and sends the
    editor messages, message 3 from its destructor. */
class TestMainEditor : public Vantor::juce_ext::AudioApplicationEditor, public Vantor::MessageBroadcaster
{
public:
    explicit TestMainEditor(ControllerTestApplication& application);
    ~TestMainEditor() override;

    void refreshAllViews() { ++refreshes; }
    void toggleTuner() { ++tunerToggles; }
    void send(int32_t type);

    int refreshes = 0;
    int tunerToggles = 0;
};

/** A module processor that notes how it is used: the blocks it processes, its resets and preparations, and any
    reset or preparation that happens while a block of it runs on another thread. Two inputs, two outputs, four
    parameters "Status", "A", "B", "C". */
class ProbeProcessor : public ZelvikModule::Processor
{
public:
    ProbeProcessor(const Vantor::String& name, float sampleRate);

    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    void processMonoToStereo(const double* input, double* outputL, double* outputR,
                             int32_t numSamples) noexcept override;
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using ZelvikModule::Processor::processMono;
    using ZelvikModule::Processor::processMonoToStereo;
    using ZelvikModule::Processor::processStereo;

    std::atomic<int> blocks{0};
    std::atomic<int> resets{0};
    std::atomic<int> preparations{0};
    std::atomic<int> usedWhileRunning{0};
    /** Set by the test: the application whose suspension each setSampleRate call (every placement into a graph
        makes one) records. */
    const juce::AudioProcessor* watchedApplication = nullptr;
    std::atomic<int> placements{0};
    std::atomic<int> placementsWhileSuspended{0};

    void setSampleRate(float rate) override;

protected:
    void resetState() noexcept override;
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t size) override;

private:
    void noteUse() noexcept;
    void runBlock(int32_t numSamples) noexcept;

    std::atomic<int> running{0};
};

/** The factory of the probe module, registered under model 8 ("Brantiq", which has no module of its own) as an
    effect: a plain panel and two probes. */
std::unique_ptr<ZelvikModule::Instance> createProbeModule(const Vantor::String& name);

/** A fresh application with every archive installed, the default program applied. */
class ControllerFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    ZelvikController& controller() { return application->controller; }
    ZelvikModule::Instance* slot(int32_t s)
    {
        return controller().getSlotInstance(static_cast<Zelvik::Slot::Value>(s));
    }
    /** The model name of the slot's instance, "" when empty. */
    std::string slotModelName(int32_t s);
    /** The current program's entry of the slot. */
    const Vantor::Variant& slotEntry(int32_t s);
    /** Sets the current program's entry of the slot without undo, as a loaded program would carry it. */
    void setSlotEntry(int32_t s, const Vantor::Variant& value);
    /** The JSON object of the instance's processor 0, as a slot entry. */
    static Vantor::Variant entryOf(const ZelvikModule::Instance& instance);
    /** A slot entry naming `model` with the listed parameter values. */
    static Vantor::Variant entryNaming(const char* model, std::initializer_list<std::pair<const char*, float>> values);
    int undoSteps() { return application->getUndoRedoHandler().getNumActions(); }

    static inline bool archivesInstalled = false;
    std::unique_ptr<ControllerTestApplication> application;
};

} // namespace ControllerTesting
