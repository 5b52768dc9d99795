#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace Vantor::testing {

constexpr double twoPi = 6.283185307179586;

/** The component of x at frequency (cycles per sample) over [start, start + length): its magnitude is the amplitude,
    its argument the phase relative to a cosine starting at the window. Exact for components completing whole cycles
    in the window; a delay of D samples lowers the argument by 2 pi frequency D. */
template <typename T>
std::complex<double> measureComponent(const std::vector<T>& x, std::size_t start, std::size_t length, double frequency)
{
    std::complex<double> sum = 0.0;
    for (std::size_t t = 0; t < length; ++t)
        sum += static_cast<double>(x[start + t]) * std::polar(1.0, -twoPi * frequency * static_cast<double>(t));
    return sum * (2.0 / static_cast<double>(length));
}

template <typename T>
std::vector<T> makeSine(std::size_t length, double frequency, double amplitude = 1.0)
{
    std::vector<T> x(length);
    for (std::size_t t = 0; t < length; ++t)
        x[t] = static_cast<T>(amplitude * std::sin(twoPi * frequency * static_cast<double>(t)));
    return x;
}

inline double toDb(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace Vantor::testing
