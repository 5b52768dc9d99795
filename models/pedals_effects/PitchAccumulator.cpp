/*
 * Runs the pitch detector on the window handed to process and publishes only the normalised
 * frequency, through one relaxed atomic.
 */
#include "models/pedals_effects/PitchAccumulator.h"

namespace Vantor {

template <typename T>
PitchAccumulator<T>::PitchAccumulator(int32_t windowSize, int32_t hopSize, int32_t detectionMethod, float sampleRate)
    : BufferedAccumulator<T, double>(windowSize, hopSize), detector(windowSize, sampleRate), method(detectionMethod)
{}

template <typename T>
void PitchAccumulator<T>::process(const T* window, int32_t size) noexcept
{
    (void)size;
    if (!detecting)
        return;
    typename PitchDetector<T>::Estimate estimate;
    detector.detect(window, method, estimate);
    // An unsupported method or window size leaves the estimate at zeros, so 0 is stored here.
    result.store(estimate.normalisedFrequency, std::memory_order_relaxed);
}

template class PitchAccumulator<double>;

} // namespace Vantor
