// Per-block cost of the processor contract around a processor whose kernels do nothing: what every model pays for
// entry point, installed routine and kernel dispatch (and, across precisions, the conversion) per 128-sample block.
// The reference is one indirect call of an empty kernel, the least any dispatch can cost.
#include "dsp/SpecializedAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t blockLength = 128;

class EmptyProcessor : public Vantor::SpecializedAudioProcessor<double>
{
public:
    EmptyProcessor() : SpecializedAudioProcessor<double>(2, 2, 48000.0f) { setBlockSize(blockLength); }
};

struct Channels
{
    std::vector<double> d0 = std::vector<double>(blockLength, 0.25), d1 = std::vector<double>(blockLength, 0.5);
    std::vector<float> f0 = std::vector<float>(blockLength, 0.25f), f1 = std::vector<float>(blockLength, 0.5f);
    double* d[2] = {d0.data(), d1.data()};
    float* f[2] = {f0.data(), f1.data()};
};

void emptyKernel(const double*, double*, int32_t) noexcept {}

void BM_ReferenceIndirectEmptyKernel(benchmark::State& state)
{
    Channels c;
    void (*volatile kernel)(const double*, double*, int32_t) noexcept = &emptyKernel;
    for (auto _ : state) {
        kernel(c.d[0], c.d[0], blockLength);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceIndirectEmptyKernel);

template <bool floatBlocks>
void runContract(benchmark::State& state, int32_t mode, int32_t layout)
{
    EmptyProcessor p;
    p.setChannelLayout(layout);
    p.setProcessingMode(mode);
    p.setSettleTime(1.0e9f, mode, true); // settling and tail never end during the run
    Channels c;
    for (auto _ : state) {
        if constexpr (floatBlocks)
            p.processFloat(c.f, c.f, 2, 2, blockLength);
        else
            p.processDouble(c.d, c.d, 2, 2, blockLength);
        benchmark::ClobberMemory();
    }
}

void BM_ContractDouble(benchmark::State& state)
{
    runContract<false>(state, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
}
void BM_ContractFloatIntoDouble(benchmark::State& state)
{
    runContract<true>(state, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
}

// Arguments: mode (10 active, 11 bypassed, 12 muted, 13 settling, 14 tail), layout (0 mono, 3 stereo).
BENCHMARK(BM_ContractDouble)->ArgNames({"mode", "layout"})->ArgsProduct({{10, 11, 12, 13, 14}, {0, 3}});
BENCHMARK(BM_ContractFloatIntoDouble)->ArgNames({"mode", "layout"})->ArgsProduct({{10, 12, 14}, {0, 3}});

} // namespace
