#pragma once

#include "models/pedals_effects/BufferedAccumulator.h"
#include "models/pedals_effects/PitchDetector.h"

#include <atomic>
#include <cstdint>

namespace Vantor {

/** The tuner's analysis: every hop it runs the pitch detector on the latest window and keeps the normalised
    frequency of the estimate (cycles per sample; 0 before the first analysis and after reset). The confidence is
    not kept.

    The result is written by the feeding (audio) thread and is a relaxed atomic 64-bit value, so getResult may run
    on any thread. Allocates only in the constructor.
*/
template <typename T>
class PitchAccumulator : public BufferedAccumulator<T, double>
{
public:
    /** A window of windowSize samples analysed every hopSize samples with the given detection method, the detector
        at sampleRate (Hz). Allocates. */
    PitchAccumulator(int32_t windowSize, int32_t hopSize, int32_t method, float sampleRate);

    /** Whether each hop runs the detector (the default). While it does not, the window is still fed and the hops
        counted, and the result keeps its last value. Feeding thread. */
    void setDetecting(bool on) noexcept { detecting = on; }
    bool isDetecting() const noexcept { return detecting; }

    /** The latest normalised frequency. Any thread. */
    void getResult(double& out) const noexcept override { out = result.load(std::memory_order_relaxed); }

protected:
    void process(const T* window, int32_t size) noexcept override;
    void onReset() noexcept override { result.store(0.0, std::memory_order_relaxed); }

private:
    PitchDetector<T> detector;
    int32_t method;
    bool detecting = true;
    std::atomic<double> result{0.0};
};

extern template class PitchAccumulator<double>;

} // namespace Vantor
