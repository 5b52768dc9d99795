#pragma once

#include "dsp/AmpSimulatorProcessor.h"
#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/OnePoleHighPassFilter.h"
#include "dsp/ParametricIIRFilter.h"
#include "dsp/ParametricPushPullPentodeCoupledStages.h"
#include "dsp/TriodeStage.h"
#include "models/amp2/Amp2CleanChannel.h"
#include "models/amp2/Amp2CrunchUltraPreamp.h"
#include "models/amp2/Amp2CrunchUltraTonestack.h"
#include "models/amp2/Amp2InputFilter.h"
#include "models/amp2/Amp2PowerAmpReactive.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The "Amp 2" amplifier: a three-channel high-gain head (clean, crunch, ultra) sharing one input filter and one
    power amplifier, simulated at circuit level.

    Preamp, per sample: clean runs the input filter, the two clean circuits, a 10 Hz high-pass and the output shaper;
    crunch and ultra run the input filter, the channel's four-lane triode cascade (two samples of latency from its
    lane hand-overs), the channel's 10 Hz high-pass and the channel's tone stack with its volume. Power amp, per block:
   the triode pre-stage, the pre-stage reactive filter, a gain of 0.5, the table-driven push-pull stage and the
   post-stage reactive filter. The variants' gains are 0.01 (full amp), 0.5 (preamp only) and 0.00015 (power amp only).

    Parameters (normalised 0..1): 0 "Status", 1 "Channel", 2 to 5 the clean bass, mid, treble and volume, 6 to 10 the
    crunch gain, bass, mid, treble and volume, 11 to 15 the same for ultra, 16 "Master", 17 "Damping", 18 "Circuit
    Mode". Values outside 0..1 are clamped and NaN counts as 0 (as below 0.5 for "Status").

    Threads: applyParameterValue and setSpeakerLoad may run on any thread while blocks run. Resistances, the channel,
    the variant, the filter controls and the speaker load are stored atomically; the order-8 filters are recomputed
    and republished only by the audio thread at the start of its next block (by the calling thread at construction
    and in prepareSampleRate), so no coefficient set is computed by two threads at once. Speaker loads with a
    non-finite or negative entry are refused (the base's setSpeakerLoad). Processing allocates nothing. Instances
    are 32-byte aligned.
*/
class alignas(32) Amp2 : public AmpSimulatorProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 19;
    /** Index of "Circuit Mode" (normalised; default 0). */
    static constexpr int32_t circuitModeIndex = 18;

    /** Parameter indices. */
    enum ParameterIndex : int32_t
    {
        statusIndex,
        channelIndex,
        cleanBassIndex,
        cleanMidIndex,
        cleanTrebleIndex,
        cleanVolumeIndex,
        crunchGainIndex,
        crunchBassIndex,
        crunchMidIndex,
        crunchTrebleIndex,
        crunchVolumeIndex,
        ultraGainIndex,
        ultraBassIndex,
        ultraMidIndex,
        ultraTrebleIndex,
        ultraVolumeIndex,
        masterIndex,
        dampingIndex
    };

    /** The preamp channel. */
    enum class Channel : int32_t
    {
        clean = 0,
        crunch = 1,
        ultra = 2
    };

    /** The tone stacks' wrapper, playing the order-8 tone stack as factorized sections. */
    using ToneStackWrapper = FilterFactorizerWrapper<double, ParametricIIRFilter<double, 8, 4, TDFII, 0>, 8>;
    /** The reactive filters' wrapper, playing an order-8 filter as factorized sections. */
    using ReactiveWrapper = FilterFactorizerWrapper<double, ParametricIIRFilter<double, 8, 2, TDFII, 0>, 8>;

    /** The clean circuit 2 node voltages that the destructor logs, in volts. */
    struct CleanOperatingPoint
    {
        double vp1, vk1, vo1, vn1, vg2, vp2, vk2, vo2;

        /** A newline, then one line per value: label, " = ", the value as "%.15f", ";" and a newline. Allocates. */
        String toString() const;
    };

    /** Source resistance of the input filter (ohm). */
    static constexpr double inputSourceResistance = 5000.0;
    /** The pre-stage's plate resistor in parallel with its tube's plate resistance, which drives both reactive
        filters (ohm). */
    static constexpr double reactiveSourceResistance = 500000.0 / 13.0;
    /** The speaker load set at construction, in the cabinets' order. */
    static constexpr std::array<double, speakerLoadSize> defaultSpeakerLoad{
        32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0};

    /** Builds every stage at sampleRate (Hz), registers and applies the parameters (ultra channel, full amp) and
        sets the default speaker load. Message thread; allocates. */
    Amp2(const String& name, float sampleRate);

    /** Releases the stages and logs the clean operating point through the process logger (information level).
        Message thread; allocates. */
    ~Amp2() override;

    /** 2 samples on the crunch and ultra channels (the preamp's lane hand-overs), 0 on clean, in every variant. */
    float getProcessingLatency() const override;

    /** How long a channel switch crossfades from the channel left (both run on the filtered input meanwhile); 0,
        the default, switches at once. Not while the audio thread processes. */
    void setChannelFadeTime(double seconds) noexcept
    {
        channelFadeSeconds = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    }
    /** The channel the next block plays. Any thread. */
    Channel getChannel() const noexcept { return static_cast<Channel>(channel.load(std::memory_order_relaxed)); }

    /** The current clean circuit 2 node voltages. */
    CleanOperatingPoint getCleanOperatingPoint() const noexcept;

    // Inspection of the stages, for tests and benchmarks; change nothing through them while blocks run.
    const Amp2CleanChannel& getCleanChannel() const noexcept { return cleanChannel; }
    const Amp2CrunchUltraPreamp& getCrunchPreamp() const noexcept { return crunchPreamp; }
    const Amp2CrunchUltraPreamp& getUltraPreamp() const noexcept { return ultraPreamp; }
    const OnePoleHighPassFilter& getCrunchHighPass() const noexcept { return crunchHighPass; }
    const OnePoleHighPassFilter& getUltraHighPass() const noexcept { return ultraHighPass; }
    const Amp2InputFilter& getInputFilter() const noexcept { return *inputFilter; }
    TriodeStage& getTriodePreStage() noexcept { return *triodePreStage; }
    ParametricPushPullPentodeCoupledStages& getPushPullStages() noexcept { return *pushPullStages; }
    ToneStackWrapper& getCrunchToneStack() noexcept { return *crunchToneStack; }
    ToneStackWrapper& getUltraToneStack() noexcept { return *ultraToneStack; }
    ReactiveWrapper& getPreStageFilter() noexcept { return *preStageFilter; }
    ReactiveWrapper& getPostStageFilter() noexcept { return *postStageFilter; }
    const Amp2PowerAmpReactive& getPreStageReactive() const noexcept { return *preStageReactive; }
    const Amp2PowerAmpReactive& getPostStageReactive() const noexcept { return *postStageReactive; }

protected:
    /** Passes the rate to every stage and rescales the wrappers' crossfades to keep their duration. Called by the
        base only for a changed rate, while the audio thread does not process; allocates nothing. */
    void prepareSampleRate(float newRate) override;

    /** Returns every circuit, filter state and power stage to its construction state; controls, coefficients and
        the speaker load stay. Not while processing. */
    void resetState() noexcept override;

    /** Hands an accepted speaker load to both reactive filters; they recompute and republish at the next block,
        even when the values did not change. Any thread; allocates nothing. */
    void applySpeakerLoad(const double* load) noexcept override;

    /** Lets the four filter wrappers recompute from the controls and the speaker load written since the previous
        block and publish what changed. Audio thread at every block entry; the calling thread at construction and
        in prepareSampleRate. */
    void publishPendingCoefficients() noexcept override;

    /** The channel's preamp, the channel read once per block. Audio thread; in may equal out. */
    void processPreamp(const double* in, double* out, int32_t n) noexcept override;

    /** Pre-stage, pre-stage filter, gain 0.5, push-pull stage, post-stage filter. Audio thread; in may equal out. */
    void processPowerAmp(const double* in, double* out, int32_t n) noexcept override;

    /** The preamp, then the power amp on its output, with the same numbers as the two in turn. On a drive channel
        the pre-stage's solves run together with the preamp's (see runDriveChannelWithPreStage). Audio thread; in may
        equal out. */
    void processFullAmp(const double* in, double* out, int32_t n) noexcept override;

    /** Maps a normalised parameter value onto the circuit; an index outside 0..18 does nothing. Any thread;
        allocates nothing. */
    void applyParameterValue(int index, float value) noexcept override;

private:
    void createPowerStages();
    void createInputAndReactiveFilters();
    void createToneStacks();
    void processDriveChannel(Amp2CrunchUltraPreamp& preamp, OnePoleHighPassFilter& highPass,
                             ToneStackWrapper& toneStack, const double* in, double* out, int32_t n) noexcept;
    void runPreampChannel(Channel selected, const double* in, double* out, int32_t n) noexcept;
    // Audio thread: notes the channel a block plays; true while a switch crossfades.
    bool followChannel(Channel selected) noexcept;
    void runFilteredChannel(Channel c, const double* filtered, double* out, int32_t n) noexcept;
    void crossfadePreamp(Channel selected, const double* in, double* out, int32_t n) noexcept;
    // The power amp after the pre-stage: pre-stage filter, gain 0.5, push-pull stage, post-stage filter, in place.
    void finishPowerAmp(double* out, int32_t n) noexcept;
    // A drive channel's preamp and the pre-stage over a block, in place, in the baseline build and in an AVX2 build
    // (the same arithmetic); the body is forced inline into both.
    void runDriveChannelWithPreStage(Amp2CrunchUltraPreamp& preamp, OnePoleHighPassFilter& highPass,
                                     ToneStackWrapper& toneStack, const double* in, double* out, int32_t n) noexcept;
    [[gnu::target("avx2")]] void runDriveChannelWithPreStageAvx2(Amp2CrunchUltraPreamp& preamp,
                                                                 OnePoleHighPassFilter& highPass,
                                                                 ToneStackWrapper& toneStack, const double* in,
                                                                 double* out, int32_t n) noexcept;
    [[gnu::always_inline]] inline void driveChannelWithPreStage(Amp2CrunchUltraPreamp& preamp,
                                                                OnePoleHighPassFilter& highPass,
                                                                ToneStackWrapper& toneStack, const double* in,
                                                                double* out, int32_t n) noexcept;

    std::atomic<int32_t> channel{static_cast<int32_t>(Channel::ultra)};
    std::unique_ptr<Amp2InputFilter> inputFilter;
    std::unique_ptr<ToneStackWrapper> crunchToneStack;
    std::unique_ptr<ToneStackWrapper> ultraToneStack;
    std::unique_ptr<ReactiveWrapper> preStageFilter;
    std::unique_ptr<ReactiveWrapper> postStageFilter;
    Amp2PowerAmpReactive* preStageReactive = nullptr;
    Amp2PowerAmpReactive* postStageReactive = nullptr;
    Amp2CleanChannel cleanChannel;
    Amp2CrunchUltraPreamp crunchPreamp{Amp2CrunchUltraPreamp::Channel::crunch};
    Amp2CrunchUltraPreamp ultraPreamp{Amp2CrunchUltraPreamp::Channel::ultra};
    std::unique_ptr<TriodeStage> triodePreStage;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> pushPullStages;
    OnePoleHighPassFilter crunchHighPass;
    OnePoleHighPassFilter ultraHighPass;
    // Audio thread: the channel the last block played (-1 before the first), the channel a switch fades out from
    // (-1 for none) and how far that fade has come.
    double channelFadeSeconds = 0.0;
    int32_t playedChannel = -1;
    int32_t fadeFrom = -1;
    int32_t fadePosition = 0;
};

} // namespace Vantor
