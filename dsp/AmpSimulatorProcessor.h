#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor {

template <typename T>
class AmpSimulatorProcessor;

/** Common base of the amplifier models: a mono double-precision processor with parameters and programs that splits
    an amplifier into a preamp and a power amp supplied by the model.

    It keeps three processing variants, each a stage routine with its own output gain, and runs the selected one as
    its mono kernel:

    | index | variant         | routine           | gain  |
    |-------|-----------------|-------------------|-------|
    | 0     | full amplifier  | processFullAmp    | 0.001 |
    | 1     | preamp only     | processPreamp     | 1.0   |
    | 2     | power amp only  | processPowerAmp   | 0.001 |

    The routines are virtual, so a model's stages run in every variant; the full amplifier runs the power amp in
    place on the preamp's output. The full amplifier is selected at construction.

    Every block first flushes denormals to zero (ScopedNoDenormals) and replaces each non-finite input sample by 0,
    counting it, so that no filter or solver state of the model is poisoned by a bad input sample; then the model
    publishes its pending coefficients (publishPendingCoefficients) before its stages run.

    The processing latency is 0 here; each model reports its own through getProcessingLatency. Models react to their
    parameters through the ProgrammableComponent hooks, as any programmable processor does.

    Threads: blocks run on the audio thread; the variant and the speaker load may be set from any thread, the variant
    is read once per block. Controls and speaker loads reach the model's circuit filters as atomically stored values
    that the audio thread turns into coefficients at its next block entry, so coefficient sets are computed by one
    thread only. The gains are set by the model while it is not processing.
*/
template <>
class AmpSimulatorProcessor<double> : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** Indices into the variant table. */
    enum class Variant : int32_t
    {
        FullAmp = 0,
        PreampOnly = 1,
        PowerAmpOnly = 2
    };

    /** Number of speaker-load values passed to setSpeakerLoad. */
    static constexpr int speakerLoadSize = 11;

    /** Builds the processor part with (numInputs, numOutputs, sampleRate in Hz) and the programmable part with (name,
        numParameters) placeholders, fills the variant table and selects the full amplifier. Allocates. */
    AmpSimulatorProcessor(const String& name, int32_t numParameters, int32_t numInputs, int32_t numOutputs,
                          float sampleRate);

    ~AmpSimulatorProcessor() override;

    /** Takes the speakerLoadSize speaker-load values mixed from the cabinets, in the order the power-amp filters
        expect them. A null pointer or a load with an entry that is not finite or is negative is refused: the result
        is false and the model keeps the last load it accepted. Otherwise the model receives it through
        applySpeakerLoad and the result is true. Any thread (the cabinet stage on the message thread, an automated
        cabinet balance on the audio thread); no allocation, no lock. */
    bool setSpeakerLoad(const double* load) noexcept;

    /** True when load is not null and its speakerLoadSize entries are all finite and not negative. */
    static bool isAcceptableSpeakerLoad(const double* load) noexcept;

    /** Selects the variant that the following blocks run. An index outside the table is refused (false, nothing
        changes). Any thread; allocates nothing. */
    bool setProcessingVariant(Variant variant) noexcept;

    /** The selected variant. Any thread. */
    Variant getProcessingVariant() const noexcept;

    /** The number of non-finite input samples replaced by 0 since construction. Any thread. */
    int64_t getNonFiniteInputCount() const noexcept { return nonFiniteInputs.load(std::memory_order_relaxed); }

protected:
    /** Receives an accepted speaker load (speakerLoadSize values, valid only during the call). A model hands it to its
        power-amp filters (which take it over atomically and recompute at the next publishPendingCoefficients);
        nothing happens here. Any thread; must not allocate or lock. */
    virtual void applySpeakerLoad(const double* load) noexcept;

    /** Runs at the start of every processed block, on the audio thread, before the stages: a model lets its filters
        take the controls and speaker loads written since the previous block and publish their coefficients here, so
        that only the audio thread computes them while it runs. A model also calls it from prepareSampleRate and
        from its constructor, while no block runs. Nothing happens here; must not allocate or lock. */
    virtual void publishPendingCoefficients() noexcept;

    /** One entry of the variant table: the stage routine it runs and the gain applied to that routine's output. */
    struct ProcessingVariant
    {
        void (AmpSimulatorProcessor::*operation)(const double* in, double* out, int32_t n) noexcept;
        double gain;
    };

    /** The preamp stage; copies in to out here. Every model overrides it. Audio thread; in may equal out. */
    virtual void processPreamp(const double* in, double* out, int32_t n) noexcept;

    /** The power-amp stage; copies in to out here. Every model overrides it. Audio thread; in may equal out. */
    virtual void processPowerAmp(const double* in, double* out, int32_t n) noexcept;

    /** processPreamp from in to out, then processPowerAmp in place on out. Audio thread; in may equal out. */
    virtual void processFullAmp(const double* in, double* out, int32_t n) noexcept;

    /** The mono double kernel: flushes denormals, replaces non-finite input samples by 0, calls
        publishPendingCoefficients, runs the selected variant
        from the input to out and multiplies its n output samples by the variant's gain (none when n is 0 or less). A
        stored index outside the table runs the full amplifier. Audio thread; allocates nothing. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;

    /** The variant table; a model may change the gains while it is not processing. */
    std::array<ProcessingVariant, 3> variants;

    /** Index of the selected variant; a model may store into it directly. Read once per block. */
    std::atomic<int32_t> currentVariant{static_cast<int32_t>(Variant::FullAmp)};

private:
    std::atomic<int64_t> nonFiniteInputs{0};
};

} // namespace Vantor
