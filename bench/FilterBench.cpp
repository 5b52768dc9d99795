/*
 * Measures a fixed-order recursive filter on blocks of noise against a hand-written loop using the
 * same digital coefficients, and separately the cost of moving its control. The test filter builds
 * an analog prototype and lets its base class derive the digital set; the reference loop copies
 * that set from an instance of the same filter, so both sides compute the same response. Both
 * filter their buffer in place, so each iteration's output is the next one's input.
 */
#include "dsp/IIRFilter.h"
#include "dsp/ParametricIIRFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float sampleRate = 48000.0f;
constexpr int blockSize = 128;

// Stable prototype: a product of first-order low-pass factors with corners spread over the audio band.
template <int N>
void writePrototype(std::array<double, N + 1>& denominator, std::array<double, N + 1>& numerator, double shift)
{
    // The denominator starts as the constant 1 and gains one factor (1 + s/corner) per pass, in
    // ascending powers of s. With shift 0, the first two corners are 150 and 285 Hz, about 942 and
    // 1791 rad/s, giving 1, 1/942 + 1/1791 and 1/(942 * 1791). A shift above -1 keeps the corners
    // positive and the poles stable.
    denominator.fill(0.0);
    numerator.fill(0.0);
    denominator[0] = 1.0;
    for (int k = 0; k < N; ++k) {
        const double corner = 2.0 * std::numbers::pi * 150.0 * (1.0 + shift) * std::pow(1.9, k);
        // Runs downwards so that denominator[i - 1] still holds the value from before this factor;
        // upwards, the factor would be applied repeatedly.
        for (int i = k + 1; i >= 1; --i)
            denominator[i] += denominator[i - 1] / corner;
    }
    // A constant numerator equal to denominator[0] gives unity gain at DC.
    numerator[0] = 1.0;
}

template <int N>
class BenchFilter : public Vantor::ParametricIIRFilter<double, N, 1, Vantor::TDFII, 0>
{
public:
    // The base constructor cannot dispatch to this class's override, so the coefficients are
    // computed here, before anyone reads them.
    BenchFilter() : Vantor::ParametricIIRFilter<double, N, 1, Vantor::TDFII, 0>(sampleRate) { updateCoefficients(); }

    void updateCoefficients() override
    {
        writePrototype<N>(this->analogDenominator, this->analogNumerator, this->parameters[0]);
        this->updateDigitalCoefficients();
    }
};

std::vector<double> noise(int length)
{
    std::vector<double> x(length);
    std::uint32_t state = 1u;
    for (auto& v : x) {
        // Unsigned wrap-around is intended. The upper 24 bits map to [-1, 1): the first state,
        // 1015568748, shifts to 3967065 and yields about -0.527. The fixed seed gives both
        // contenders identical noise.
        state = state * 1664525u + 1013904223u;
        v = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
    return x;
}

// Our fixed-order filter beside a plain runtime-order transposed form over std::vector, on 128-sample blocks.
template <int N>
void tdf2Block(benchmark::State& state)
{
    BenchFilter<N> filter;
    auto buffer = noise(blockSize);
    for (auto _ : state) {
        filter.processBlock(buffer.data(), buffer.data(), blockSize);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
    // Rate plus invert yields seconds per sample: a million iterations in 0.128 s print as 1n.
    state.counters["ns/sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <int N>
void referenceTdf2Block(benchmark::State& state)
{
    BenchFilter<N> design;
    const std::vector<double> a(design.digitalDenominator.begin(), design.digitalDenominator.end());
    const std::vector<double> b(design.digitalNumerator.begin(), design.digitalNumerator.end());
    std::vector<double> s(N, 0.0);
    const int order = static_cast<int>(s.size());
    auto buffer = noise(blockSize);
    for (auto _ : state) {
        for (auto& x : buffer) {
            // a[0] is never read, so the loop relies on a denominator normalised to a leading 1.
            const double y = b[0] * x + s[0];
            // Ascending order matters: s[j] needs the old s[j + 1]. The last state has no
            // successor and is set after the loop.
            for (int j = 0; j < order - 1; ++j)
                s[j] = b[j + 1] * x + s[j + 1] - a[j + 1] * y;
            s[order - 1] = b[order] * x - a[order] * y;
            x = y;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["ns/sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A control change: new analog coefficients, bilinear transform and listener notification.
template <int N>
void coefficientRefresh(benchmark::State& state)
{
    BenchFilter<N> filter;
    float position = 0.0f;
    for (auto _ : state) {
        // Steps the control and wraps it to 0 past 0.9, so consecutive calls never pass the same
        // value.
        position = position > 0.9f ? 0.0f : position + 0.01f;
        filter.setParameter(0, position, true);
        filter.publishPendingCoefficients();
        benchmark::DoNotOptimize(filter.digitalNumerator.data());
    }
}

} // namespace

BENCHMARK(tdf2Block<2>);
BENCHMARK(referenceTdf2Block<2>);
BENCHMARK(tdf2Block<6>);
BENCHMARK(referenceTdf2Block<6>);
BENCHMARK(tdf2Block<9>);
BENCHMARK(referenceTdf2Block<9>);
BENCHMARK(coefficientRefresh<2>);
BENCHMARK(coefficientRefresh<6>);
BENCHMARK(coefficientRefresh<9>);
