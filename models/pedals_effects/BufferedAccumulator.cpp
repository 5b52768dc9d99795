/*
 * Slides a window over incoming samples and hands it to process each time fill reaches the window
 * size, then lowers fill by one hop so that the next analysis comes a hop later. The count of
 * these analyses is enough to work out how many samples they covered.
 */
#include "models/pedals_effects/BufferedAccumulator.h"

#include <algorithm>

namespace Vantor {

template <typename T, typename R>
BufferedAccumulator<T, R>::BufferedAccumulator(int32_t windowSize, int32_t hop)
    : window(std::max<int32_t>(windowSize, 1)), hopSize(hop)
{
    const int32_t size = window.getSize();
    // A hop longer than the window would leave the fill count negative and skip samples for good.
    if (hopSize <= 0 || hopSize > size)
        hopSize = size;
}

template <typename T, typename R>
void BufferedAccumulator<T, R>::reset() noexcept
{
    window.clear();
    fill = 0;
    analysisCount.store(0, std::memory_order_relaxed);
    this->onReset();
}

template <typename T, typename R>
int64_t BufferedAccumulator<T, R>::getAnalysedSampleCount() const noexcept
{
    const int64_t analyses = analysisCount.load(std::memory_order_relaxed);
    if (analyses == 0)
        return 0;
    // The first analysis covers a whole window and each later one adds a hop: with window 1024,
    // hop 256 and 3 analyses, 768 + 1024 - 256 = 1536.
    return analyses * hopSize + window.getSize() - hopSize;
}

template <typename T, typename R>
void BufferedAccumulator<T, R>::accumulate(const T* samples, int32_t n) noexcept
{
    const int32_t size = window.getSize();
    int32_t used = 0;
    while (used < n) {
        // fill is below size here, so count is at least 1 and a write stops exactly where an
        // analysis is due.
        const int32_t count = std::min({n - used, hopSize, size - fill});
        window.write(samples + used, count);
        used += count;
        fill += count;
        if (fill == size) {
            this->process(window.data(), size);
            analysisCount.store(analysisCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            fill -= hopSize;
        }
    }
}

template <typename T, typename R>
void BufferedAccumulator<T, R>::analyseLatest() noexcept
{
    if (analysisCount.load(std::memory_order_relaxed) > 0)
        this->process(window.data(), window.getSize());
}

template class BufferedAccumulator<double, double>;

} // namespace Vantor
