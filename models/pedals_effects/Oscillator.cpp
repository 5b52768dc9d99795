#include "models/pedals_effects/Oscillator.h"

#include "models/pedals_effects/QuarterTurnKernels.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace Vantor {

double sineOfCycles(double p) noexcept
{
    // The phase is split into the nearest quarter cycle and a remainder of at most an eighth (exact: the two are
    // within a factor of two of each other), the remainder becomes radians in [−π/4, π/4], and the classic minimax
    // polynomials of sine and cosine on that interval finish it; the quarter picks and signs one of them.
    if (!(std::fabs(p) < 1.0e6))
        return std::sin(p * 6.283185307179586);
    const double quarter = std::nearbyint(p * 4.0);
    const double r = (p - quarter * 0.25) * 6.283185307179586;
    const double z = r * r;
    const auto q = static_cast<int64_t>(quarter) & 3;
    if ((q & 1) == 0) {
        const double s = quarterTurnSine(r, z);
        return q == 0 ? s : -s;
    }
    const double c = quarterTurnCosine(z);
    return q == 1 ? c : -c;
}

template <typename T>
Oscillator<T>::Oscillator(int32_t waveform_, T frequencyHz, float sampleRateHz, T amplitude_) noexcept
    : waveform(waveform_), frequency(frequencyHz), sampleRate(sampleRateHz), amplitude(amplitude_)
{
    updateIncrement();
    phase = startPhaseOf(waveform);
}

template <typename T>
void Oscillator<T>::setSampleRate(float sampleRateHz) noexcept
{
    sampleRate = sampleRateHz;
    updateIncrement();
}

template <typename T>
void Oscillator<T>::setFrequency(T frequencyHz) noexcept
{
    frequency = frequencyHz;
    updateIncrement();
}

template <typename T>
void Oscillator<T>::reset() noexcept
{
    phase = startPhaseOf(waveform);
    noiseState = noiseSeed;
}

template <typename T>
void Oscillator<T>::updateIncrement() noexcept
{
    // Written as the reciprocal of the period so that a frequency of 0 gives an increment of 0 rather than a NaN.
    increment = T(1) / (static_cast<T>(sampleRate) / frequency);
}

template <typename T>
T Oscillator<T>::startPhaseOf(int32_t w) const noexcept
{
    const T own = w >= 0 && w < static_cast<int32_t>(phaseOffsets.size()) ? phaseOffsets[static_cast<size_t>(w)] : T(0);
    return own + startPhase;
}

template <typename T>
T Oscillator<T>::nextNoise() noexcept
{
    noiseState *= noiseMultiplier;
    // The top 23 bits become the mantissa of a float in [2, 4); minus 3 gives [-1, 1) in steps of 2^-22.
    const float raw = std::bit_cast<float>(0x40000000u | (noiseState >> 9)) - 3.0f;
    return static_cast<T>(raw) * noiseScale + noiseOffset;
}

template <typename T>
T Oscillator<T>::nextValue() noexcept
{
    const T p = phase;
    T raw = T(0);
    switch (waveform) {
    case Sine:
        raw = static_cast<T>(sineOfCycles(static_cast<double>(p)));
        break;
    case Square:
        raw = p < T(0.5) ? T(1) : T(-1);
        break;
    case SawUp:
        raw = T(2) * p - T(1);
        break;
    case SawDown:
        raw = T(1) - T(2) * p;
        break;
    case Triangle:
        raw = p < T(0.5) ? T(4) * p - T(1) : T(3) - T(4) * p;
        break;
    case Noise:
        raw = nextNoise();
        break;
    default:
        break;
    }
    T q = phase + increment;
    if (q >= T(1))
        q -= std::trunc(q);
    else if (q < T(0))
        q = q - std::trunc(q) + T(1);
    // A whole negative overshoot lands on 1 above; it belongs at 0.
    if (q >= T(1))
        q = T(0);
    phase = q;
    return raw * amplitude + offset;
}

template <typename T>
LFO<T>::LFO(int32_t waveform_, T frequencyHz, float sampleRateHz, T amplitude_) noexcept
    : Oscillator<T>(waveform_, frequencyHz, sampleRateHz, amplitude_)
{
    this->phaseOffsets[Oscillator<T>::Sine] = T(0.75);
    this->phase = this->startPhaseOf(this->waveform);
    this->noiseState = 1u;
}

template class Oscillator<double>;
template class LFO<double>;

} // namespace Vantor
