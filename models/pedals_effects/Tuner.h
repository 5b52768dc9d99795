#pragma once

#include "core/Array.h"
#include "core/String.h"
#include "models/pedals_effects/PitchAccumulator.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The chromatic tuner's core: the pitch analysis of one channel and the table of 88 note windows, each a semitone
    wide around base x 2^(i/12) with base = reference / 16, that turns a detected frequency into a window index and a
    position within it.

    Window 0 carries the name "A0" and lies at base (13.75 Hz for the reference 220), an octave below the usual A0;
    the editor only shows the note class, which is right either way.
    Threads: accumulate and reset run on the audio thread and allocate nothing; the result and the rate are relaxed
    atomics readable from any thread; the window table and its lookups belong to the message thread.
*/
template <typename T>
class Tuner
{
public:
    /** A half-open interval [start, end) of the window table. */
    struct Interval
    {
        double start = 0.0;
        double end = 0.0;
        bool includesStart = true;
        bool includesEnd = false;

        bool operator==(const Interval&) const = default;
    };

    /** One note window. */
    struct TunerRange
    {
        /** The note name ("A0", "A0#", ...). */
        String name;
        /** Nominal centre in Hz, base x 2^(i/12), formed in single precision. */
        double centre = 0.0;
        /** Frequency of window 0's centre in Hz. */
        double base = 0.0;
        /** [base x 2^((i - 0.5)/12), base x 2^((i + 0.5)/12)) in Hz; adjacent windows share their boundaries. */
        Interval frequency;
        /** [(i - 0.5)/12, (i + 0.5)/12) in octaves above base. */
        Interval octave;

        bool operator==(const TunerRange&) const = default;
    };

    /** Where a frequency falls: the window index 0..87 and the position 0..1 within the window. */
    struct Location
    {
        int32_t index = 0;
        double position = 0.0;
    };

    /** The number of note windows. */
    static constexpr int32_t numWindows = 88;

    /** The analysis (window and hop in samples, detection method) at sampleRate (Hz) and the 88 windows for the
        table reference in Hz. Allocates. */
    Tuner(int32_t method, int32_t windowSize, float sampleRate, int32_t hopSize, double reference);

    /** The 88 note names from "A0" up by semitones to "C8": letter, octave digit (rising at every C) and "#" for a
        sharp. Built on first use, kept until the process ends. Any thread. */
    static const Array<String>& getNoteNames();

    /** (index + 9) mod 12 with 0 = C .. 11 = B; 0 for an index outside 0..87. Any thread. */
    static int32_t getNoteClass(int32_t index) noexcept;

    /** Feeds n samples of the analysed channel. Audio thread; allocates nothing. */
    void accumulate(const T* samples, int32_t n) noexcept { accumulator.accumulate(samples, n); }
    /** Forgets the window and the result (frequency 0). Audio thread allowed; allocates nothing. */
    void reset() noexcept { accumulator.reset(); }
    /** Runs or pauses the detector at each hop (see PitchAccumulator); audio thread. */
    void setDetecting(bool on) noexcept { accumulator.setDetecting(on); }
    bool isDetecting() const noexcept { return accumulator.isDetecting(); }
    /** Detects on the latest window at once (see BufferedAccumulator::analyseLatest); audio thread. */
    void analyseLatest() noexcept { accumulator.analyseLatest(); }
    /** See BufferedAccumulator. Any thread. */
    int64_t getAnalysedSampleCount() const noexcept { return accumulator.getAnalysedSampleCount(); }
    /** The latest result in cycles per sample. Any thread. */
    double getNormalisedFrequency() const noexcept;
    /** The latest result in Hz: the rate times the normalised frequency. Any thread. */
    double getFrequency() const noexcept;
    /** The rate in Hz that turns the normalised frequency into Hz. Any thread. */
    void setSampleRate(float rate) noexcept { sampleRate.store(rate, std::memory_order_relaxed); }
    /** See setSampleRate. Any thread. */
    float getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }

    /** Window i (0..87); an index outside gives an empty record. Message thread. */
    const TunerRange& getWindow(int32_t index) const noexcept { return windows[index]; }
    /** The window holding frequency (Hz) and the position in it; below the table index 0 at 0, at or above its top
        index 87 at 1, not found (NaN) index 0 at 0. Message thread; allocates nothing. */
    Location locate(double frequency) const noexcept;
    /** Moves every window to base = reference / 16 (single precision); names and octave intervals stay. Message
        thread; allocates nothing. */
    void setReference(float reference) noexcept;
    /** Window 0's base x 16, in single precision. Message thread. */
    double getReference() const noexcept;

private:
    void placeWindow(TunerRange& range, int32_t index, double base) noexcept;

    Array<TunerRange> windows;
    PitchAccumulator<T> accumulator;
    std::atomic<float> sampleRate;
};

extern template class Tuner<double>;

} // namespace Vantor
