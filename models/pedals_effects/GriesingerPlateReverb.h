#pragma once

#include "dsp/DelayLine.h"
#include "models/pedals_effects/AllPassFilter.h"
#include "models/pedals_effects/FractionalTappedDelayLine.h"
#include "models/pedals_effects/Oscillator.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace Vantor {

/** The sound-producing core of the plate reverb: a pre-delay, an input low-pass and high-pass, four input diffusers,
    a figure-of-eight tank of two cross-coupled halves (a modulated diffuser, a delay, damping, the decay gain, a
    decay diffuser and a second delay each), fourteen fractional output taps, and an early-reflection section of two
    tapped delay lines, mixed with the dry signal. Double precision, per sample.

    Threads: processing on the audio thread; setParameter on whichever thread applies the effect's parameters, at the
    same time as processing and without a lock. Every control it writes is a relaxed atomic, read by the audio thread
    from the next sample on (a one-pole pair b, a may be seen half-updated for one sample, which is harmless); a new
    pre-delay and new modulation settings are taken up by the audio thread at the start of its next block. No line
    grows in setParameter: the pre-delay line holds 200 ms at the prepared rate. Construction, setSampleRate,
    copyStateFrom and the Size control run outside processing and may allocate; processing and reset never do.
*/
template <typename T>
class GriesingerPlateReverb
{
public:
    /** The early-reflection taps of both sides: times in ms and gains. */
    struct EarlyReflectionPattern
    {
        /** Five taps per side. */
        EarlyReflectionPattern();

        std::vector<double> leftTimesMs;
        std::vector<double> rightTimesMs;
        std::vector<double> leftGains;
        std::vector<double> rightGains;
    };

    /** The construction record; the default values are the standard plate. */
    struct Settings
    {
        int32_t modulationWaveform = 0;
        double modulationRateScale = 5.0;
        double modulationDepthScale = 0.5;
        double preDelay = 10.0;
        std::array<double, 4> tankDelays{149.62534, 124.99579, 141.6955, 106.28003};
        std::array<double, 4> inputDiffusion{0.75, 0.75, 0.625, 0.625};
        std::array<double, 4> inputDiffuserLengths{4.77134, 3.5953, 12.7348, 9.30748};
        std::array<double, 4> tankDiffusion{-0.7, 0.5, -0.7, 0.5};
        std::array<double, 4> tankDiffuserLengths{23.11749, 60.48183, 31.04733, 89.24431};
        double outputGain = 0.6;
        EarlyReflectionPattern earlyReflections;
        std::array<double, 14> outputTaps{8.93787,  99.92943, 64.27875, 67.06763, 66.86603, 6.28339,  35.81868,
                                          11.86116, 121.8709, 41.26205, 89.81553, 70.93175, 11.25634, 4.06572};
        double modulationExcursion = 0.53761;
    };

    /** The controls setParameter takes; values are plain. */
    enum ParameterId : int32_t
    {
        PreDelay = 0,          ///< ms, at least 5
        EarlyReflections = 1,  ///< level
        HighPassFrequency = 2, ///< Hz
        LowPassFrequency = 3,  ///< Hz, input and early-reflection low-passes
        Time = 4,              ///< the tank's decay gain
        Damping = 5,           ///< 0..1
        Density = 6,           ///< 0..1, feedback of the modulated diffusers
        Size = 7,              ///< scale of the diffusers and taps; outside processing only
        ModulationDepth = 8,   ///< 0..1
        ModulationRate = 9,    ///< 0..1
        DryLevel = 10,         ///< gain
        WetLevel = 11          ///< gain
    };

    /** The lines of the network, for the accessors. */
    enum class Line : int32_t
    {
        PreDelay,
        D1,
        D2,
        D3,
        D4,
        EarlyLeft,
        EarlyRight
    };

    /** Builds the network for settings at sampleRate (Hz). Allocates. */
    GriesingerPlateReverb(const Settings& settings, float sampleRate);

    /** Sets one control (other ids are ignored). Any thread; allocates nothing, except Size, which re-sizes the
        diffusers and runs outside processing only. */
    void setParameter(int32_t id, double value) noexcept;

    /** The stored value of a control (Size included); 0 for other ids. Any thread. */
    double getParameter(int32_t id) const noexcept
    {
        return id >= 0 && id < static_cast<int32_t>(controls.size())
                   ? controls[static_cast<size_t>(id)].load(std::memory_order_relaxed)
                   : 0.0;
    }

    /** Re-times every line to keep its duration in whole samples of the new rate, re-tunes the filters, recomputes
        the taps and the modulation range from the settings, then resets. Allocates when a line grows; outside
        processing. */
    void setSampleRate(float rate);

    float getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }

    /** Returns the modulation to its start phase and clears every line and filter state; coefficients, taps and
        controls stay. Audio thread or outside processing; allocates nothing. */
    void reset() noexcept;

    /** The same as reset (the crossfader's name for it). */
    void clear() noexcept { reset(); }

    /** Copies the modulation phase, the contents and positions of all fifteen lines and the filter states of another
        core built the same way. Outside processing. */
    void copyStateFrom(const GriesingerPlateReverb& other) noexcept;

    /** The three layouts; input and output may be the same buffers. Audio thread; allocates nothing. The network
        runs sample by sample, but the tap reads, which feed nothing back, run over stretches of up to
        maxStretch samples once the stretch's samples are in their lines, when every tap lies far enough inside its
        line that a stretch cannot overwrite what a tap still has to read; the result is the same. */
    void processMono(const T* input, T* output, int32_t count) noexcept;
    void processMonoToStereo(const T* input, T* outputL, T* outputR, int32_t count) noexcept;
    void processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR, int32_t count) noexcept;

    /** The longest stretch the taps are read over. */
    static constexpr int32_t maxStretch = 64;
    /** The stretch length the layouts use with the current lines and taps: 0 when some tap lies too near a line's
        write position, so that every sample then reads its taps in turn. Audio thread or outside processing. */
    int32_t stretchLength() const noexcept;
    /** For tests: every sample reads its own taps in turn (the form the stretches are checked against). Outside
        processing. */
    void setSampleBySample(bool on) noexcept { sampleBySample = on; }

    /** Read-only views of the network, for tests and diagnostics. */
    const DelayLine<T>& getLine(Line which) const noexcept;
    const AllPassFilter<T>& getDiffuser(int32_t index) const noexcept { return diffusers[static_cast<size_t>(index)]; }
    const FractionalTappedDelayLine<T>& getEarlyReflections(bool right) const noexcept
    {
        return right ? earlyRight : earlyLeft;
    }
    double getTapPosition(int32_t k) const noexcept { return taps[static_cast<size_t>(k)]; }
    int32_t getExcursion() const noexcept { return excursion; }
    int32_t getModulationBaseLeft() const noexcept { return baseLeft; }
    int32_t getModulationBaseRight() const noexcept { return baseRight; }
    const LFO<T>& getLfo() const noexcept { return lfo; }
    /** The delay the pre-delay line will have from the next block on, in samples. */
    int32_t getPendingPreDelaySamples() const noexcept { return preDelayTarget.load(std::memory_order_relaxed); }
    /** Coefficients of the one-pole filters: the input high-pass a, and b of the input, damping and
        early-reflection low-passes. */
    double getHighPassCoefficient() const noexcept { return highPass.a.load(std::memory_order_relaxed); }
    double getLowPassCoefficient(int32_t index) const noexcept
    {
        return lowPasses[static_cast<size_t>(index)].b.load(std::memory_order_relaxed);
    }
    /** The AP5 read position for a modulation value l in 0..1. */
    double modulatedPositionLeft(T l) const noexcept { return baseLeft + excursion * l; }

    /** Indices of the one-pole low-passes. */
    static constexpr int32_t inputLowPass = 0, dampingLeft = 1, dampingRight = 2, earlyLowPassLeft = 3,
                             earlyLowPassRight = 4;

private:
    struct OnePoleLowPass
    {
        std::atomic<double> b{0.0};
        std::atomic<double> a{1.0};
        double y = 0.0;
        float sampleRate = 44100.0f;

        void setCorner(float frequencyHz) noexcept;
        void setPair(double newB, double newA) noexcept;
        void retime(float rate) noexcept;
        T process(T x) noexcept
        {
            y = b.load(std::memory_order_relaxed) * x + a.load(std::memory_order_relaxed) * y;
            return y;
        }
    };

    struct OnePoleHighPass
    {
        std::atomic<double> a{1.0};
        double x1 = 0.0;
        double y1 = 0.0;
        float sampleRate = 44100.0f;

        void setCorner(float frequencyHz) noexcept;
        void retime(float rate) noexcept;
        T process(T x) noexcept
        {
            const double y = a.load(std::memory_order_relaxed) * (y1 + x - x1);
            x1 = x;
            y1 = y;
            return y;
        }
    };

    void computeTaps() noexcept;
    void applyPending() noexcept;
    void tick(T tankInput, T earlyInputL, T earlyInputR, T& earlyL, T& earlyR, T& tankL, T& tankR) noexcept;
    /** The tank's recursion for one sample: the lines are written, nothing is tapped. */
    void runTank(T tankInput) noexcept;
    /** count (at most stretchLength) samples: the early-reflection and tank outputs of each, from its inputs. */
    void runStretch(const T* tankInput, const T* earlyInputL, const T* earlyInputR, T* earlyL, T* earlyR, T* tankL,
                    T* tankR, int32_t count) noexcept;
    /** One side's early reflections over a stretch: writes the inputs, then sums the taps of every sample. */
    static void runEarlyStretch(FractionalTappedDelayLine<T>& side, OnePoleLowPass& lowPass, const T* input, T* output,
                                int32_t count) noexcept;
    /** The layouts' common loop: fill (offset, n, tankInput, earlyInputL, earlyInputR) gives a stretch's inputs,
        emit (offset, n, earlyL, earlyR, tankL, tankR) takes its outputs. */
    template <typename Fill, typename Emit>
    void runBlock(int32_t count, Fill fill, Emit emit) noexcept;
    void applySize(double scale);

    Settings settings;
    std::atomic<float> sampleRate;
    LFO<T> lfo;
    FractionalTappedDelayLine<T> earlyLeft;
    FractionalTappedDelayLine<T> earlyRight;
    DelayLine<T> preDelayLine;
    std::array<DelayLine<T>, 4> tankLines;
    OnePoleHighPass highPass;
    std::array<OnePoleLowPass, 5> lowPasses;
    std::array<AllPassFilter<T>, 8> diffusers;

    /** The stored value of every control, indexed by ParameterId. */
    std::array<std::atomic<double>, 12> controls{};
    double outputGain;
    double appliedModulationDepth = 1.0;
    double appliedModulationRate = 0.1;
    std::atomic<int32_t> preDelayTarget{0};
    std::atomic<int32_t> preDelayCapacity{1};

    int32_t baseLeft = 0;
    int32_t baseRight = 0;
    int32_t excursion = 0;
    std::array<double, 14> taps{};
    bool sampleBySample = false;
};

extern template class GriesingerPlateReverb<double>;

} // namespace Vantor
