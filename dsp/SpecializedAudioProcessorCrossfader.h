#pragma once

#include "dsp/ConcurrentObject.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vantor {

template <typename T>
class SpecializedAudioProcessorCrossfader;

/** A programmable processor around two copies of one programmable float processor that changes registered
    parameters without a click (an impulse-response position, for instance).

    It mirrors the current copy's parameters and metadata. A change of a registered parameter is published to the
    audio thread and picked up at the start of the next block that finds no fade running: when it differs from the
    current copy's value the idle copy takes it, both copies run while the output fades from the current to the
    idle copy along the gain curve, and after the fade length the copies swap roles, the old copy takes the new
    value and is reset. Changes published during a fade wait for its end; several collapse to the last. Other
    parameters and all metadata go to both copies at once.

    A copy that prepares a new value in the background (a rebuilt impulse response) can hold the fade back through
    isCopyReady: the fade starts at the first block at which the idle copy is ready, and after a fade in which the
    old copy took new values, the next change is picked up only once that copy is ready. In the base every copy is
    ready at once, so a fade starts in the block that picks up its change.

    Threads: applyParameterValue (through setParameterValue) on one control thread at a time, or the audio thread;
    blocks on the audio thread; configuration while not processing. Processing allocates nothing.
*/
template <>
class SpecializedAudioProcessorCrossfader<float> : public ProgrammableSpecializedAudioProcessor<float>
{
public:
    using Inner = ProgrammableSpecializedAudioProcessor<float>;

    /** One published change: parameter index and new normalised value. */
    struct ParameterChange
    {
        int32_t parameter = 0;
        float value = -1.0f;
    };

    /** Takes ownership of both copies; the current copy's channel counts, rate, name, parameters, metadata and
        modes; a fade of crossfadeMs rounded up to whole samples (at least one); curve as CrossfadeCurve. Allocates. */
    SpecializedAudioProcessorCrossfader(std::unique_ptr<Inner> current, std::unique_ptr<Inner> idle, float crossfadeMs,
                                        int32_t curve);

    /** Deletes the idle copy, then the current one. */
    ~SpecializedAudioProcessorCrossfader() override;

    /** Registers a parameter index to be crossfaded (once; repeats are ignored). Allocates; not while processing. */
    void addCrossfadedParameter(int32_t index);

    /** The copy heard now, and the other one. Any thread; the roles swap on the audio thread at the end of a fade. */
    Inner& getCurrent() noexcept { return *copies[currentIndex.load(std::memory_order_relaxed)]; }
    Inner& getIdle() noexcept { return *copies[1 - currentIndex.load(std::memory_order_relaxed)]; }
    const Inner& getCurrent() const noexcept { return *copies[currentIndex.load(std::memory_order_relaxed)]; }
    bool isFading() const noexcept { return phase == Phase::fading; }
    /** Whether a picked-up change waits for the idle copy to be ready before its fade starts. */
    bool isWaitingToFade() const noexcept { return phase == Phase::starting; }

    /** Ends any fade and gives both copies the newest value of every crossfaded parameter at once, without a fade:
        what the copies need before a first block. Only while the audio thread does not process; allocates
        nothing. */
    void settle() noexcept;
    int32_t getLength() const noexcept { return length; }

    /** The current copy's layout support. */
    bool getLayoutSupport(int32_t layout) const override;
    /** A crossfader reports no latency of its own. */
    float getProcessingLatency() const override { return 0.0f; }
    float getBypassLatency() const override { return 0.0f; }

    bool validateParameterValue(int index, float value) noexcept override;
    Result validateMetadata(const String& key, const Variant& value) override;
    /** A registered parameter is published for the next block; any other goes to both copies now. */
    void applyParameterValue(int index, float value) noexcept override;
    void parameterDefaultValueChanged(int index, float value) override;
    void parameterRangeChanged(int index, const ParameterRange<float>& range) override;
    void defaultsStored() override;
    void applyMetadata(const String& key, const Variant& value) override;

protected:
    void prepareSampleRate(float rate) override;
    void prepareBlockSize(int32_t size) override;
    void resetState() noexcept override;
    void tempoChanged(float bpm) noexcept override;
    void overrideModeChanged(int32_t newMode) noexcept override;
    void modeChanged(int32_t newMode) noexcept override;
    void layoutChanged(int32_t layout) noexcept override;

    void processMono(const float* input, float* output, int32_t numSamples) noexcept override;
    void processMonoToDualMono(const float* input, float* output0, float* output1,
                               int32_t numSamples) noexcept override;
    void processMonoToStereo(const float* input, float* output0, float* output1, int32_t numSamples) noexcept override;
    void processStereo(const float* inputL, const float* inputR, float* outputL, float* outputR,
                       int32_t numSamples) noexcept override;
    void processStereoAlternative(const float* inputL, const float* inputR, float* outputL, float* outputR,
                                  int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<float>::processMono;
    using ProgrammableSpecializedAudioProcessor<float>::processMonoToDualMono;
    using ProgrammableSpecializedAudioProcessor<float>::processMonoToStereo;
    using ProgrammableSpecializedAudioProcessor<float>::processStereo;
    using ProgrammableSpecializedAudioProcessor<float>::processStereoAlternative;

    /** Whether copy is ready to be heard with the values it was given. Asked on the audio thread at the start of a
        block, at most once per block, for the idle copy only; true in the base. */
    virtual bool isCopyReady(Inner& copy) noexcept;

    /** Called on the audio thread on the idle copy right before it takes the first of the changes of a new fade;
        nothing in the base. */
    virtual void copyWillTakeChanges(Inner& copy) noexcept;

private:
    enum class Phase
    {
        idle,     ///< changes are picked up at the next block
        starting, ///< the idle copy has taken changes; the fade starts once it is ready
        fading,   ///< both copies run and the output fades to the idle copy
        settling  ///< after a fade, the old copy took new values; changes wait until it is ready
    };

    struct Registered
    {
        int32_t index;
        std::unique_ptr<ConcurrentObject<ParameterChange>> changes;
    };
    struct AlignedDelete
    {
        void operator()(float* p) const noexcept;
    };

    template <int Layout>
    void fade(const float* inputL, const float* inputR, float* output0, float* output1, int32_t numSamples) noexcept;
    void pickUpChanges() noexcept;
    void advancePhase() noexcept;
    void finishFade() noexcept;

    // The copies never move; only the index of the one heard changes, so other threads can reach both safely.
    std::unique_ptr<Inner> copies[2];
    std::atomic<int> currentIndex{0};
    std::vector<Registered> parameterChanges;
    bool crossfadeParameterChanges = true;
    Phase phase = Phase::idle;
    bool copyStateOnStart = false;
    int32_t curve;
    int32_t length;
    int32_t position = 0;
    float step;
    std::unique_ptr<float[], AlignedDelete> scratchLeft;
    std::unique_ptr<float[], AlignedDelete> scratchRight;
    int32_t scratchCapacity = 0;
};

} // namespace Vantor
