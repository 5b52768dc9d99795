#pragma once

#include "dsp/FilterFactorizerWrapper.h"
#include "dsp/LatestValueMailbox.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "dsp/ParametricPushPullPentodeCoupledStages.h"
#include "models/amp3/Amp3InputFilter.h"
#include "models/amp3/Amp3PowerAmpReactive.h"
#include "models/amp3/Amp3PushPullTables.h"

#include <array>
#include <atomic>
#include <memory>

namespace Vantor {

/** Amp 3's power amplifier, per block: the reactive filter ahead of the output tubes (circuit variant 0), the gain
    0.8, the push-pull pentode stages of the selected supply (nominal 460 V or reduced 414 V), the gain 1.25, the
    reactive filter behind the tubes (variant 2) and a first-order low shelf (+3 dB, quality 2) run in direct form I
    and blended with its input by a mix weight of 1.

    The section also builds the amplifier's input filter, which runs in the preamp: the owner reaches it through
    getInputFilter; setSampleRate and reset include it.

    Threads. The reactive controls, the speaker load, the shelf frequency and the supply may be changed from any
    thread at any time; they only store values. The audio thread turns them into coefficients at the start of its
    next processPowerAmp call, so every coefficient set is computed by one thread and never read half-written.
    Construction, setSampleRate and reset run while the audio thread does not process; construction allocates,
    everything else does not.
*/
class Amp3PowerAmp
{
public:
    using Supply = Amp3PushPullTables::Supply;
    using ReactiveWrapper = FilterFactorizerWrapper<double, Amp3PowerAmpReactive, 9>;
    using SpeakerLoad = Amp3PowerAmpReactive::SpeakerLoad;

    /** Gain between the first reactive filter and the push-pull stages, and its inverse after them. */
    static constexpr double driveGain = 0.8;
    static constexpr double recoveryGain = 1.25;
    /** Drive resistance of the input filter (ohms). */
    static constexpr double inputDriveResistance = 5000.0;
    /** Reactive-filter crossfades: duration (ms), root movement (rad/s) that starts one. */
    static constexpr float reactiveCrossfadeMs = 150.0f;
    static constexpr double reactiveRootChangeThreshold = 2.0;
    /** The output shelf's design: type, quality, linear gain (+3 dB), frequency at construction (Hz). */
    static constexpr MatchedBiquadCoefficients::Type shelfType = MatchedBiquadCoefficients::Type::lowShelfFirstOrder;
    static constexpr float shelfQuality = 2.0f;
    static constexpr float shelfGain = 1.4125375747680664f;
    static constexpr float initialShelfFrequencyHz = 630.0f;

    /** Builds both push-pull sets with their stored tables (nominal selected), then the input filter and both reactive
        filters with their 150 ms crossfades, and the output shelf at 630 Hz, all at sampleRateHz and at rest.
        Allocates; a failure propagates and releases what was built. */
    explicit Amp3PowerAmp(float sampleRateHz);
    ~Amp3PowerAmp();
    Amp3PowerAmp(const Amp3PowerAmp&) = delete;
    Amp3PowerAmp& operator=(const Amp3PowerAmp&) = delete;

    /** The input filter, both reactive filters (bilinear step only; each crossfade keeps its duration and the new
        sections follow at the next block), both push-pull sets and the shelf take the rate (Hz). States are kept.
        While the audio thread does not process; no allocation. */
    void setSampleRate(float rateHz);

    /** The input filter, every section of both reactive filters, both push-pull sets (to their primed rest) and the
        shelf memory back to rest. Controls, load, supply and coefficients are kept. While the audio thread does not
        process; no allocation. */
    void reset() noexcept;

    /** Writes control index (0 channel-1 switch, 1 presence, 2 mode-2 switch, 3 master value; others are ignored) of
        both reactive filters, limited to 0..1 (NaN as 0); they publish new coefficients only when the value changes
        them. Any thread; no allocation, no lock. */
    void setReactiveControl(int index, float value) noexcept;

    /** Hands both reactive filters a speaker load ("R0" .. "L3", 11 values); they take it at the start of the next
        block and republish their coefficients even when it equals the current one. A null pointer or a load with a
        non-finite or negative entry, or a zero where the filters read one, is refused (false) and the last good load
        stays; so does a load that would make a filter unstable, silently at the next block. Any thread; no
        allocation, no lock. */
    bool setSpeakerLoad(const double* load) noexcept;

    /** Moves the shelf frequency (Hz; the channel set-ups use 10, 50 and 630); the shelf is redesigned at the start
        of the next block. A value that is not finite and positive is refused (false). Any thread; no allocation. */
    bool setShelfFrequency(float frequencyHz) noexcept;

    /** Selects the push-pull set the following blocks run; the other set keeps its state. Any thread. */
    void selectSupply(Supply supply) noexcept;

    /** Takes the shelf frequency and the reactive controls and loads written since the last call and publishes the
        resulting coefficients. processPowerAmp does this first; an owner may call it at its block entry, and while
        no block runs (after construction or a rate change) from its own thread. No allocation, no lock. */
    void publishPendingCoefficients() noexcept;

    /** output[i] for i < count from input[i] (the same buffer allowed), after publishPendingCoefficients. A count of
        0 or less runs no sample work and skips the shelf, but both reactive filters still take new coefficients.
        Audio thread; no allocation, no lock. */
    void processPowerAmp(const double* input, double* output, int count) noexcept;

    /** The input filter the section built; the owner runs it sample by sample in the preamp. */
    Amp3InputFilter& getInputFilter() noexcept { return *inputFilter; }

    /** The reactive filters ahead of (A) and behind (B) the push-pull stages. Their controls and loads are written
        through this class; their cascades belong to the audio thread. */
    ReactiveWrapper& getPowerAmpFilterA() noexcept { return *powerAmpFilterA; }
    ReactiveWrapper& getPowerAmpFilterB() noexcept { return *powerAmpFilterB; }

    /** The two push-pull sets and the one the next block runs. */
    ParametricPushPullPentodeCoupledStages& getPushPull(Supply supply) noexcept
    {
        return supply == Supply::nominal ? *pushPullNominal : *pushPullReduced;
    }
    ParametricPushPullPentodeCoupledStages& getActivePushPull() noexcept
    {
        return *activePushPull.load(std::memory_order_relaxed);
    }

    /** The output shelf: design, coefficients and direct-form-I memory (x1, x2, y1, y2). Audio-thread state; read it
        only while no block runs. */
    const MatchedBiquadCoefficients& getOutputShelf() const noexcept { return outputShelf; }

private:
    void createPowerStages(float sampleRateHz);
    void createInputAndPowerAmpFilters(float sampleRateHz);
    void runOutputShelf(double* buffer, int count) noexcept;

    std::unique_ptr<Amp3InputFilter> inputFilter;
    std::unique_ptr<ReactiveWrapper> powerAmpFilterA;
    std::unique_ptr<ReactiveWrapper> powerAmpFilterB;
    std::atomic<ParametricPushPullPentodeCoupledStages*> activePushPull{nullptr};
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> pushPullReduced;
    std::unique_ptr<ParametricPushPullPentodeCoupledStages> pushPullNominal;
    MatchedBiquadCoefficients outputShelf;
    LatestValueMailbox<float> requestedShelfFrequencies;
};

} // namespace Vantor
