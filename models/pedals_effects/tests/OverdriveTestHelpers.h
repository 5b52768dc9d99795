#pragma once

#include "dsp/ProgrammableSpecializedAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Vantor::testing {

/** The rate the chain runs the oversampled pedals at behind a 44.1 kHz host. */
constexpr float overdriveRate = 176400.0f;

/** amplitude sin(2 pi hz n / rate + phase) for n = start .. start + count - 1. */
inline std::vector<double> sine(double amplitude, double hz, double rate, int count, int start = 0)
{
    std::vector<double> x(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        x[static_cast<std::size_t>(n)] = amplitude * std::sin(2.0 * M_PI * hz * (start + n) / rate);
    return x;
}

/** A strummed three-note chord that decays over a second, at a guitar pickup's level (about 0.3 V peak). */
inline std::vector<double> decayingChord(double rate, int count)
{
    std::vector<double> x(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        const double t = n / rate;
        double v = 0.0;
        for (double hz : {82.41, 123.47, 164.81})
            for (int h = 1; h <= 4; ++h)
                v += std::sin(2.0 * M_PI * hz * h * t) / (h * h);
        x[static_cast<std::size_t>(n)] = 0.12 * std::exp(-2.0 * t) * v;
    }
    return x;
}

/** Runs the whole signal through the processor's mono entry in blocks of at most 256 samples. */
inline std::vector<double> processInBlocks(ProgrammableSpecializedAudioProcessor<double>& processor,
                                           const std::vector<double>& input)
{
    std::vector<double> output(input.size());
    constexpr std::size_t block = 256;
    for (std::size_t i = 0; i < input.size(); i += block) {
        const std::size_t n = std::min(block, input.size() - i);
        processor.processMonoDouble(input.data() + i, output.data() + i, static_cast<int32_t>(n));
    }
    return output;
}

/** Largest magnitude over [from, end). */
inline double peak(const std::vector<double>& x, std::size_t from = 0)
{
    double m = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

/** Largest sample-to-sample difference over [from, end). */
inline double largestStep(const std::vector<double>& x, std::size_t from = 1)
{
    double m = 0.0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < x.size(); ++i)
        m = std::max(m, std::fabs(x[i] - x[i - 1]));
    return m;
}

} // namespace Vantor::testing
