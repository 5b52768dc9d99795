#pragma once

#include "models/pedals_effects/Accumulator.h"
#include "models/pedals_effects/CircularBuffer.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** An accumulator that keeps the latest windowSize samples and analyses them every hop samples: the first analysis
    once windowSize samples have arrived after construction or reset, then one every hop samples, always over the
    latest windowSize samples, oldest first.

    A hop of 0 (or one above the window size) means one analysis per window; a negative hop counts as 0. The
    subclass supplies process and getResult. accumulate and reset run on the feeding (audio) thread and allocate
    nothing; the counters are relaxed atomics, so getAnalysedSampleCount may be read from any thread.
*/
template <typename T, typename R>
class BufferedAccumulator : public Accumulator<T, R>
{
public:
    /** A zeroed window of windowSize samples (at least 1) with the given hop. Allocates. */
    BufferedAccumulator(int32_t windowSize, int32_t hopSize);

    /** Zeroes window, fill and counters, then onReset. */
    void reset() noexcept override;

    /** analyses x hop + windowSize - hop, or 0 before the first analysis. Any thread. */
    int64_t getAnalysedSampleCount() const noexcept override;

    /** Feeds the samples in pieces of at most one hop, analysing whenever the window is full. */
    void accumulate(const T* samples, int32_t n) noexcept override;

    /** Runs the analysis once on the latest window, outside the hop rhythm and not counted; does nothing before the
        first full window since construction or reset. Feeding thread. */
    void analyseLatest() noexcept;

    /** The number of analyses since construction or reset. Any thread. */
    int64_t getAnalysisCount() const noexcept { return analysisCount.load(std::memory_order_relaxed); }

    /** The window size in samples. */
    int32_t getWindowSize() const noexcept { return window.getSize(); }

    /** The hop in samples. */
    int32_t getHopSize() const noexcept { return hopSize; }

protected:
    void onReset() noexcept override {}

private:
    std::atomic<int64_t> analysisCount{0};
    CircularBuffer<T> window;
    int32_t hopSize;
    int32_t fill = 0;
};

extern template class BufferedAccumulator<double, double>;

} // namespace Vantor
