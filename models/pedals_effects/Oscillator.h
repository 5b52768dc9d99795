#pragma once

#include <array>
#include <cstdint>

namespace Vantor {

/** The low-frequency oscillator of the effects: one value per call from a normalised phase that advances by a fixed
    increment per sample, in one of six waveforms, scaled by an amplitude and shifted by an offset.

    A plain value object: no allocation, no lock, trivially destructible. One thread at a time uses it; owners that
    take parameters on another thread hand them over themselves and apply them on the audio thread.
*/
/** sin(2π p) for a phase p in cycles, within about an ulp of the library's sine of the product, at a fraction of
    its cost: the effects' modulators take one per sample. */
double sineOfCycles(double p) noexcept;

template <typename T>
class Oscillator
{
public:
    /** The shapes; any other value outputs the offset alone. */
    enum Waveform : int32_t
    {
        Sine = 0,     ///< sin(2 pi p)
        Square = 1,   ///< +1 for p < 0.5, else -1
        SawUp = 2,    ///< 2p - 1
        SawDown = 3,  ///< 1 - 2p
        Triangle = 4, ///< -1 at p = 0, +1 at p = 0.5
        Noise = 5     ///< the noise generator, independent of the phase
    };

    /** The generator's multiplier (modulo 2^32). */
    static constexpr uint32_t noiseMultiplier = 663608941u;

    /** waveform (a Waveform value), frequencyHz, sampleRateHz and amplitude as given; offset 0.5, start phase 0, the
        noise generator at seed 1, the phase at the waveform's start phase. No allocation. */
    Oscillator(int32_t waveform, T frequencyHz, float sampleRateHz, T amplitude) noexcept;

    /** Stores the rate (Hz) and recomputes the increment; the phase is kept. No allocation. */
    void setSampleRate(float sampleRateHz) noexcept;

    /** Stores the frequency (Hz) and recomputes the increment with the current rate; the phase is kept. */
    void setFrequency(T frequencyHz) noexcept;

    /** Stores the waveform; call reset after it so that the shape starts at its own start phase. */
    void setWaveform(int32_t newWaveform) noexcept { waveform = newWaveform; }

    /** Multiplier of the raw waveform, from the next value on. */
    void setAmplitude(T newAmplitude) noexcept { amplitude = newAmplitude; }

    /** Added after the amplitude, from the next value on. */
    void setOffset(T newOffset) noexcept { offset = newOffset; }

    /** Puts the phase at the start phase plus the waveform's own start phase and the noise generator at its seed. */
    void reset() noexcept;

    /** The output at the current phase (amplitude x raw + offset), then the phase advances by one sample. Audio
        thread; no allocation. */
    T nextValue() noexcept;

    int32_t getWaveform() const noexcept { return waveform; }
    T getFrequency() const noexcept { return frequency; }
    float getSampleRate() const noexcept { return sampleRate; }
    /** The current phase in cycles, in [0, 1) once it has advanced. */
    T getPhase() const noexcept { return phase; }
    /** The phase advance per sample in cycles. */
    T getIncrement() const noexcept { return increment; }

protected:
    /** Start phase per waveform (cycles), added on reset. */
    std::array<T, 6> phaseOffsets{};
    int32_t waveform;
    T frequency;
    float sampleRate;
    T amplitude;
    T offset = T(0.5);
    T startPhase = T(0);
    T phase = T(0);
    T increment = T(0);
    T noiseScale = T(1);
    T noiseOffset = T(0);
    uint32_t noiseState = 1u;
    uint32_t noiseSeed = 1u;

    void updateIncrement() noexcept;
    T startPhaseOf(int32_t w) const noexcept;
    T nextNoise() noexcept;
};

/** The oscillator for modulation: its sine starts at the trough, so that with amplitude 0.5 and offset 0.5 a freshly
    reset sine starts at 0 and swings up to 1. Otherwise the same. */
template <typename T>
class LFO : public Oscillator<T>
{
public:
    /** As the oscillator, with the sine's start phase at 0.75 cycles. No allocation. */
    LFO(int32_t waveform, T frequencyHz, float sampleRateHz, T amplitude) noexcept;
};

extern template class Oscillator<double>;
extern template class LFO<double>;

} // namespace Vantor
