#pragma once

#include "dsp/AmpSimulatorProcessor.h"
#include "dsp/FilterFactorizerWrapper.h"
#include "models/amp1/Amp1FXLoop.h"
#include "models/amp1/Amp1InputFilter.h"
#include "models/amp1/Amp1PowerAmp.h"
#include "models/amp1/Amp1PowerAmpReactive.h"
#include "models/amp1/Amp1Preamp.h"
#include "models/amp1/Amp1Tonestack.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace Vantor {

/** The "Amp 1" amplifier: a circuit-level model of a two-channel (rhythm and lead) high-gain tube head on one mono
    double-precision channel. The preamp (input network, the selected channel's pipelined triode stages, the shared
    stages, tone stack, output curve and effects-loop network) feeds the power amp (input curve, reactive load ahead
    of and behind the push-pull output tubes). "Circuit Mode" selects the full amp, the preamp alone or the power amp
    alone through the base's processing variants.

    Sixteen parameters, normalised 0..1 (index, name, default): 0 "Status" 1, 1 "Channel" 1, 2 "Input Mode" 1,
    3 "Rhythm Pre Gain" 0.5, 4 "Rhythm Bright" 0, 5 "Rhythm Crunch" 1, 6 "Lead Pre Gain" 0.5, 7 "Low" 0.5, 8 "Mid" 0.5,
    9 "High" 0.5, 10 "Rhythm Post Gain" 0.25, 11 "Lead Post Gain" 0.25, 12 "Presence" 0.5, 13 "Resonance" 0.5,
    14 "Circuit Mode" 0, 15 "Load Mix" 1 (stored with programs, applies nothing).

    Threads: parameter changes and setSpeakerLoad may come from any thread while blocks run; they store relaxed
    values and the audio thread takes them up at the next block or sample, recomputing filter coefficients itself at
    block start. Construction, setSampleRate and reset run while no block is processed. Nothing allocates after
    construction. Instances are 32-byte aligned for the four-lane solver vectors.
*/
class alignas(32) Amp1 : public AmpSimulatorProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 16;
    /** Parameter indices. */
    enum Parameter : int32_t
    {
        status,
        channel,
        inputMode,
        rhythmPreGain,
        rhythmBright,
        rhythmCrunch,
        leadPreGain,
        low,
        mid,
        high,
        rhythmPostGain,
        leadPostGain,
        presence,
        resonance,
        circuitMode,
        loadMix
    };
    /** Index of "Circuit Mode" (normalised; default 0). */
    static constexpr int32_t circuitModeIndex = circuitMode;
    /** Processing latency in samples: the channel stages hand the signal on from lane to lane. */
    static constexpr float latencySamples = 3.0f;
    /** Gains of the full-amp, preamp-only and power-amp-only variants. */
    static constexpr std::array<double, 3> variantGains{0.0025, 1.0, 0.00015};
    /** The speaker load the processor starts with, in the cabinets' order. */
    static constexpr std::array<double, speakerLoadSize> constructionSpeakerLoad{
        32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0};
    /** Reactive-filter crossfade (ms) and the source resistance of the stage driving them (ohm). */
    static constexpr double reactiveCrossfadeMs = 150.0;
    static constexpr double reactiveCircuitConstant = 32567.049808429118;
    /** Source resistances of the effects-loop network and the tone stack (ohm). */
    static constexpr double fxLoopSourceResistance = 615.0533818820694;
    static constexpr double toneStackSeriesResistance = 12000.0;
    /** Rhythm-channel component values the switches write (ohms, farads). */
    static constexpr double brightCapacitance = 4.7e-10;
    static constexpr double crunchOnOhms = 2.2e6;
    static constexpr double crunchOffOhms = 470e3;
    static constexpr double crunchOnCa = 4.7e-10;
    static constexpr double crunchOffCa = 2.7e-10;
    static constexpr double crunchOffCs = 1e-07;

    using ToneStack = FilterFactorizerWrapper<double, Amp1Tonestack, Amp1Tonestack::order>;
    using Reactive = FilterFactorizerWrapper<double, Amp1PowerAmpReactive, Amp1PowerAmpReactive::order>;

    /** Builds the complete processor at sampleRate (Hz) with every default applied: active, lead channel, full amp,
        the construction speaker load in both reactive filters. Message thread; allocates. */
    Amp1(const String& name, float sampleRate);

    /** Deletes the owned filters and stages. */
    ~Amp1() override;

    /** Always latencySamples, whatever the channel and variant. */
    float getProcessingLatency() const override { return latencySamples; }

    /** How long a channel switch crossfades from the channel left to the channel taken; 0, the default, switches at
        once inside one preamp. With a fade time each channel plays through its own preamp and circuit filters, which
        keep their state while the other channel plays; during the fade both run on the same input. Not while the
        audio thread processes. */
    void setChannelFadeTime(double seconds) noexcept
    {
        channelFadeSeconds = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    }

    /** Inspection for tests and the benchmark (the preamp path playing now); change nothing through them while blocks
        run. */
    const Amp1Preamp& getPreamp() const noexcept
    {
        return playing.load(std::memory_order_relaxed) == 0 ? preamp : fadePreamp;
    }
    const Amp1PowerAmp& getPowerAmp() const noexcept { return *powerAmp; }
    const Amp1InputFilter& getInputFilter() const noexcept
    {
        return playing.load(std::memory_order_relaxed) == 0 ? *inputFilter : *fadeInputFilter;
    }
    const Amp1FXLoop& getFXLoop() const noexcept
    {
        return playing.load(std::memory_order_relaxed) == 0 ? *fxLoop : *fadeFxLoop;
    }
    const ToneStack& getToneStack() const noexcept
    {
        return playing.load(std::memory_order_relaxed) == 0 ? *toneStack : *fadeToneStack;
    }
    const Reactive& getReactiveFilterA() const noexcept { return *reactiveA; }
    const Reactive& getReactiveFilterB() const noexcept { return *reactiveB; }
    /** The channel selector: 0 rhythm, 1 lead. */
    int getChannel() const noexcept { return selectedChannel.load(std::memory_order_relaxed); }
    /** True while a channel switch crossfades. Audio thread, or while no block runs. */
    bool isChannelFading() const noexcept { return fadingFrom >= 0; }
    /** Blocks (or preparations) at whose start a posted speaker load was published; the reactive filters publish
        every posted load, changed or not. Any thread. */
    std::uint64_t getSpeakerLoadPublications() const noexcept
    {
        return loadPublications.load(std::memory_order_relaxed);
    }
    /** The variant gains in use (full amp, preamp only, power amp only). */
    double getVariantGain(Variant variant) const noexcept { return variants[static_cast<std::size_t>(variant)].gain; }

protected:
    void prepareSampleRate(float rate) override;
    void resetState() noexcept override;
    void processPreamp(const double* in, double* out, int32_t n) noexcept override;
    void processPowerAmp(const double* in, double* out, int32_t n) noexcept override;
    void applyParameterValue(int index, float value) noexcept override;
    /** Posts an accepted load (see AmpSimulatorProcessor::setSpeakerLoad) to both reactive filters. Any thread. */
    void applySpeakerLoad(const double* load) noexcept override;
    /** The input filter, tone stack and both reactive filters take their written controls and loads and publish.
        Audio thread at block start; the constructing or preparing thread otherwise. */
    void publishPendingCoefficients() noexcept override;

private:
    void updateMasterScale() noexcept;
    // Audio thread at block start: hands a changed channel to the other preamp path and starts the fade into it.
    void followChannel() noexcept;
    // One preamp path (0 the first, 1 the one a fade brings in) over n samples; in may equal out.
    void runPreampPath(int path, const double* in, double* out, int32_t n) noexcept;
    Amp1Preamp& preampOf(int path) noexcept { return path == 0 ? preamp : fadePreamp; }
    ToneStack& toneStackOf(int path) noexcept { return path == 0 ? *toneStack : *fadeToneStack; }

    std::unique_ptr<Amp1FXLoop> fxLoop;
    std::unique_ptr<Amp1InputFilter> inputFilter;
    std::unique_ptr<ToneStack> toneStack;
    std::unique_ptr<Reactive> reactiveA;
    std::unique_ptr<Reactive> reactiveB;
    Amp1Preamp preamp;
    // The second preamp path, with its own circuit filters: every control reaches both paths alike, the channel only
    // the path that plays it. Only used with a channel fade time.
    std::unique_ptr<Amp1FXLoop> fadeFxLoop;
    std::unique_ptr<Amp1InputFilter> fadeInputFilter;
    std::unique_ptr<ToneStack> fadeToneStack;
    Amp1Preamp fadePreamp;
    std::unique_ptr<Amp1PowerAmp> powerAmp;
    std::atomic<std::uint64_t> loadPublications{0};
    std::atomic<int> selectedChannel{1};
    double channelFadeSeconds = 0.0;
    // The path playing: changed by the audio thread only (never without a fade time), read by the inspection calls.
    std::atomic<int> playing{0};
    // Audio thread (any thread without a fade time): the path a fade leaves (-1: none), the fade's position and
    // length, and the "Channel" value each path's tone stack has.
    int fadingFrom = -1;
    std::int32_t fadePosition = 0;
    std::int32_t fadeLength = 1;
    std::array<float, 2> toneChannelValue{0.0f, 0.0f};
};

} // namespace Vantor
