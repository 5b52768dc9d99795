#include "cabinet/Azimut4Core.h"

#include "cabinet/Azimut4Parameters.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

namespace {

constexpr float padSize = 400.0f;

float gainOfDb(float db) noexcept
{
    return std::pow(10.0f, db / 20.0f);
}

} // namespace

Azimut4::Core::Core(const IRHandler* handler, float sampleRate)
    : ProgrammableSpecializedAudioProcessor<float>(1, 2, sampleRate, String("Azimut4 Core"), numParameters),
      radial(handler, sampleRate, padSize, 0.0f, 0.0f), lateReflections(String("Azimut4 Late Reflections"), sampleRate),
      handlerMailbox(handler)
{
    for (MatchedBiquadCoefficients& peak : peaks) {
        peak.type = MatchedBiquadCoefficients::Type::peak;
        peak.sampleRate = sampleRate;
        peak.update();
    }
    VelvetNoiseFFTConvolver<float>& late = lateReflections.getGenerator();
    late.density = 16000;
    late.lengthMs = 400.0f;
    late.decay = 0.23f;
    late.seed = 1;
    late.generate();
    declareAzimut4Parameters(*this);
    applyAllValues();
    takePeakCoefficients();
}

Azimut4::Core::~Core() = default;

void Azimut4::Core::setIRHandler(const IRHandler* handler) noexcept
{
    handlerMailbox.publish(handler);
}

void Azimut4::Core::takeHandedOverHandler() noexcept
{
    const IRHandler* handler = nullptr;
    if (handlerMailbox.take(handler))
        radial.applyIRHandler(handler);
}

void Azimut4::Core::placeMicrophone() noexcept
{
    const float x = getParameterPlainValue(xIndex);
    const float y = getParameterPlainValue(yIndex);
    radial.padX = padSize * (x + 1.0f) / 2.0f;
    radial.padY = padSize * (1.0f - y) / 2.0f;
    radial.updatePosition();
}

void Azimut4::Core::redesignPeak(int peak) noexcept
{
    const PeakSettings& s = peakSettings[static_cast<size_t>(peak)];
    MatchedBiquadCoefficients design;
    design.type = MatchedBiquadCoefficients::Type::peak;
    design.sampleRate = getSampleRate();
    design.frequency = s.frequencyHz.load(std::memory_order_relaxed);
    design.q = s.q.load(std::memory_order_relaxed);
    design.gain = s.gain.load(std::memory_order_relaxed);
    design.update();
    peakSlots[static_cast<size_t>(peak)].post({design.b0, design.b1, design.b2, design.a1, design.a2});
}

void Azimut4::Core::takePeakCoefficients() noexcept
{
    Coefficients c;
    for (int i = 0; i < numPeaks; ++i) {
        MatchedBiquadCoefficients& peak = peaks[static_cast<size_t>(i)];
        if (peakSlots[static_cast<size_t>(i)].take(c)) {
            peak.b0 = c.b0;
            peak.b1 = c.b1;
            peak.b2 = c.b2;
            peak.a1 = c.a1;
            peak.a2 = c.a2;
        }
        peak.mix = peakSettings[static_cast<size_t>(i)].mix.load(std::memory_order_relaxed);
    }
}

void Azimut4::Core::applyParameterValue(int index, float value) noexcept
{
    const float plain = getParameterPlainValue(index);
    IRCabinetProcessor<float, 1>& cabinet = radial.getCabinetProcessor();
    if (index >= peak1StatusIndex && index < peak1StatusIndex + numPeaks * parametersPerPeak) {
        const int peak = (index - peak1StatusIndex) / parametersPerPeak;
        PeakSettings& s = peakSettings[static_cast<size_t>(peak)];
        switch ((index - peak1StatusIndex) % parametersPerPeak) {
        case 0:
            s.mix.store(value >= 0.5f ? 1.0f : 0.0f, std::memory_order_relaxed);
            return;
        case 1:
            s.frequencyHz.store(plain, std::memory_order_relaxed);
            break;
        case 2: {
            s.gain.store(gainOfDb(plain), std::memory_order_relaxed);
            // Any non-zero linear gain, which every gain in dB is, puts the equaliser in.
            bool anyGain = false;
            for (const PeakSettings& p : peakSettings)
                anyGain = anyGain || p.gain.load(std::memory_order_relaxed) != 0.0f;
            equaliserStageIn.store(anyGain, std::memory_order_relaxed);
            break;
        }
        default:
            s.q.store(plain, std::memory_order_relaxed);
            break;
        }
        redesignPeak(peak);
        return;
    }
    switch (index) {
    case statusIndex:
        setProcessingMode(value >= 0.5f ? ProcessingMode::Active : ProcessingMode::Bypassed);
        break;
    case xIndex:
    case yIndex:
        placeMicrophone();
        break;
    case zIndex:
        radial.z = value;
        radial.updatePosition();
        break;
    case wIndex:
        radial.w = value;
        radial.updatePosition();
        break;
    case resonanceIndex:
        cabinet.setResonanceMix(value);
        break;
    case highPassIndex:
        cabinet.setHighPassFrequency(plain);
        cabinet.setHighPassEnabled(true);
        break;
    case lowPassIndex:
        cabinet.setLowPassFrequency(plain);
        cabinet.setLowPassEnabled(true);
        break;
    case delayIndex:
        radial.setUserDelay(plain);
        break;
    case phaseIndex:
        cabinet.setPhaseInverted(value >= 0.5f);
        break;
    case levelIndex:
        cabinet.setOutputLevel(gainOfDb(plain));
        break;
    case panningIndex:
        pan.store(value, std::memory_order_relaxed);
        break;
    case lateReflectionsIndex:
        lateReflections.setParameterValue(VelvetNoiseReverbProcessor<float>::wetLevelIndex, 0.5f * value);
        lateStageIn.store(value > 0.0f, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Azimut4::Core::prepareSampleRate(float rate)
{
    radial.setSampleRate(rate);
    lateReflections.setSampleRate(rate);
    for (int i = 0; i < numPeaks; ++i) {
        peaks[static_cast<size_t>(i)].sampleRate = rate;
        redesignPeak(i);
    }
    takePeakCoefficients();
}

void Azimut4::Core::prepareBlockSize(int32_t size)
{
    if (size <= 0)
        return;
    radial.setBlockSize(size);
    lateReflections.setBlockSize(size);
}

void Azimut4::Core::resetState() noexcept
{
    radial.reset();
    lateReflections.reset();
    for (MatchedBiquadCoefficients& peak : peaks)
        peak.reset();
}

namespace {

// One peak's coefficients and direct-form-I state as plain scalars, so the skewed loop below keeps the state of all
// three peaks in registers instead of reloading and storing the records in every sample.
struct PeakRegisters
{
    double b0, b1, b2, a1, a2, wet, dry;
    double x1, x2, y1, y2;

    explicit PeakRegisters(const MatchedBiquadCoefficients& c) noexcept
        : b0(c.b0), b1(c.b1), b2(c.b2), a1(c.a1), a2(c.a2), wet(static_cast<double>(c.mix)),
          dry(1.0 - static_cast<double>(c.mix)), x1(c.x1), x2(c.x2), y1(c.y1), y2(c.y2)
    {}

    // The arithmetic of MatchedBiquadCoefficients::processSample, term for term.
    double step(double x) noexcept
    {
        const double y = b2 * x2 + (b0 * x + b1 * x1) - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = y;
        x2 = x1;
        x1 = x;
        return wet * y + dry * x;
    }

    void storeState(MatchedBiquadCoefficients& c) const noexcept
    {
        c.x1 = x1;
        c.x2 = x2;
        c.y1 = y1;
        c.y2 = y2;
    }
};

} // namespace

void Azimut4::Core::equalise(float* samples, int32_t numSamples) noexcept
{
    // The three peaks run skewed: in step t the k-th peak takes sample t - k, so the peaks of one step depend on
    // nothing computed in the same step and their recursions overlap in the processor. Each peak sees the same
    // samples in the same order (each rounded to single precision as it is handed on) with the same arithmetic as
    // run over the block on its own.
    static_assert(numPeaks == 3);
    if (numSamples <= 0)
        return;
    PeakRegisters p0(peaks[0]);
    PeakRegisters p1(peaks[1]);
    PeakRegisters p2(peaks[2]);
    // v1, v2: the sample waiting before the second and the third peak. Each step runs the peaks from the last one
    // back, so a peak reads its waiting sample before the one ahead of it replaces that sample.
    float v1 = 0.0f;
    float v2 = 0.0f;
    const auto edgeStep = [&](int32_t t) noexcept {
        if (t - 2 >= 0 && t - 2 < numSamples)
            samples[t - 2] = static_cast<float>(p2.step(v2));
        if (t - 1 >= 0 && t - 1 < numSamples)
            v2 = static_cast<float>(p1.step(v1));
        if (t < numSamples)
            v1 = static_cast<float>(p0.step(samples[t]));
    };
    // The first two and the last two steps have peaks with nothing to take; the steps between run all three.
    int32_t t = 0;
    for (; t < 2; ++t)
        edgeStep(t);
    for (; t < numSamples; ++t) {
        samples[t - 2] = static_cast<float>(p2.step(v2));
        v2 = static_cast<float>(p1.step(v1));
        v1 = static_cast<float>(p0.step(samples[t]));
    }
    for (; t < numSamples + 2; ++t)
        edgeStep(t);
    p0.storeState(peaks[0]);
    p1.storeState(peaks[1]);
    p2.storeState(peaks[2]);
}

void Azimut4::Core::processMono(const float* input, float* output, int32_t numSamples) noexcept
{
    takeHandedOverHandler();
    takePeakCoefficients();
    radial.processMonoFloat(input, output, numSamples);
    if (lateStageIn.load(std::memory_order_relaxed))
        lateReflections.processMonoFloat(output, output, numSamples);
    if (equaliserStageIn.load(std::memory_order_relaxed))
        equalise(output, numSamples);
}

void Azimut4::Core::processMonoToStereo(const float* input, float* output0, float* output1, int32_t numSamples) noexcept
{
    processMono(input, output0, numSamples);
    const float right = pan.load(std::memory_order_relaxed);
    const float left = 1.0f - right;
    for (int32_t k = 0; k < numSamples; ++k) {
        output1[k] = output0[k] * right;
        output0[k] *= left;
    }
}

} // namespace Vantor
