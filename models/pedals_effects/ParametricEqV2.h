#pragma once

#include "dsp/LatestValueMailbox.h"
#include "dsp/LinearGainGlide.h"
#include "dsp/MatchedBiquadCoefficients.h"
#include "dsp/ProgrammableSpecializedAudioProcessor.h"
#include "dsp/TDFII.h"
#include "models/pedals_effects/RBJFilter.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Vantor {

/** A seven-band equaliser for one channel: high-pass, low shelf, three peaking bands, high shelf and low-pass, then an
    output level. The passes and peaks are matched second-order sections, the shelves cookbook biquads.

    Parameters (17): "Status", "HPF Freq", "LSF Freq", "LSF Gain", "Peak 1 Freq", "Peak 1 Gain", "Peak 1 Q", the same
    for peaks 2 and 3, "HSF Freq", "HSF Gain", "LPF Freq", "Level".

    Threads: a parameter change redesigns its band on the thread that applies it and hands the band's whole
    coefficient set to the audio thread through one latest-value slot per band, so no sample ever runs on a mixture of
    two designs; the audio thread takes the newest set at the start of each block, keeping the band's state. No
    smoothing. The level is a relaxed atomic. Zero latency; processing in place allowed; allocates nothing after
    construction.
*/
class ParametricEqV2 : public ProgrammableSpecializedAudioProcessor<double>
{
public:
    /** The number of parameters. */
    static constexpr int32_t numParameters = 17;

    enum Index : int32_t
    {
        statusIndex = 0,
        hpfFreqIndex = 1,
        lsfFreqIndex = 2,
        lsfGainIndex = 3,
        peak1FreqIndex = 4,
        peak1GainIndex = 5,
        peak1QIndex = 6,
        peak2FreqIndex = 7,
        peak2GainIndex = 8,
        peak2QIndex = 9,
        peak3FreqIndex = 10,
        peak3GainIndex = 11,
        peak3QIndex = 12,
        hsfFreqIndex = 13,
        hsfGainIndex = 14,
        lpfFreqIndex = 15,
        levelIndex = 16
    };

    /** 1 input and 1 output at sampleRate (Hz), parameters declared and applied. Message thread; allocates. */
    ParametricEqV2(const String& name, float sampleRate);

    ~ParametricEqV2() override;

protected:
    void applyParameterValue(int index, float value) noexcept override;

    /** Redesigns every band at the new rate; the matched sections keep their state, the shelves are cleared. Not
        while processing. */
    void prepareSampleRate(float rate) override;

    /** Clears every band's state. Audio thread allowed; no allocation. */
    void resetState() noexcept override;

    /** The bands stage by stage over the block, then the level, which moves to a new value along a straight line
        over the block and at least 5 ms. Audio thread; no allocation. */
    void processMono(const double* input, double* output, int32_t numSamples) noexcept override;
    using ProgrammableSpecializedAudioProcessor<double>::processMono;
    using ProgrammableSpecializedAudioProcessor<double>::processStereo;

private:
    enum Band : int32_t
    {
        highPassBand = 0,
        lowShelfBand = 1,
        peak1Band = 2,
        peak2Band = 3,
        peak3Band = 4,
        highShelfBand = 5,
        lowPassBand = 6,
        numBands = 7
    };

    using Shelf = RBJFilter<double, TDFII>;
    using Coefficients = Shelf::Coefficients;

    // What a band is designed from; written by the parameter threads.
    struct BandSettings
    {
        std::atomic<float> frequencyHz{1000.0f};
        std::atomic<float> gain{1.0f}; ///< linear for the matched sections, dB for the shelves
        std::atomic<float> q{0.70710677f};
    };

    static bool isShelf(int band) noexcept { return band == lowShelfBand || band == highShelfBand; }
    MatchedBiquadCoefficients& matched(int band) noexcept;

    /** The band's design from its settings at the processor's rate. Any thread; no allocation. */
    Coefficients designBand(int band) const noexcept;
    /** Designs the band and posts the set. Any thread; no allocation. */
    void redesign(int band) noexcept;
    /** Installs the newest posted set of every band. Audio thread (or while not processing). */
    void takeCoefficients() noexcept;
    void install(int band, const Coefficients& c) noexcept;

    // Audio-thread filters: coefficients in use and state.
    MatchedBiquadCoefficients highPass;
    Shelf lowShelf;
    std::array<MatchedBiquadCoefficients, 3> peaks;
    Shelf highShelf;
    MatchedBiquadCoefficients lowPass;

    std::array<BandSettings, numBands> settings;
    std::array<LatestValueMailbox<Coefficients>, numBands> slots;
    std::atomic<double> level{1.0};
    LinearGainGlide levelGlide; // audio thread
};

} // namespace Vantor
