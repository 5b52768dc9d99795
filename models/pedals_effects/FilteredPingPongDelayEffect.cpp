/*
 * Feeds an echo back through two delay lines untouched, while what is heard is a separate read
 * that an oscillator moves and two filters colour. Parameter changes end up in atomics; startBlock
 * collects them at the head of a processing call, redesigns filters or restarts oscillators where
 * a value differs from the applied one, and returns the gains for the block. The kernels then work
 * per sample: read the feedback taps, write the lines, read the echo through an EchoPath and mix
 * it with the dry input. Mono, mono-to-stereo and stereo calls share the same lines, filters and
 * modulators.
 */
#include "models/pedals_effects/FilteredPingPongDelayEffect.h"

#include "app_framework/ParameterCurve.h"
#include "dsp/ScopedNoDenormals.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vantor {

using Delay = FilteredPingPongDelayEffect<double, DelayLine>;

namespace {

ParameterRange<float> range(float min, float max, int32_t curve = ParameterCurve::Linear, float skew = 0.0f)
{
    return {min, max, curve, skew, 0.0f};
}

} // namespace

Delay::FilteredPingPongDelayEffect(const String& name, double minimumDelayMs, double maximumDelayMs, float sampleRate)
    : Base(name, numParameters, minimumDelayMs, maximumDelayMs, sampleRate)
{
    // A maximum delay of 2000 ms at 44100 Hz gives 0.4 ms, or 17.64 samples, rounded up to 18. The
    // range test comes before the cast because converting NaN or a value beyond int32_t is
    // undefined; such results give 0, which turns the modulation off.
    const double pull = std::ceil(static_cast<double>(sampleRate) * (maximumDelayMs / 5000.0) / 1000.0);
    maxModulationSamples = pull >= 1.0 && pull <= static_cast<double>(std::numeric_limits<int32_t>::max())
                               ? static_cast<int32_t>(pull)
                               : 0;

    // Defaults are normalised positions within the range, not plain values: 0 puts the high-pass
    // at 10 Hz, and 1 below puts the low-pass at 22000 Hz.
    addParameter(hpfFrequencyIndex, String("HPF Frequency"), 0.0f,
                 range(10.0f, 10000.0f, ParameterCurve::Skewed, 9.0f));
    addParameter(lpfFrequencyIndex, String("LPF Frequency"), 1.0f,
                 range(500.0f, 22000.0f, ParameterCurve::Skewed, 9.0f));
    addParameter(pingPongIndex, String("Ping Pong"), 1.0f, range(0.0f, 1.0f));
    addParameter(modulationRateIndex, String("Modulation Rate"), 0.0f, range(0.1f, 10.0f));
    addParameter(modulationDepthIndex, String("Modulation Depth"), 0.0f, range(0.0f, 1.0f));
    addParameter(modulationTypeIndex, String("Modulation Type"), 0.0f, range(0.0f, 1.0f));

    for (int c = 0; c < 2; ++c) {
        highPass[c].type = MatchedBiquadCoefficients::Type::highPass;
        lowPass[c].type = MatchedBiquadCoefficients::Type::lowPass;
        highPass[c].sampleRate = sampleRate;
        lowPass[c].sampleRate = sampleRate;
        modulators[c].setSampleRate(sampleRate);
        // For a waveform between -1 and 1, amplitude and offset of 0.5 give values from 0 to 1, so
        // the modulation shortens the delay and does not lengthen it.
        modulators[c].setAmplitude(0.5);
        modulators[c].setOffset(0.5);
    }
    applyAllValues();
    // Nothing processes yet: bring the audio-side state to the values just applied.
    startBlock();
}

Delay::~FilteredPingPongDelayEffect() = default;

// Splits the normalised range into five equal steps: 0.5 gives 2.5 and so waveform 2. Exactly 1
// would give 5, which the clamp brings back to 4.
int32_t Delay::waveformOf(float normalised) noexcept
{
    const int32_t w = static_cast<int32_t>(5.0f * normalised);
    return std::clamp(w, 0, 4);
}

// Stores values and leaves filters and oscillators alone, since those belong to the audio thread.
// The frequency, rate and depth cases take the plain value from the parameter, while the switch
// and the waveform are derived from the normalised value passed in.
void Delay::applyParameterValue(int index, float value) noexcept
{
    switch (index) {
    case hpfFrequencyIndex:
        hpfHz.store(getParameterPlainValue(index), std::memory_order_relaxed);
        break;
    case lpfFrequencyIndex:
        lpfHz.store(getParameterPlainValue(index), std::memory_order_relaxed);
        break;
    case pingPongIndex:
        pingPong.store(value >= 0.5f ? 1 : 0, std::memory_order_relaxed);
        break;
    case modulationRateIndex:
        modulationRateHz.store(getParameterPlainValue(index), std::memory_order_relaxed);
        break;
    case modulationDepthIndex:
        modulationDepth.store(getParameterPlainValue(index), std::memory_order_relaxed);
        break;
    case modulationTypeIndex:
        // Every change restarts the waveform, even to the same shape; the count tells the kernels one happened.
        modulationWaveform.store(waveformOf(value), std::memory_order_relaxed);
        // The release pairs with the acquire in startBlock: a block that sees the new count also
        // sees the waveform stored before it.
        waveformChanges.fetch_add(1, std::memory_order_release);
        break;
    default:
        Base::applyParameterValue(index, value);
        break;
    }
}

// Gives both channels the same design and records the frequencies, so that startBlock skips the
// redesign until one of them changes.
void Delay::designFilters(float hpf, float lpf) noexcept
{
    for (int c = 0; c < 2; ++c) {
        highPass[c].frequency = hpf;
        highPass[c].update();
        lowPass[c].frequency = lpf;
        lowPass[c].update();
    }
    appliedHpfHz = hpf;
    appliedLpfHz = lpf;
}

void Delay::prepareSampleRate(float rate)
{
    Base::prepareSampleRate(rate);
    // Has to be read before the loop overwrites it, as the rescaling below needs the ratio of new
    // to old rate.
    const float previousRate = modulators[0].getSampleRate();
    for (int c = 0; c < 2; ++c) {
        highPass[c].sampleRate = rate;
        lowPass[c].sampleRate = rate;
        modulators[c].setSampleRate(rate);
    }
    designFilters(hpfHz.load(std::memory_order_relaxed), lpfHz.load(std::memory_order_relaxed));
    // Keeps the pull the same length in time: 18 samples at 44100 Hz become 36 at 88200 Hz.
    maxModulationSamples =
        std::max(0, static_cast<int32_t>(static_cast<float>(maxModulationSamples) * rate / previousRate));
}

void Delay::clearState() noexcept
{
    for (int c = 0; c < 2; ++c) {
        highPass[c].reset();
        lowPass[c].reset();
        modulators[c].reset();
    }
}

Delay::BlockValues Delay::startBlock() noexcept
{
    syncLines();
    const float hpf = hpfHz.load(std::memory_order_relaxed);
    const float lpf = lpfHz.load(std::memory_order_relaxed);
    // The applied frequencies start at 0, below both parameter ranges, so the constructor's call
    // designs the filters for the first time.
    if (hpf != appliedHpfHz || lpf != appliedLpfHz)
        designFilters(hpf, lpf);
    const double rate = modulationRateHz.load(std::memory_order_relaxed);
    // The applied rate starts at 1.0, the frequency the oscillators are built with, so the
    // comparison is right from the first call.
    if (rate != appliedRateHz) {
        for (LFO<double>& modulator : modulators)
            modulator.setFrequency(rate);
        appliedRateHz = rate;
    }
    // Several changes between two blocks lead to one restart with the latest waveform. If a change
    // lands between the two loads, its waveform may be used now and the oscillators restart once
    // more in the next block.
    const uint32_t changes = waveformChanges.load(std::memory_order_acquire);
    if (changes != appliedWaveformChanges) {
        const int32_t waveform = modulationWaveform.load(std::memory_order_relaxed);
        for (LFO<double>& modulator : modulators) {
            modulator.setWaveform(waveform);
            modulator.reset();
        }
        appliedWaveformChanges = changes;
    }
    return {feedback.load(std::memory_order_relaxed), wetLevel.load(std::memory_order_relaxed),
            dryLevel.load(std::memory_order_relaxed),
            modulationDepth.load(std::memory_order_relaxed) * static_cast<double>(maxModulationSamples)};
}

namespace {

// One channel's echo path worked on as a local copy for the block (the output stores could otherwise alias the
// filter states and the oscillator's phase, forcing a store and reload per sample); the copy goes back at the end.
class EchoPath
{
public:
    // Copies the state in, so startBlock must have run before; otherwise the copies would miss its
    // changes and the destructor would write the old state back over them.
    EchoPath(DelayLine<double>& line_, LFO<double>& modulator, MatchedBiquadCoefficients& lowPass,
             MatchedBiquadCoefficients& highPass) noexcept
        : line(line_), lfo(modulator), lp(lowPass), hp(highPass), lfoHome(modulator), lpHome(lowPass), hpHome(highPass)
    {}

    ~EchoPath()
    {
        lfoHome = lfo;
        lpHome = lp;
        hpHome = hp;
    }

    // A second copy would write its own version of the state back as well, and the last one
    // destroyed would win.
    EchoPath(const EchoPath&) = delete;
    EchoPath& operator=(const EchoPath&) = delete;

    // After the line was written: read up to `pull` samples nearer, then low-pass and high-pass.
    double heard(double pull) noexcept
    {
        // With a delay of 1000 samples, an oscillator value of 0.5 and a pull of 18, the read is
        // at 991. A short delay can be pulled to 0 or below, where the interpolated read is
        // replaced by the current sample.
        const double d = static_cast<double>(line.delaySamples) - lfo.nextValue() * pull;
        const double t = d > 0.0 ? line.readInterpolated(d) : line.readCurrent();
        return hp.processSample(lp.processSample(t));
    }

    void advanceModulator() noexcept { lfo.nextValue(); }

private:
    DelayLine<double>& line;
    LFO<double> lfo;
    MatchedBiquadCoefficients lp;
    MatchedBiquadCoefficients hp;
    LFO<double>& lfoHome;
    MatchedBiquadCoefficients& lpHome;
    MatchedBiquadCoefficients& hpHome;
};

} // namespace

void Delay::processMono(const double* input, double* output, int32_t numSamples) noexcept
{
    if (numSamples < 1)
        return;
    // A decaying echo ends in ever smaller numbers, and denormal arithmetic can be very slow on
    // many processors.
    const ScopedNoDenormals noDenormals;
    const BlockValues v = startBlock();
    DelayLine<double>& line = lines[0];
    EchoPath left(lines[0], modulators[0], lowPass[0], highPass[0]);
    EchoPath right(lines[1], modulators[1], lowPass[1], highPass[1]);
    for (int32_t i = 0; i < numSamples; ++i) {
        const double x = input[i];
        // The argument is evaluated first, so peek gives the tap from before this sample enters
        // the line.
        line.processSample(x + v.feedback * line.peek());
        const double echo = left.heard(v.pull);
        // The right modulator keeps step, so a later stereo layout finds both sides in phase.
        right.advanceModulator();
        output[i] = v.dry * x + v.wet * echo;
    }
}

template <bool PingPong>
void Delay::runMonoToStereo(const double* input, double* outputL, double* outputR, int32_t numSamples) noexcept
{
    const BlockValues v = startBlock();
    DelayLine<double>& left = lines[0];
    DelayLine<double>& right = lines[1];
    EchoPath pathL(left, modulators[0], lowPass[0], highPass[0]);
    EchoPath pathR(right, modulators[1], lowPass[1], highPass[1]);
    for (int32_t i = 0; i < numSamples; ++i) {
        const double x = input[i];
        // Both taps are taken before either line is written, so the crossed feedback uses values
        // from the same moment for both sides.
        const double tapL = left.peek();
        const double tapR = right.peek();
        if constexpr (PingPong) {
            // Ping-pong feeds the input to the left line alone. With feedback 0.5, an impulse of 1
            // enters left, comes back as 0.5 on the right one delay later and as 0.25 on the left
            // after two.
            left.processSample(x + v.feedback * tapR);
            right.processSample(v.feedback * tapL);
        } else {
            left.processSample(x + v.feedback * tapL);
            right.processSample(x + v.feedback * tapR);
        }
        const double echoL = pathL.heard(v.pull);
        const double echoR = pathR.heard(v.pull);
        outputL[i] = v.dry * x + v.wet * echoL;
        outputR[i] = v.dry * x + v.wet * echoR;
    }
}

template <bool PingPong>
void Delay::runStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                      int32_t numSamples) noexcept
{
    const BlockValues v = startBlock();
    DelayLine<double>& left = lines[0];
    DelayLine<double>& right = lines[1];
    EchoPath pathL(left, modulators[0], lowPass[0], highPass[0]);
    EchoPath pathR(right, modulators[1], lowPass[1], highPass[1]);
    for (int32_t i = 0; i < numSamples; ++i) {
        // Both inputs are read before an output is written, which lets the outputs share the input
        // buffers.
        const double xL = inputL[i];
        const double xR = inputR[i];
        const double tapL = left.peek();
        const double tapR = right.peek();
        // Ping-pong crosses just the feedback here; each input still enters its own line. The
        // choice is a template constant, so it costs no test per sample.
        left.processSample(xL + v.feedback * (PingPong ? tapR : tapL));
        right.processSample(xR + v.feedback * (PingPong ? tapL : tapR));
        const double echoL = pathL.heard(v.pull);
        const double echoR = pathR.heard(v.pull);
        outputL[i] = v.dry * xL + v.wet * echoL;
        outputR[i] = v.dry * xR + v.wet * echoR;
    }
}

void Delay::processMonoToStereo(const double* input, double* outputL, double* outputR, int32_t numSamples) noexcept
{
    if (numSamples < 1)
        return;
    const ScopedNoDenormals noDenormals;
    // Read once per call, so a switch made meanwhile takes effect with the next block and not in
    // the middle of this one.
    if (pingPong.load(std::memory_order_relaxed) != 0)
        runMonoToStereo<true>(input, outputL, outputR, numSamples);
    else
        runMonoToStereo<false>(input, outputL, outputR, numSamples);
}

void Delay::processStereo(const double* inputL, const double* inputR, double* outputL, double* outputR,
                          int32_t numSamples) noexcept
{
    if (numSamples < 1)
        return;
    const ScopedNoDenormals noDenormals;
    if (pingPong.load(std::memory_order_relaxed) != 0)
        runStereo<true>(inputL, inputR, outputL, outputR, numSamples);
    else
        runStereo<false>(inputL, inputR, outputL, outputR, numSamples);
}

} // namespace Vantor
