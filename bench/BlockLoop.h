#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantor::bench {

/** Runs process(in, out, n) on blocks of blockSize samples of signal, starting over at its beginning when fewer than a
    block remain, once per benchmark iteration, and reports the counter "ns/sample". */
template <typename Process>
void timeLoopedBlocks(benchmark::State& state, const std::vector<double>& signal, int blockSize, Process process)
{
    std::vector<double> out(static_cast<std::size_t>(blockSize));
    std::size_t position = 0;
    std::int64_t samples = 0;
    for (auto _ : state) {
        if (position + static_cast<std::size_t>(blockSize) > signal.size())
            position = 0;
        process(signal.data() + position, out.data(), blockSize);
        benchmark::DoNotOptimize(out.data());
        position += static_cast<std::size_t>(blockSize);
        samples += blockSize;
    }
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace Vantor::bench
