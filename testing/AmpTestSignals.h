#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantor::testing {

/** A decaying two-partial guitar-like note (110 Hz and its third harmonic) at rateHz, peak about `peak` volts: enough
    drive to make the amplifiers' stages work without a long test signal. Allocates. */
inline std::vector<double> decayingGuitarSignal(int n, double peak, double rateHz = 44100.0)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = i / rateHz;
        x[static_cast<std::size_t>(i)] =
            peak * std::exp(-3.0 * t) *
            (0.7 * std::sin(2.0 * M_PI * 110.0 * t) + 0.3 * std::sin(2.0 * M_PI * 330.0 * t));
    }
    return x;
}

/** Runs `in` through a mono double processor in blocks of at most blockSize samples and returns the output. */
template <typename Processor>
std::vector<double> runInBlocks(Processor& processor, const std::vector<double>& in, int blockSize)
{
    std::vector<double> out(in.size());
    const auto step = static_cast<std::size_t>(blockSize);
    for (std::size_t i = 0; i < in.size(); i += step) {
        const auto n = static_cast<int32_t>(std::min(step, in.size() - i));
        processor.processMonoDouble(in.data() + i, out.data() + i, n);
    }
    return out;
}

} // namespace Vantor::testing
