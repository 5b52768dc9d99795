/*
 * Runs a plate reverb: the tank input passes a pre-delay, two filters and four diffusers into a
 * tank of two halves that feed each other, while one tapped line per side makes the early
 * reflections. The process methods hand fill and emit callbacks to runBlock, which ticks sample by
 * sample or works in stretches, running the tank first and summing its fourteen output taps
 * afterwards. Pre-delay and modulation changes wait for applyPending at a block start, whereas
 * setParameter writes filter, diffusion and size changes directly. Tap positions depend on size
 * and rate, so computeTaps follows a change of either.
 */
#include "models/pedals_effects/GriesingerPlateReverb.h"

#include "dsp/HostCpu.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if VANTOR_HOST_AVX2
#include <immintrin.h>
#endif

namespace Vantor {

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;
// The early lines, their tap positions and their low-passes are all set up at this rate whatever
// rate the constructor receives; setSampleRate converts the three together.
constexpr float earlyReflectionRate = 44100.0f;
constexpr int32_t earlyReflectionDelay = 44100;
constexpr double longestPreDelayMs = 200.0;
constexpr double shortestPreDelayMs = 5.0;

constexpr auto relaxed = std::memory_order_relaxed;

// The tap table's sources: which line each output tap reads and with which sign. Lines 0..3 are D1..D4; 4 and 5 are
// the lines of the decay diffusers AP6 and AP8.
struct TapSource
{
    // Index into the six-entry sources arrays of tick, stretchLength and runStretch, which must
    // all keep the same order.
    int32_t line;
    double sign;
};
constexpr int32_t ap6Line = 4, ap8Line = 5;
// Entry k belongs to taps[k]. Entries 0 to 6 sum into the left output and 7 to 13 into the right,
// so moving an entry across that border changes its side.
constexpr TapSource tapSources[14] = {
    {2, +1.0}, {2, +1.0}, {ap8Line, -1.0}, {3, +1.0}, {0, -1.0}, {ap6Line, -1.0}, {1, -1.0},
    {0, +1.0}, {0, +1.0}, {ap6Line, -1.0}, {1, +1.0}, {2, -1.0}, {ap8Line, -1.0}, {3, -1.0},
};

// Because the write comes first, a line whose two indices coincide returns x itself, a delay of
// zero. Both indices advance together and wrap by comparison, so their distance is preserved.
template <typename T>
inline T writeThenRead(DelayLine<T>& line, T x) noexcept
{
    line.buffer[line.writeIndex] = x;
    const T y = line.buffer[line.readIndex];
    line.readIndex = line.readIndex + 1 == line.size ? 0 : line.readIndex + 1;
    line.writeIndex = line.writeIndex + 1 == line.size ? 0 : line.writeIndex + 1;
    return y;
}

// The line read at a fractional position relative to the write index.
template <typename T>
inline T readFractional(const DelayLine<T>& line, double position) noexcept
{
    // Truncation splits the position into a whole delay and a fraction towards the older
    // neighbour, so the position must not be negative. With size 10, writeIndex 2 and position
    // 3.25, k is 2 - 3 + 10 = 9 and the result is three quarters of bin 9 plus one quarter of bin
    // 8.
    const int32_t i = static_cast<int32_t>(position);
    int32_t k = line.writeIndex - i;
    if (line.writeIndex < i)
        k += line.size;
    const T s0 = line.buffer[k];
    // The sample before bin 0 is the last bin of the ring.
    const T s1 = line.buffer[(k == 0 ? line.size : k) - 1];
    return s0 + (s1 - s0) * (position - i);
}

int32_t ceilingSamples(double value) noexcept
{
    const double n = std::ceil(value);
    // The comparisons are negated so that NaN fails them as well. NaN, anything that rounds up to
    // less than 1 and anything beyond the int32_t range give 0, while 0.2 gives 1.
    if (!(n >= 1.0) || !(n <= 2147483647.0))
        return 0;
    return static_cast<int32_t>(n);
}

} // namespace

template <typename T>
GriesingerPlateReverb<T>::EarlyReflectionPattern::EarlyReflectionPattern()
    : leftTimesMs{19.7, 29.3, 37.8, 42.2, 67.1}, rightTimesMs{13.3, 18.2, 20.9, 24.3, 43.1},
      leftGains{0.51, 0.44, 0.32, 0.25, 0.17}, rightGains{0.47, 0.33, 0.22, 0.15, 0.05}
{}

// The two coefficients sum to 1. A corner of 1000 Hz at 44100 Hz gives w = 0.1425, b = 0.1247 and
// a = 0.8753.
template <typename T>
void GriesingerPlateReverb<T>::OnePoleLowPass::setCorner(float frequencyHz) noexcept
{
    const double w = twoPi * frequencyHz / sampleRate;
    const double newB = w / (w + 1.0);
    setPair(newB, 1.0 - newB);
}

template <typename T>
void GriesingerPlateReverb<T>::OnePoleLowPass::setPair(double newB, double newA) noexcept
{
    b.store(newB, relaxed);
    a.store(newA, relaxed);
}

// The corner is recovered from the coefficient at the old rate, so a filter set by its pair (the damping) is re-tuned
// like one set by its corner.
template <typename T>
void GriesingerPlateReverb<T>::OnePoleLowPass::retime(float rate) noexcept
{
    double q = b.load(relaxed);
    // A damping of 0 stores b = 1, which corresponds to no finite corner; the cap keeps the
    // divisor 1 - q above zero.
    if (q >= 1.0)
        q = 0.999999;
    // Inverts setCorner: q / (1 - q) is w again, so 0.1247 leads back to about 1000 Hz. The old
    // sampleRate is needed here, hence the assignment after it.
    const float f = static_cast<float>(q / ((1.0 - q) * twoPi / sampleRate));
    sampleRate = rate;
    setCorner(f);
}

template <typename T>
void GriesingerPlateReverb<T>::OnePoleHighPass::setCorner(float frequencyHz) noexcept
{
    // A higher corner lowers the coefficient: 10 Hz at 44100 Hz gives about 0.99858, and 0 Hz
    // gives exactly 1.
    a.store(1.0 / (frequencyHz * twoPi / sampleRate + 1.0), relaxed);
}

template <typename T>
void GriesingerPlateReverb<T>::OnePoleHighPass::retime(float rate) noexcept
{
    double m = a.load(relaxed);
    // Zero would be an infinite corner and a division by zero below.
    if (m <= 0.0)
        m = 1e-6;
    // Since a is 1 / (w + 1), (1 - a) / a recovers w, and the old rate turns that into hertz.
    const float f = static_cast<float>((1.0 - m) / (m * twoPi / sampleRate));
    sampleRate = rate;
    setCorner(f);
}

template <typename T>
GriesingerPlateReverb<T>::GriesingerPlateReverb(const Settings& s, float rate)
    : settings(s), sampleRate(rate),
      lfo(s.modulationWaveform, T(0.1 * s.modulationRateScale), rate, T(s.modulationDepthScale)),
      earlyLeft(earlyReflectionRate, earlyReflectionDelay), earlyRight(earlyReflectionRate, earlyReflectionDelay),
      preDelayLine(rate, durationToSamples(s.preDelay, rate)),
      tankLines{DelayLine<T>(rate, durationToSamples(s.tankDelays[0], rate)),
                DelayLine<T>(rate, durationToSamples(s.tankDelays[1], rate)),
                DelayLine<T>(rate, durationToSamples(s.tankDelays[2], rate)),
                DelayLine<T>(rate, durationToSamples(s.tankDelays[3], rate))},
      diffusers{AllPassFilter<T>(rate, s.inputDiffuserLengths[0], T(s.inputDiffusion[0])),
                AllPassFilter<T>(rate, s.inputDiffuserLengths[1], T(s.inputDiffusion[1])),
                AllPassFilter<T>(rate, s.inputDiffuserLengths[2], T(s.inputDiffusion[2])),
                AllPassFilter<T>(rate, s.inputDiffuserLengths[3], T(s.inputDiffusion[3])),
                AllPassFilter<T>(rate, s.tankDiffuserLengths[0], T(s.tankDiffusion[0])),
                AllPassFilter<T>(rate, s.tankDiffuserLengths[1], T(s.tankDiffusion[1])),
                AllPassFilter<T>(rate, s.tankDiffuserLengths[2], T(s.tankDiffusion[2])),
                AllPassFilter<T>(rate, s.tankDiffuserLengths[3], T(s.tankDiffusion[3]))},
      outputGain(s.outputGain)
{
    // These values are stored without going through setParameter, so none of its side effects run.
    // The diffuser coefficients therefore stay as Settings gave them until Time or Density is
    // first set.
    const std::pair<ParameterId, double> initialControls[] = {{PreDelay, s.preDelay},
                                                              {EarlyReflections, 0.0},
                                                              {HighPassFrequency, 10.0},
                                                              {LowPassFrequency, 22050.0},
                                                              {Time, 0.5},
                                                              {Damping, 0.0005},
                                                              {Density, 0.7},
                                                              {Size, 1.0},
                                                              {ModulationDepth, 1.0},
                                                              {ModulationRate, 0.1},
                                                              {DryLevel, 1.0},
                                                              {WetLevel, 0.5}};
    for (const auto& [id, value] : initialControls)
        controls[static_cast<size_t>(id)].store(value, relaxed);
    lfo.setOffset(T(0.5));
    // The pre-delay control may reach 200 ms from any thread while processing runs, so the line holds that much now.
    preDelayLine.ensureCapacity(durationToSamples(longestPreDelayMs, rate));
    // setParameter clamps against this copy, so it does not have to touch the line that the audio
    // thread uses.
    preDelayCapacity.store(preDelayLine.size, relaxed);
    // Starting from the line's present delay means the first applyPending finds nothing to move.
    preDelayTarget.store(preDelayLine.delaySamples, relaxed);

    highPass.sampleRate = rate;
    highPass.setCorner(10.0f);
    lowPasses[inputLowPass].sampleRate = rate;
    lowPasses[inputLowPass].setCorner(22050.0f);
    for (const int32_t index : {dampingLeft, dampingRight}) {
        lowPasses[static_cast<size_t>(index)].sampleRate = rate;
        lowPasses[static_cast<size_t>(index)].setPair(0.0005, 0.9995);
    }
    for (const int32_t index : {earlyLowPassLeft, earlyLowPassRight}) {
        lowPasses[static_cast<size_t>(index)].sampleRate = earlyReflectionRate;
        lowPasses[static_cast<size_t>(index)].setCorner(1000.0f);
    }

    // Needs sampleRate and the Size control, both of which hold their values by now.
    computeTaps();
    const EarlyReflectionPattern& pattern = settings.earlyReflections;
    // Milliseconds become fractional sample positions: 19.7 ms at 44100 Hz is 868.77, and the
    // fraction is kept for interpolation.
    for (size_t k = 0; k < pattern.leftTimesMs.size(); ++k)
        earlyLeft.addTap(pattern.leftTimesMs[k] * earlyReflectionRate / 1000.0, T(pattern.leftGains[k]));
    for (size_t k = 0; k < pattern.rightTimesMs.size(); ++k)
        earlyRight.addTap(pattern.rightTimesMs[k] * earlyReflectionRate / 1000.0, T(pattern.rightGains[k]));
}

// Turns the settings' milliseconds into samples at the current size and rate. It writes plain
// members that the processing reads, so it belongs to the calls that change size or rate, not to
// the block loop.
template <typename T>
void GriesingerPlateReverb<T>::computeTaps() noexcept
{
    const double r = sampleRate.load(relaxed);
    const double size = controls[Size].load(relaxed);
    for (size_t k = 0; k < taps.size(); ++k)
        taps[k] = std::max(0.0, settings.outputTaps[k] * size * r / 1000.0);
    excursion = ceilingSamples(settings.modulationExcursion * size * r / 1000.0);
    // The excursion is taken off the nominal length so that an oscillator value of 1 reads exactly
    // at that length. A diffuser of 1000 samples with an excursion of 16 has its base at 984 and
    // reaches 1000. Lengths 0 and 2 belong to diffusers 4 and 6, the two modulated ones.
    baseLeft = ceilingSamples(settings.tankDiffuserLengths[0] * size * r / 1000.0) - excursion;
    baseRight = ceilingSamples(settings.tankDiffuserLengths[2] * size * r / 1000.0) - excursion;
}

template <typename T>
void GriesingerPlateReverb<T>::setParameter(int32_t id, double value) noexcept
{
    // An unknown id is ignored, which also protects the array index below.
    if (id < 0 || id >= static_cast<int32_t>(controls.size()))
        return;
    // Raises short requests to 5 ms before storing, so the control reads back the raised value.
    // There is no upper limit at this point; the delay itself is limited below.
    if (id == PreDelay)
        value = std::max(shortestPreDelayMs, value);
    // applySize stores Size itself, after the lines have been changed and just before computeTaps
    // reads it.
    if (id != Size)
        controls[static_cast<size_t>(id)].store(value, relaxed);
    switch (id) {
    case PreDelay: {
        // Limited to the reserved storage, so the audio thread never needs a larger line.
        const int32_t n =
            std::min(durationToSamples(value, sampleRate.load(relaxed)), preDelayCapacity.load(relaxed) - 1);
        // Only the target is published here; applyPending moves the line's read position at the
        // next block start.
        preDelayTarget.store(std::max(n, 0), relaxed);
        break;
    }
    case HighPassFrequency:
        highPass.setCorner(static_cast<float>(value));
        break;
    case LowPassFrequency:
        // One control drives three filters. Until it is first set, the early pair keeps the
        // constructor's 1000 Hz while the input filter sits at 22050 Hz.
        for (const int32_t index : {inputLowPass, earlyLowPassLeft, earlyLowPassRight})
            lowPasses[static_cast<size_t>(index)].setCorner(static_cast<float>(value));
        break;
    case Time:
        // The decay diffusers follow the decay within limits: Time 0.05 gives 0.25, 0.2 gives
        // 0.35, and from 0.35 upwards the coefficient stays at 0.5.
        diffusers[5].setCoefficient(T(std::clamp(value + 0.15, 0.25, 0.5)));
        diffusers[7].setCoefficient(T(std::clamp(value + 0.15, 0.25, 0.5)));
        break;
    case Damping:
        lowPasses[dampingLeft].setPair(1.0 - value, value);
        lowPasses[dampingRight].setPair(1.0 - value, value);
        break;
    case Density:
        // The sign is flipped for the two modulated diffusers, so a density of 0.7 becomes a
        // coefficient of -0.7, the g that runTank uses.
        diffusers[4].setCoefficient(T(-value));
        diffusers[6].setCoefficient(T(-value));
        break;
    case Size:
        applySize(value);
        break;
    // The other controls have no derived values to refresh: runTank reads Time on every sample,
    // the process methods read the levels once per block, and applyPending handles the modulation.
    default:
        break;
    }
}

// Scales the eight diffusers and, through computeTaps, the output taps and the modulation range.
// The pre-delay and the four tank delays keep their lengths.
template <typename T>
void GriesingerPlateReverb<T>::applySize(double scale)
{
    for (size_t k = 0; k < diffusers.size(); ++k) {
        DelayLine<T>& line = diffusers[k].line;
        // Diffusers 0 to 3 take the input lengths and 4 to 7 the tank lengths, matching the order
        // in which the constructor builds them.
        const double lengthMs = k < 4 ? settings.inputDiffuserLengths[k] : settings.tankDiffuserLengths[k - 4];
        const int32_t n = durationToSamples(lengthMs * scale, line.sampleRate);
        // A line whose length in whole samples is unchanged is left alone, so a tiny change of
        // scale does not disturb it.
        if (n != line.delaySamples) {
            // The storage has to hold the new delay before the delay is set.
            line.ensureCapacity(n);
            line.setDelay(n);
            line.delaySamples = n;
        }
        line.delayMs = lengthMs * scale;
    }
    // computeTaps reads this control, so the new scale must be stored first.
    controls[Size].store(scale, relaxed);
    computeTaps();
}

// The pre-delay line and the modulation oscillator are the audio thread's own; what the control thread asked for is
// taken over here, at a block start.
template <typename T>
void GriesingerPlateReverb<T>::applyPending() noexcept
{
    const int32_t n = preDelayTarget.load(relaxed);
    // Moving the read position only on a real change leaves the line undisturbed from block to
    // block.
    if (n != preDelayLine.delaySamples) {
        preDelayLine.setDelay(n);
        preDelayLine.delaySamples = n;
    }
    preDelayLine.delayMs = controls[PreDelay].load(relaxed);
    const double depth = controls[ModulationDepth].load(relaxed);
    // The last applied value is remembered so that the oscillator is not set again for every
    // block; copyStateFrom also rebuilds the amplitude from it.
    if (depth != appliedModulationDepth) {
        lfo.setAmplitude(T(settings.modulationDepthScale * depth));
        appliedModulationDepth = depth;
    }
    const double rate = controls[ModulationRate].load(relaxed);
    if (rate != appliedModulationRate) {
        lfo.setFrequency(T(settings.modulationRateScale * rate));
        appliedModulationRate = rate;
    }
}

template <typename T>
void GriesingerPlateReverb<T>::setSampleRate(float rate)
{
    // A pre-delay still waiting must be taken over first, because the target is overwritten
    // further down with the line's own length and the request would be lost.
    applyPending();
    lfo.setSampleRate(rate);
    for (FractionalTappedDelayLine<T>* side : {&earlyLeft, &earlyRight}) {
        const double oldRate = side->line.sampleRate;
        // Goes through milliseconds at the line's old rate, which is why the lines are retimed
        // afterwards. Position 868.77 at 44100 Hz is 19.7 ms and becomes 945.6 at 48000 Hz.
        for (double& position : side->tapPositions)
            position = std::max(0.0, std::max(0.0, position * 1000.0 / oldRate) * rate / 1000.0);
    }
    retimeDelayLine(earlyLeft.line, rate);
    retimeDelayLine(earlyRight.line, rate);
    retimeDelayLine(preDelayLine, rate);
    for (DelayLine<T>& line : tankLines)
        retimeDelayLine(line, rate);
    // The 200 ms reserve grows with the rate, from 8820 samples at 44100 Hz to 19200 at 96000 Hz.
    // The capacity is republished because setParameter limits against it.
    preDelayLine.ensureCapacity(durationToSamples(longestPreDelayMs, rate));
    preDelayCapacity.store(preDelayLine.size, relaxed);
    preDelayTarget.store(preDelayLine.delaySamples, relaxed);

    highPass.retime(rate);
    for (OnePoleLowPass& lowPass : lowPasses)
        lowPass.retime(rate);
    for (AllPassFilter<T>& diffuser : diffusers)
        diffuser.setSampleRate(rate);

    // Must precede computeTaps, which converts with this value.
    sampleRate.store(rate, relaxed);
    computeTaps();
    // What the lines and filters hold was recorded at the old rate, so the reverb restarts silent.
    reset();
}

// Clears the signal memory and restarts the oscillator. Controls, coefficients, delay lengths and
// tap positions are kept, so processing can go on at once with the same sound.
template <typename T>
void GriesingerPlateReverb<T>::reset() noexcept
{
    lfo.reset();
    earlyLeft.line.clear();
    earlyRight.line.clear();
    preDelayLine.clear();
    for (DelayLine<T>& line : tankLines)
        line.clear();
    for (AllPassFilter<T>& diffuser : diffusers)
        diffuser.reset();
    highPass.x1 = 0.0;
    highPass.y1 = 0.0;
    for (OnePoleLowPass& lowPass : lowPasses)
        lowPass.y = 0.0;
}

template <typename T>
void GriesingerPlateReverb<T>::copyStateFrom(const GriesingerPlateReverb& other) noexcept
{
    // Read before the assignment below replaces the whole oscillator. Amplitude and frequency are
    // then put back, so this reverb continues from the other's oscillator state at its own depth
    // and rate.
    const T frequency = lfo.getFrequency();
    lfo = other.lfo;
    lfo.setAmplitude(T(settings.modulationDepthScale * appliedModulationDepth));
    lfo.setFrequency(frequency);
    earlyLeft.line.copyFrom(other.earlyLeft.line, true);
    earlyRight.line.copyFrom(other.earlyRight.line, true);
    preDelayLine.copyFrom(other.preDelayLine, true);
    for (size_t k = 0; k < tankLines.size(); ++k)
        tankLines[k].copyFrom(other.tankLines[k], true);
    for (size_t k = 0; k < diffusers.size(); ++k)
        diffusers[k].copyStateFrom(other.diffusers[k]);
    // Filter memories are copied but coefficients are not, so differing settings survive the copy.
    highPass.x1 = other.highPass.x1;
    highPass.y1 = other.highPass.y1;
    for (size_t k = 0; k < lowPasses.size(); ++k)
        lowPasses[k].y = other.lowPasses[k].y;
}

template <typename T>
const DelayLine<T>& GriesingerPlateReverb<T>::getLine(Line which) const noexcept
{
    switch (which) {
    case Line::PreDelay:
        return preDelayLine;
    case Line::D1:
    case Line::D2:
    case Line::D3:
    case Line::D4:
        // Relies on D1 to D4 being consecutive enumerators in the order of tankLines.
        return tankLines[static_cast<size_t>(static_cast<int32_t>(which) - static_cast<int32_t>(Line::D1))];
    case Line::EarlyLeft:
        return earlyLeft.line;
    // Leaves the switch for the final return, which also gives the function a result for a value
    // outside the enumeration.
    case Line::EarlyRight:
        break;
    }
    return earlyRight.line;
}

template <typename T>
inline void GriesingerPlateReverb<T>::runTank(T tankInput) noexcept
{
    // Drawn once per sample and shared by both halves, so their read positions move together.
    const T l = lfo.nextValue();
    const T decay = T(controls[Time].load(relaxed));

    // The order is pre-delay, low-pass, high-pass, then the four input diffusers in series.
    T y = writeThenRead(preDelayLine, tankInput);
    y = lowPasses[inputLowPass].process(y);
    y = highPass.process(y);
    for (size_t k = 0; k < 4; ++k)
        y = diffusers[k].processSample(y);

    DelayLine<T>& d1 = tankLines[0];
    DelayLine<T>& d2 = tankLines[1];
    DelayLine<T>& d3 = tankLines[2];
    DelayLine<T>& d4 = tankLines[3];
    // Both cross-feeds are taken before either half runs. The left half gets the end of d4 and the
    // right half the end of d2, each from the previous round, so the order of the two calls to
    // half does not affect the feedback.
    const T leftIn = y + decay * d4.buffer[d4.readIndex];
    const T rightIn = y + decay * d2.buffer[d2.readIndex];

    // Each half: a modulated diffuser read at a moving position, a delay, damping, the decay gain, a decay diffuser
    // and the second delay, which feeds the other half.
    auto half = [&](AllPassFilter<T>& modulated, int32_t base, DelayLine<T>& first, OnePoleLowPass& damper,
                    AllPassFilter<T>& decayDiffuser, DelayLine<T>& second, T input) noexcept {
        // A modulated all-pass: the feedback and the output both come from the moving tap. Fed back from the fixed
        // end of the line while the output moved, the diffuser would be a comb whose gain reaches 1 / (1 - density)
        // (3.3 at the default density); the tank's loop gain at low frequencies, (time^2 / (1 - density))^2, would
        // then exceed 1 from a decay of 0.55 on, and the reverb would grow without bound over most of the "Time"
        // range. As an all-pass it decays for every decay gain below 1.
        DelayLine<T>& m = modulated.line;
        const T g = modulated.getCoefficient();
        // Read before w is stored, so the position counts back from the slot about to be written.
        const T s = readFractional(m, base + excursion * static_cast<double>(l));
        const T w = input - g * s;
        m.buffer[m.writeIndex] = w;
        // The fixed read index is not used for this tap, but it advances with the write index to
        // keep the line's set delay intact.
        m.readIndex = m.readIndex + 1 == m.size ? 0 : m.readIndex + 1;
        m.writeIndex = m.writeIndex + 1 == m.size ? 0 : m.writeIndex + 1;
        const T diffused = g * w + modulated.delayedGain * s;
        T v = writeThenRead(first, diffused);
        // The decay gain acts here and again where the half's input is formed, so a half applies
        // it twice and a full lap four times: a decay of 0.5 leaves 0.0625 per lap before the
        // filters and diffusers.
        v = damper.process(v) * decay;
        // The returned sample is dropped because leftIn and rightIn have already taken the second
        // lines' outputs; the call stores the new sample and advances the indices.
        writeThenRead(second, decayDiffuser.processSample(v));
    };
    half(diffusers[4], baseLeft, d1, lowPasses[dampingLeft], diffusers[5], d2, leftIn);
    half(diffusers[6], baseRight, d3, lowPasses[dampingRight], diffusers[7], d4, rightIn);
}

// Produces one sample of all four wet signals. It is the reference order of operations that
// runStretch has to reproduce.
template <typename T>
inline void GriesingerPlateReverb<T>::tick(T tankInput, T earlyInputL, T earlyInputR, T& earlyL, T& earlyR, T& tankL,
                                           T& tankR) noexcept
{
    // Early reflections: the taps are read before the side's sample is written.
    const T sumL = earlyLeft.readTaps();
    earlyLeft.write(earlyInputL);
    earlyL = lowPasses[earlyLowPassLeft].process(sumL);
    const T sumR = earlyRight.readTaps();
    earlyRight.write(earlyInputR);
    earlyR = lowPasses[earlyLowPassRight].process(sumR);

    runTank(tankInput);

    const DelayLine<T>* sources[6] = {&tankLines[0], &tankLines[1],      &tankLines[2],
                                      &tankLines[3], &diffusers[5].line, &diffusers[7].line};
    T left = T(0);
    T right = T(0);
    // runTank has already advanced the write indices, so position 1 is the newest sample here and
    // position 0 would be the oldest slot.
    for (size_t k = 0; k < 7; ++k)
        left += tapSources[k].sign * readFractional(*sources[tapSources[k].line], taps[k]);
    for (size_t k = 7; k < 14; ++k)
        right += tapSources[k].sign * readFractional(*sources[tapSources[k].line], taps[k]);
    tankL = outputGain * left;
    tankR = outputGain * right;
}

namespace {

#if VANTOR_HOST_AVX2
// Four samples at a time of accumulateTap's run over one piece of the buffer: the same operations in the same order
// per sample (no fused multiply-add), so the same bits; returns the first sample it left.
[[gnu::target("avx2")]] int32_t accumulateRunAvx2(const double* current, const double* earlier, double* out,
                                                  int32_t run, double fraction, double gain) noexcept
{
    const __m256d f = _mm256_set1_pd(fraction);
    const __m256d g = _mm256_set1_pd(gain);
    int32_t j = 0;
    // Stops when fewer than four samples are left: a run of 11 returns 8 and leaves three to the
    // caller's narrower loops. The unaligned loads matter because a run may start at any bin.
    for (; j + 4 <= run; j += 4) {
        const __m256d c = _mm256_loadu_pd(current + j);
        const __m256d e = _mm256_loadu_pd(earlier + j);
        const __m256d value = _mm256_add_pd(c, _mm256_mul_pd(_mm256_sub_pd(e, c), f));
        _mm256_storeu_pd(out + j, _mm256_add_pd(_mm256_loadu_pd(out + j), _mm256_mul_pd(g, value)));
    }
    return j;
}
#endif

// Adds gain · (the line read at the fixed fractional delay position, relative to a write index that starts at
// startWrite and advances by one per sample) for count samples, as readFractional and readTaps read it sample by
// sample: the lerp between the sample at the integer part and the one before it, at the same fraction.
template <typename T>
void accumulateTap(const DelayLine<T>& line, int32_t startWrite, double position, T gain, T* sum,
                   int32_t count) noexcept
{
    const T* const buffer = line.buffer.get();
    const int32_t size = line.size;
    const auto n = static_cast<int32_t>(position);
    const double fraction = position - n;
    // With size 8, startWrite 2 and position 3.5, n is 3 and k becomes 7. Four samples then start
    // at bins 7, 0, 1 and 2, each blended half and half with the bin before it.
    int32_t k = startWrite - n;
    if (startWrite < n)
        k += size;
    int32_t i = 0;
    while (i < count) {
        // Bin 0 takes its older neighbour from the far end of the buffer, so it is handled alone
        // and the vector loops can assume that neighbours are adjacent.
        if (k == 0) {
            const T s0 = buffer[0];
            const T s1 = buffer[size - 1];
            sum[i] += gain * (s0 + (s1 - s0) * fraction);
            ++i;
            // In a ring of one bin the next sample is bin 0 again.
            k = size == 1 ? 0 : 1;
            continue;
        }
        // Bins k … size − 1 and the ones before them lie in one piece of the buffer.
        const int32_t run = std::min(count - i, size - k);
        // The two input pointers overlap but are only read, which restrict permits. The sum must
        // not lie inside the line's buffer.
        const T* __restrict current = buffer + k;
        const T* __restrict earlier = buffer + k - 1;
        T* __restrict out = sum + i;
        int32_t j = 0;
        if constexpr (std::is_same_v<T, double>) {
#if VANTOR_HOST_AVX2
            // Checked at run time, because executing these instructions on a processor without
            // them would fault.
            if (hostRunsAvx2())
                j = accumulateRunAvx2(current, earlier, out, run, fraction, gain);
#endif
#if defined(__SSE2__)
            const __m128d f = _mm_set1_pd(fraction);
            const __m128d g = _mm_set1_pd(gain);
            // Continues from where the wider loop stopped, or from 0 if it did not run; the scalar
            // loop takes what is left.
            for (; j + 2 <= run; j += 2) {
                const __m128d c = _mm_loadu_pd(current + j);
                const __m128d e = _mm_loadu_pd(earlier + j);
                const __m128d value = _mm_add_pd(c, _mm_mul_pd(_mm_sub_pd(e, c), f));
                _mm_storeu_pd(out + j, _mm_add_pd(_mm_loadu_pd(out + j), _mm_mul_pd(g, value)));
            }
#endif
        }
        for (; j < run; ++j)
            out[j] += gain * (current[j] + (earlier[j] - current[j]) * fraction);
        i += run;
        k += run;
        if (k == size)
            k = 0;
    }
}

} // namespace

template <typename T>
int32_t GriesingerPlateReverb<T>::stretchLength() const noexcept
{
    // A stretch writes its samples first and reads the taps after; a tap of integer delay n needs the samples
    // n and n + 1 before each write position of the stretch still in place, so n is at least 1 and the stretch
    // is shorter than size − n.
    int32_t longest = maxStretch;
    // Size 1000 with an integer delay of 900 allows at most 99 samples. A delay below 1 sets the
    // result to 0, which later calls cannot raise again and which sends runBlock to the
    // sample-by-sample path.
    const auto limit = [&](int32_t size, double position) {
        const auto n = static_cast<int32_t>(position);
        if (n < 1)
            longest = 0;
        else
            longest = std::min(longest, std::max(size - n - 1, 0));
    };
    for (const FractionalTappedDelayLine<T>* side : {&earlyLeft, &earlyRight})
        for (int32_t k = 0; k < side->tapCount; ++k)
            limit(side->line.size, side->tapPositions[static_cast<size_t>(k)]);
    // The tank's taps are read after the sample's write, one position later than the write index of its start.
    const DelayLine<T>* sources[6] = {&tankLines[0], &tankLines[1],      &tankLines[2],
                                      &tankLines[3], &diffusers[5].line, &diffusers[7].line};
    for (size_t k = 0; k < taps.size(); ++k)
        limit(sources[tapSources[k].line]->size, taps[k]);
    return longest;
}

template <typename T>
void GriesingerPlateReverb<T>::runEarlyStretch(FractionalTappedDelayLine<T>& side, OnePoleLowPass& lowPass,
                                               const T* input, T* output, int32_t count) noexcept
{
    // Saved before the writes move the index, because accumulateTap works out each sample's read
    // position from it. In tick the early taps are read before the write, so no offset is added.
    const int32_t startWrite = side.line.writeIndex;
    for (int32_t i = 0; i < count; ++i)
        side.write(input[i]);
    // accumulateTap adds to what is there, so the sum has to start from zero.
    std::fill(output, output + count, T(0));
    for (int32_t k = 0; k < side.tapCount; ++k)
        accumulateTap(side.line, startWrite, side.tapPositions[static_cast<size_t>(k)],
                      side.tapGains[static_cast<size_t>(k)], output, count);
    // The filter carries its state from sample to sample and therefore runs over the finished sums
    // in time order.
    for (int32_t i = 0; i < count; ++i)
        output[i] = lowPass.process(output[i]);
}

template <typename T>
void GriesingerPlateReverb<T>::runStretch(const T* tankInput, const T* earlyInputL, const T* earlyInputR, T* earlyL,
                                          T* earlyR, T* tankL, T* tankR, int32_t count) noexcept
{
    runEarlyStretch(earlyLeft, lowPasses[earlyLowPassLeft], earlyInputL, earlyL, count);
    runEarlyStretch(earlyRight, lowPasses[earlyLowPassRight], earlyInputR, earlyR, count);

    const DelayLine<T>* sources[6] = {&tankLines[0], &tankLines[1],      &tankLines[2],
                                      &tankLines[3], &diffusers[5].line, &diffusers[7].line};
    int32_t startWrite[6];
    // One past the present write index, wrapped, because tick reads the tank's taps after runTank
    // has advanced it. This must be captured before the loop below moves the indices.
    for (size_t s = 0; s < 6; ++s)
        startWrite[s] = sources[s]->writeIndex + 1 == sources[s]->size ? 0 : sources[s]->writeIndex + 1;
    // The tank feeds back into itself, so it is stepped one sample at a time; only the output taps
    // can be gathered in runs.
    for (int32_t i = 0; i < count; ++i)
        runTank(tankInput[i]);

    std::fill(tankL, tankL + count, T(0));
    std::fill(tankR, tankR + count, T(0));
    // Taps are added in the same order as in tick, since floating-point sums depend on the order.
    for (size_t k = 0; k < 14; ++k) {
        const auto s = static_cast<size_t>(tapSources[k].line);
        accumulateTap(*sources[s], startWrite[s], taps[k], T(tapSources[k].sign), k < 7 ? tankL : tankR, count);
    }
    for (int32_t i = 0; i < count; ++i) {
        tankL[i] = outputGain * tankL[i];
        tankR[i] = outputGain * tankR[i];
    }
}

template <typename T>
template <typename Fill, typename Emit>
void GriesingerPlateReverb<T>::runBlock(int32_t count, Fill fill, Emit emit) noexcept
{
    // Worked out anew for every block, because a change of size or rate alters the tap positions
    // and line lengths it depends on.
    const int32_t stretch = sampleBySample ? 0 : stretchLength();
    // stretchLength starts from maxStretch and can only lower it, so these stack buffers hold any
    // stretch.
    T tankInput[maxStretch], earlyInputL[maxStretch], earlyInputR[maxStretch];
    T earlyL[maxStretch], earlyR[maxStretch], tankL[maxStretch], tankR[maxStretch];
    if (stretch == 0) {
        for (int32_t i = 0; i < count; ++i) {
            fill(i, 1, tankInput, earlyInputL, earlyInputR);
            tick(tankInput[0], earlyInputL[0], earlyInputR[0], earlyL[0], earlyR[0], tankL[0], tankR[0]);
            emit(i, 1, earlyL, earlyR, tankL, tankR);
        }
        return;
    }
    // The last piece may be shorter: 100 samples in stretches of 40 run as 40, 40 and 20. A piece
    // is emitted before the next one is filled, so output may overwrite input that has already
    // been used.
    for (int32_t offset = 0; offset < count; offset += stretch) {
        const int32_t n = std::min(stretch, count - offset);
        fill(offset, n, tankInput, earlyInputL, earlyInputR);
        runStretch(tankInput, earlyInputL, earlyInputR, earlyL, earlyR, tankL, tankR, n);
        emit(offset, n, earlyL, earlyR, tankL, tankR);
    }
}

template <typename T>
void GriesingerPlateReverb<T>::processMono(const T* input, T* output, int32_t count) noexcept
{
    applyPending();
    // The levels are read once here and stay constant for the block, so a change is heard from the
    // next block on.
    const T dry = T(controls[DryLevel].load(relaxed));
    const T wet = T(controls[WetLevel].load(relaxed));
    const T er = T(controls[EarlyReflections].load(relaxed));
    runBlock(
        count,
        [&](int32_t offset, int32_t n, T* tankInput, T* earlyInputL, T* earlyInputR) noexcept {
            for (int32_t i = 0; i < n; ++i) {
                const T x = input[offset + i];
                // The missing second channel counts as silence, so the tank is driven at half the
                // input level, unlike in processMonoToStereo.
                tankInput[i] = (x + T(0)) / T(2);
                earlyInputL[i] = x;
                earlyInputR[i] = x;
            }
        },
        [&](int32_t offset, int32_t n, const T* earlyL, const T* earlyR, const T* tankL, const T* tankR) noexcept {
            for (int32_t i = 0; i < n; ++i) {
                const T x = input[offset + i];
                // Both wet sides are added without halving, and the dry signal enters once.
                output[offset + i] = wet * (er * earlyL[i] + tankL[i] + er * earlyR[i] + tankR[i]) + dry * x;
            }
        });
}

template <typename T>
void GriesingerPlateReverb<T>::processMonoToStereo(const T* input, T* outputL, T* outputR, int32_t count) noexcept
{
    applyPending();
    const T dry = T(controls[DryLevel].load(relaxed));
    const T wet = T(controls[WetLevel].load(relaxed));
    const T er = T(controls[EarlyReflections].load(relaxed));
    runBlock(
        count,
        [&](int32_t offset, int32_t n, T* tankInput, T* earlyInputL, T* earlyInputR) noexcept {
            for (int32_t i = 0; i < n; ++i) {
                const T x = input[offset + i];
                // The same sample stands for both channels, so the tank receives x at full level.
                tankInput[i] = (x + x) / T(2);
                earlyInputL[i] = x;
                earlyInputR[i] = x;
            }
        },
        [&](int32_t offset, int32_t n, const T* earlyL, const T* earlyR, const T* tankL, const T* tankR) noexcept {
            for (int32_t i = 0; i < n; ++i) {
                // Read before either output is written: an output may be the input buffer.
                const T x = input[offset + i];
                outputL[offset + i] = wet * (er * earlyL[i] + tankL[i]) + dry * x;
                outputR[offset + i] = wet * (er * earlyR[i] + tankR[i]) + dry * x;
            }
        });
}

template <typename T>
void GriesingerPlateReverb<T>::processStereo(const T* inputL, const T* inputR, T* outputL, T* outputR,
                                             int32_t count) noexcept
{
    applyPending();
    const T dry = T(controls[DryLevel].load(relaxed));
    const T wet = T(controls[WetLevel].load(relaxed));
    const T er = T(controls[EarlyReflections].load(relaxed));
    runBlock(
        count,
        [&](int32_t offset, int32_t n, T* tankInput, T* earlyInputL, T* earlyInputR) noexcept {
            for (int32_t i = 0; i < n; ++i) {
                const T l = inputL[offset + i];
                const T r = inputR[offset + i];
                // The tank gets the average of the channels, while each early line gets its own
                // side.
                tankInput[i] = (l + r) / T(2);
                earlyInputL[i] = l;
                earlyInputR[i] = r;
            }
        },
        [&](int32_t offset, int32_t n, const T* earlyL, const T* earlyR, const T* tankL, const T* tankR) noexcept {
            for (int32_t i = 0; i < n; ++i) {
                // Both inputs are read before either output is written, so an output may share a
                // buffer with either input, even crossed over.
                const T l = inputL[offset + i];
                const T r = inputR[offset + i];
                outputL[offset + i] = wet * (er * earlyL[i] + tankL[i]) + dry * l;
                outputR[offset + i] = wet * (er * earlyR[i] + tankR[i]) + dry * r;
            }
        });
}

// The member definitions are in this source file, so another sample type needs its own
// instantiation here to link.
template class GriesingerPlateReverb<double>;

} // namespace Vantor
