#include "models/pedals_effects/ParametricEqV2.h"

#include "dsp/ScopedNoDenormals.h"

#include <cmath>

namespace Vantor {

namespace {

ParameterRange<float> linear(float min, float max)
{
    return {min, max, 0, 0.0f, 0.0f};
}

struct Declaration
{
    const char* name;
    float min;
    float max;
    float defaultValue;
};

const Declaration declarations[ParametricEqV2::numParameters] = {
    {"Status", 0.0f, 1.0f, 1.0f},
    {"HPF Freq", 10.0f, 400.0f, 0.0f},
    {"LSF Freq", 40.0f, 1000.0f, 0.5f},
    {"LSF Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 1 Freq", 40.0f, 4000.0f, 0.5f},
    {"Peak 1 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 1 Q", 0.1f, 20.0f, 0.045f},
    {"Peak 2 Freq", 1000.0f, 10000.0f, 0.5f},
    {"Peak 2 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 2 Q", 0.1f, 20.0f, 0.045f},
    {"Peak 3 Freq", 4000.0f, 22000.0f, 0.5f},
    {"Peak 3 Gain", -18.0f, 18.0f, 0.5f},
    {"Peak 3 Q", 0.1f, 20.0f, 0.045f},
    {"HSF Freq", 800.0f, 22000.0f, 0.5f},
    {"HSF Gain", -18.0f, 18.0f, 0.5f},
    {"LPF Freq", 2000.0f, 22000.0f, 1.0f},
    {"Level", -18.0f, 18.0f, 0.5f},
};

MatchedBiquadCoefficients section(MatchedBiquadCoefficients::Type type, float rate, float frequency)
{
    MatchedBiquadCoefficients s;
    s.type = type;
    s.sampleRate = rate;
    s.frequency = frequency;
    s.update();
    return s;
}

RBJFilter<double, TDFII>::Settings shelfSettings(int32_t kind, double frequency)
{
    RBJFilter<double, TDFII>::Settings s;
    s.kind = kind;
    s.frequencyHz = frequency;
    s.q = 0.5;
    return s;
}

// Linear gain of a level in dB, in single precision.
float gainOf(float db) noexcept
{
    return std::pow(10.0f, 0.05f * db);
}

} // namespace

using Type = MatchedBiquadCoefficients::Type;

ParametricEqV2::ParametricEqV2(const String& name, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<double>(1, 1, sampleRate, name, numParameters),
      highPass(section(Type::highPass, sampleRate, 10.0f)), lowShelf(sampleRate, shelfSettings(Shelf::LowShelf, 40.0)),
      peaks{section(Type::peakAdjustedQ, sampleRate, 200.0f), section(Type::peakAdjustedQ, sampleRate, 1000.0f),
            section(Type::peakAdjustedQ, sampleRate, 4000.0f)},
      highShelf(sampleRate, shelfSettings(Shelf::HighShelf, 4000.0)),
      lowPass(section(Type::lowPass, sampleRate, 22000.0f))
{
    const float initialHz[numBands] = {10.0f, 40.0f, 200.0f, 1000.0f, 4000.0f, 4000.0f, 22000.0f};
    for (int band = 0; band < numBands; ++band) {
        settings[band].frequencyHz.store(initialHz[band], std::memory_order_relaxed);
        settings[band].gain.store(isShelf(band) ? 0.0f : 1.0f, std::memory_order_relaxed);
        settings[band].q.store(isShelf(band) ? 0.5f : 0.70710677f, std::memory_order_relaxed);
    }
    for (int index = 0; index < numParameters; ++index) {
        const Declaration& d = declarations[index];
        addParameter(index, String(d.name), d.defaultValue, linear(d.min, d.max));
    }
    applyAllValues();
    takeCoefficients();
}

ParametricEqV2::~ParametricEqV2() = default;

MatchedBiquadCoefficients& ParametricEqV2::matched(int band) noexcept
{
    switch (band) {
    case highPassBand:
        return highPass;
    case peak1Band:
    case peak2Band:
    case peak3Band:
        return peaks[static_cast<size_t>(band - peak1Band)];
    default:
        return lowPass;
    }
}

ParametricEqV2::Coefficients ParametricEqV2::designBand(int band) const noexcept
{
    const BandSettings& s = settings[static_cast<size_t>(band)];
    const float frequency = s.frequencyHz.load(std::memory_order_relaxed);
    if (isShelf(band)) {
        Shelf::Settings shelf = shelfSettings(band == lowShelfBand ? Shelf::LowShelf : Shelf::HighShelf, frequency);
        shelf.gainDb = s.gain.load(std::memory_order_relaxed);
        return Shelf::design(shelf, getSampleRate(), Coefficients{});
    }
    MatchedBiquadCoefficients m;
    m.type = band == highPassBand ? Type::highPass : band == lowPassBand ? Type::lowPass : Type::peakAdjustedQ;
    m.sampleRate = getSampleRate();
    m.frequency = frequency;
    m.gain = s.gain.load(std::memory_order_relaxed);
    m.q = s.q.load(std::memory_order_relaxed);
    m.update();
    return {m.b0, m.b1, m.b2, m.a1, m.a2};
}

void ParametricEqV2::redesign(int band) noexcept
{
    slots[static_cast<size_t>(band)].post(designBand(band));
}

void ParametricEqV2::install(int band, const Coefficients& c) noexcept
{
    if (isShelf(band)) {
        (band == lowShelfBand ? lowShelf : highShelf).setCoefficients(c);
        return;
    }
    MatchedBiquadCoefficients& m = matched(band);
    m.b0 = c.b0;
    m.b1 = c.b1;
    m.b2 = c.b2;
    m.a1 = c.a1;
    m.a2 = c.a2;
}

void ParametricEqV2::takeCoefficients() noexcept
{
    Coefficients c;
    for (int band = 0; band < numBands; ++band)
        if (slots[static_cast<size_t>(band)].take(c))
            install(band, c);
}

void ParametricEqV2::applyParameterValue(int index, float value) noexcept
{
    if (index == statusIndex) {
        setProcessingMode(value >= 0.5f ? ProcessingMode::Active : ProcessingMode::Bypassed);
        return;
    }
    const float plain = getParameterPlainValue(index);
    auto set = [&](int band, std::atomic<float> BandSettings::*field, float v) {
        (settings[static_cast<size_t>(band)].*field).store(v, std::memory_order_relaxed);
        redesign(band);
    };
    switch (index) {
    case hpfFreqIndex:
        set(highPassBand, &BandSettings::frequencyHz, plain);
        break;
    case lsfFreqIndex:
        set(lowShelfBand, &BandSettings::frequencyHz, plain);
        break;
    case lsfGainIndex:
        set(lowShelfBand, &BandSettings::gain, plain);
        break;
    case peak1FreqIndex:
    case peak2FreqIndex:
    case peak3FreqIndex:
        set(peak1Band + (index - peak1FreqIndex) / 3, &BandSettings::frequencyHz, plain);
        break;
    case peak1GainIndex:
    case peak2GainIndex:
    case peak3GainIndex:
        set(peak1Band + (index - peak1GainIndex) / 3, &BandSettings::gain, gainOf(plain));
        break;
    case peak1QIndex:
    case peak2QIndex:
    case peak3QIndex:
        set(peak1Band + (index - peak1QIndex) / 3, &BandSettings::q, plain);
        break;
    case hsfFreqIndex:
        set(highShelfBand, &BandSettings::frequencyHz, plain);
        break;
    case hsfGainIndex:
        set(highShelfBand, &BandSettings::gain, plain);
        break;
    case lpfFreqIndex:
        set(lowPassBand, &BandSettings::frequencyHz, plain);
        break;
    case levelIndex:
        level.store(static_cast<double>(gainOf(plain)), std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void ParametricEqV2::prepareSampleRate(float rate)
{
    ProgrammableSpecializedAudioProcessor<double>::prepareSampleRate(rate);
    // Sets posted at the old rate are dropped; every band is designed again at the new one.
    Coefficients stale;
    for (auto& slot : slots)
        while (slot.take(stale)) {
        }
    for (int band = 0; band < numBands; ++band)
        install(band, designBand(band));
    lowShelf.sampleRate = rate;
    highShelf.sampleRate = rate;
    lowShelf.state.reset();
    highShelf.state.reset();
}

void ParametricEqV2::resetState() noexcept
{
    highPass.reset();
    for (MatchedBiquadCoefficients& peak : peaks)
        peak.reset();
    lowPass.reset();
    lowShelf.state.reset();
    highShelf.state.reset();
    // From rest the level stands at its value at once.
    levelGlide = LinearGainGlide{};
}

namespace {

// A shelf's second-order transposed direct form II (TDFII::processBlock of order 2, term for term) with its state
// and coefficients in locals for the block.
struct ShelfStep
{
    template <typename Shelf>
    explicit ShelfStep(const Shelf& shelf) noexcept
        : a1(shelf.coefficients.digitalDenominator[1]), a2(shelf.coefficients.digitalDenominator[2]),
          b0(shelf.coefficients.digitalNumerator[0]), b1(shelf.coefficients.digitalNumerator[1]),
          b2(shelf.coefficients.digitalNumerator[2]), s0(shelf.state.state[0]), s1(shelf.state.state[1])
    {}

    double process(double x) noexcept
    {
        const double y = b0 * x + s0;
        s0 = (b1 * x + s1) - a1 * y;
        s1 = b2 * x - a2 * y;
        return y;
    }

    template <typename Shelf>
    void storeInto(Shelf& shelf) const noexcept
    {
        shelf.state.state[0] = s0;
        shelf.state.state[1] = s1;
    }

    const double a1, a2, b0, b1, b2;
    double s0, s1;
};

void storeState(const MatchedBiquadCoefficients& from, MatchedBiquadCoefficients& to) noexcept
{
    to.x1 = from.x1;
    to.x2 = from.x2;
    to.y1 = from.y1;
    to.y2 = from.y2;
}

} // namespace

void ParametricEqV2::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    if (numSamples < 1)
        return;
    const ScopedNoDenormals noDenormals;
    takeCoefficients();
    // The seven sections run skewed: in step t the k-th section takes sample t - k, so the sections of one step
    // depend on nothing computed in the same step and their recursions overlap in the processor, where sample by
    // sample or section by section they would run one after another. Every section sees the same samples in the
    // same order with the same arithmetic as run over the block on its own. The sections are worked on as local
    // copies, as the output stores could otherwise alias their state and put a store and reload into every
    // sample's recursion.
    MatchedBiquadCoefficients hp = highPass;
    ShelfStep ls(lowShelf);
    MatchedBiquadCoefficients p0 = peaks[0];
    MatchedBiquadCoefficients p1 = peaks[1];
    MatchedBiquadCoefficients p2 = peaks[2];
    ShelfStep hs(highShelf);
    MatchedBiquadCoefficients lp = lowPass;
    // v1 ... v6: the sample waiting between two sections. Each step runs the sections from the last one back, so
    // a section reads its waiting sample before the one ahead of it replaces that sample.
    double v1 = 0.0, v2 = 0.0, v3 = 0.0, v4 = 0.0, v5 = 0.0, v6 = 0.0;
    const auto inRange = [numSamples](int32_t i) noexcept { return i >= 0 && i < numSamples; };
    for (int32_t t = 0; t < numSamples + 6; ++t) {
        if (inRange(t - 6))
            output[t - 6] = lp.processSample(v6);
        if (inRange(t - 5))
            v6 = hs.process(v5);
        if (inRange(t - 4))
            v5 = p2.processSample(v4);
        if (inRange(t - 3))
            v4 = p1.processSample(v3);
        if (inRange(t - 2))
            v3 = p0.processSample(v2);
        if (inRange(t - 1))
            v2 = ls.process(v1);
        if (t < numSamples)
            v1 = hp.processSample(input[t]);
    }
    storeState(hp, highPass);
    ls.storeInto(lowShelf);
    storeState(p0, peaks[0]);
    storeState(p1, peaks[1]);
    storeState(p2, peaks[2]);
    hs.storeInto(highShelf);
    storeState(lp, lowPass);
    // A host sweeping "Level" hears a volume move, not a step per block; at rest the bare product.
    levelGlide.retarget(static_cast<float>(level.load(std::memory_order_relaxed)), numSamples,
                        static_cast<int32_t>(getSampleRate() * levelGlideSeconds));
    levelGlide.apply(output, numSamples);
}

} // namespace Vantor
