#pragma once

#include "dsp/DelayLine.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "models/pedals_effects/BaseMultichannelDelayEffect.h"
#include "models/pedals_effects/Oscillator.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The filtered ping-pong delay, over the sample type and the delay-line type. */
template <typename T, template <typename> class Line>
class FilteredPingPongDelayEffect;

/** A two-line echo: each channel's line feeds back into itself or, with "Ping Pong", into the other line. What is
    heard is read at a position a low-frequency oscillator pulls slightly nearer, then low-passed and high-passed, and
    mixed with the dry input. The feedback path itself is neither filtered nor modulated.

    Parameters 8 to 13: "HPF Frequency", "LPF Frequency", "Ping Pong", "Modulation Rate", "Modulation Depth",
    "Modulation Type". Frequencies, depth, rate and waveform are relaxed atomics that the kernels apply at the start of
    each block (the filters are redesigned there when their frequency changed); the routine pair (ping-pong or normal)
    is an index swapped atomically. Processing is in place allowed, zero latency, and allocates nothing.
*/
template <>
class FilteredPingPongDelayEffect<double, DelayLine> : public BaseMultichannelDelayEffect<double, 2, DelayLine>
{
public:
    using Base = BaseMultichannelDelayEffect<double, 2, DelayLine>;

    static constexpr int32_t numParameters = 14;
    static constexpr int32_t hpfFrequencyIndex = 8;
    static constexpr int32_t lpfFrequencyIndex = 9;
    static constexpr int32_t pingPongIndex = 10;
    static constexpr int32_t modulationRateIndex = 11;
    static constexpr int32_t modulationDepthIndex = 12;
    static constexpr int32_t modulationTypeIndex = 13;

    /** Two inputs and two outputs at sampleRate (Hz); "Delay Time" spans minimumDelayMs to maximumDelayMs. Parameters
        registered and applied. Message thread; allocates. */
    FilteredPingPongDelayEffect(const String& name, double minimumDelayMs, double maximumDelayMs, float sampleRate);

    ~FilteredPingPongDelayEffect() override;

    /** Largest pull of the read position at "Modulation Depth" 1, in samples: a 5000th of the maximum delay (0.4 ms
        for 2 s). */
    int32_t getMaxModulationSamples() const noexcept { return maxModulationSamples; }

protected:
    void applyParameterValue(int index, float value) noexcept override;
    void prepareSampleRate(float rate) override;
    void clearState() noexcept override;

    /** The left line alone, in normal routing. Audio thread; no allocation. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    /** The mono input to both lines (normal) or to the left line only (ping-pong). Audio thread; no allocation. */
    void processMonoToStereo(const double* input, double* outputL, double* outputR,
                             int32_t numSamples) noexcept override;
    /** Each line its own channel. Audio thread; no allocation. */
    void processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                       int32_t numSamples) noexcept override;
    using Base::processMono;
    using Base::processMonoToStereo;
    using Base::processStereo;

private:
    // Values of one block, taken once at its start.
    struct BlockValues
    {
        double feedback;
        double wet;
        double dry;
        double pull; ///< modulation depth x maximum pull, in samples
    };

    BlockValues startBlock() noexcept;
    template <bool PingPong>
    void runMonoToStereo(const double* input, double* outputL, double* outputR, int32_t numSamples) noexcept;
    template <bool PingPong>
    void runStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                   int32_t numSamples) noexcept;
    void designFilters(float hpfHz, float lpfHz) noexcept;
    static int32_t waveformOf(float normalised) noexcept;

    // Audio-thread state.
    MatchedBiquadCoefficients highPass[2];
    MatchedBiquadCoefficients lowPass[2];
    LFO<double> modulators[2] = {LFO<double>(Oscillator<double>::Sine, 1.0, 44100.0f, 0.5),
                                 LFO<double>(Oscillator<double>::Sine, 1.0, 44100.0f, 0.5)};
    float appliedHpfHz = 0.0f;
    float appliedLpfHz = 0.0f;
    double appliedRateHz = 1.0;
    uint32_t appliedWaveformChanges = 0;
    int32_t maxModulationSamples = 0;

    // Values handed over from the parameter threads.
    std::atomic<int32_t> pingPong{1};
    std::atomic<float> hpfHz{10.0f};
    std::atomic<float> lpfHz{22000.0f};
    std::atomic<double> modulationRateHz{0.1};
    std::atomic<double> modulationDepth{0.0};
    std::atomic<int32_t> modulationWaveform{Oscillator<double>::Sine};
    std::atomic<uint32_t> waveformChanges{0};
};

} // namespace Vantor
