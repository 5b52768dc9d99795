#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace Vantor::bench {

/** The test signals of the amplifier benchmarks. */
enum class GuitarSignal
{
    silence,
    plucked,
    hardDriven
};

/** A deterministic plucked string at rateHz: decaying harmonics of 110 Hz re-struck every 0.75 s, about 0.2 V peak;
    the hard-driven signal is the same string at 2 V peak. Allocates; call it outside the timed loop. */
inline std::vector<double> makeGuitarSignal(GuitarSignal kind, int length, double rateHz)
{
    std::vector<double> x(static_cast<std::size_t>(length), 0.0);
    if (kind == GuitarSignal::silence)
        return x;
    const double peak = kind == GuitarSignal::plucked ? 0.2 : 2.0;
    const int period = static_cast<int>(0.75 * rateHz);
    for (int n = 0; n < length; ++n) {
        const double t = (n % period) / rateHz;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * M_PI * 110.0 * h * t) * std::exp(-(1.5 + h) * t) / h;
        x[static_cast<std::size_t>(n)] = peak * 0.6 * v;
    }
    return x;
}

} // namespace Vantor::bench
