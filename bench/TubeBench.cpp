/*
 * Measures what the tube models cost: a complete triode stage and a push-pull pentode stage per
 * sample, and the bare triode current laws per solver step. The step is timed once through the
 * four-lane models and once through the scalar ones, with equal voltages and equal evaluation
 * counts, so the two ns/step figures can be compared directly. Construction, warm-up and table
 * building happen before each timed loop.
 */
#include "dsp/BaseUnbypassedCathodePentodeStage.h"
#include "dsp/ParametricPushPullPentodeCoupledStages.h"
#include "dsp/TriodeStage.h"
#include "dsp/VectorizedTriodeCurrentModels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Vantor;

constexpr int blockSize = 128;
constexpr double sampleRate = 48000.0;

// Builds one block of a 110 Hz sine plus its ninth harmonic at 30 percent. A block of 128 samples
// at 48 kHz lasts 2.67 ms, about 0.29 of a 110 Hz cycle, so replaying it in a loop makes a jump at
// each block boundary.
std::vector<double> guitarLikeInput(double amplitude)
{
    std::vector<double> x(blockSize);
    for (int i = 0; i < blockSize; ++i)
        x[static_cast<std::size_t>(i)] = amplitude * (std::sin(2.0 * M_PI * 110.0 * i / sampleRate) +
                                                      0.3 * std::sin(2.0 * M_PI * 990.0 * i / sampleRate));
    return x;
}

// The triode stage and both model-step benchmarks share these two laws; changing a number shifts
// all three results together.
const QuadraticToLinearTriodeGridParameters gridLaw{0.0002152147111422227, 0.0, 0.0, 5.0};
const VantorTriodePlateParameters plateLaw{79.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645};

// One common-cathode triode stage, per sample.
void BM_TriodeStage(benchmark::State& state)
{
    QuadraticToLinearTriodeGridCurrentModel grid(gridLaw);
    VantorTriodePlateCurrentModelV2 plate(plateLaw);
    // The tube is given the addresses of the two local models. They are declared before the stage
    // and so are destroyed after it.
    TriodeStage::Tube tube{&grid, &plate, 62500.0, 2.3e-12, 2.4e-12, 9e-13};
    TriodeStage::Components c;
    c.supplyVoltage = 400.0;
    c.gridResistor = 33000.0;
    c.plateResistor = 100000.0;
    c.cathodeResistor = 1500.0;
    c.loadResistor = 1e6;
    c.couplingCapacitor = 22e-9;
    c.cathodeBypassCapacitor = 22e-6;
    TriodeStage stage;
    stage.init(tube, c, sampleRate);
    // One second of silence lets the stage settle before timing. The slowest nominal time constant
    // here is the cathode's, 1500 ohm x 22 uF = 33 ms, so the warm-up spans about 30 of them.
    std::vector<double> warm(48000, 0.0);
    stage.processBlock(warm.data(), warm.data(), static_cast<int>(warm.size()));
    // The integer argument is in tenths: 1 gives an amplitude of 0.1 and 50 gives 5.0, a small and
    // a large drive of the same waveform.
    const std::vector<double> input = guitarLikeInput(state.range(0) * 0.1);
    std::vector<double> output(blockSize);
    for (auto _ : state) {
        stage.processBlock(input.data(), output.data(), blockSize);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["ns/sample"] = benchmark::Counter(static_cast<double>(state.iterations() * blockSize),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TriodeStage)->Arg(1)->Arg(50);

// The model work of one Newton iteration of a four-lane two-triode network: grid and plate laws of both triode
// positions on four lanes. The same work through the scalar models is the reference.
void BM_FourLaneTriodeNetworkModelStep(benchmark::State& state)
{
    VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> grid({gridLaw, gridLaw, gridLaw, gridLaw});
    VectorizedVantorTriodePlateCurrentModelV2<double, 2> plate({plateLaw, plateLaw, plateLaw, plateLaw});
    // In lane order, grid minus cathode is -2.3, -1.7, -1.0 and -0.4 V. The scalar reference must
    // keep the same numbers, or the comparison loses its meaning.
    alignas(16) double vg[4] = {-1.2, -0.5, 0.3, 1.0}, vk[4] = {1.1, 1.2, 1.3, 1.4}, vp[4] = {180, 200, 220, 240};
    alignas(16) double i[4], dg[4], dk[4], dp[4];
    for (auto _ : state) {
        // Two passes over four lanes with two laws make 16 evaluations per step, the same count as
        // the scalar loop. Both laws write the same output arrays, so each result is marked as
        // used before the next call overwrites it.
        for (int triode = 0; triode < 2; ++triode) {
            grid.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
            benchmark::DoNotOptimize(i);
            plate.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
            benchmark::DoNotOptimize(i);
        }
        benchmark::ClobberMemory();
    }
    // One iteration is one step, so the iteration count is used without a block-size factor.
    state.counters["ns/step"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FourLaneTriodeNetworkModelStep);

void BM_ScalarTriodeNetworkModelStepReference(benchmark::State& state)
{
    QuadraticToLinearTriodeGridCurrentModel grid(gridLaw);
    VantorTriodePlateCurrentModelV2 plate(plateLaw);
    // Calls go through pointers to the base model types, so the reference measures the scalar laws
    // as reached through that interface.
    const TriodeGridCurrentModel* g = &grid;
    const TriodePlateCurrentModel* p = &plate;
    double vg[4] = {-1.2, -0.5, 0.3, 1.0}, vk[4] = {1.1, 1.2, 1.3, 1.4}, vp[4] = {180, 200, 220, 240};
    double i[4], dg[4], dk[4], dp[4];
    for (auto _ : state) {
        for (int triode = 0; triode < 2; ++triode)
            for (int lane = 0; lane < 4; ++lane) {
                g->getCurrentAndDerivatives(vg[lane], vk[lane], vp[lane], i[lane], dg[lane], dk[lane], dp[lane]);
                benchmark::DoNotOptimize(i);
                p->getCurrentAndDerivatives(vg[lane], vk[lane], vp[lane], i[lane], dg[lane], dk[lane], dp[lane]);
                benchmark::DoNotOptimize(i);
            }
        benchmark::ClobberMemory();
    }
    state.counters["ns/step"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScalarTriodeNetworkModelStepReference);

// The push-pull power stage of the amplifiers: variant 1 with its tables, per sample.
void BM_PushPullPentodeStage(benchmark::State& state)
{
    PentodeStageParameters p;
    p.plateSupplyVoltage = 480.0;
    p.screenSupplyVoltage = 474.0;
    p.gridResistor = 10000.0;
    p.screenResistor = 100.0;
    p.plateResistor = 2500.0;
    p.cathodeResistor = 1.0;
    // At 1e50 ohm the loads are practically open circuits: even 480 V would drive only 4.8e-48 A
    // through one.
    p.plateLoadResistor = 1e50;
    p.cathodeLoadResistor = 1e50;
    ParametricPushPullPentodeCoupledStages stages({p, p}, 1, -45.0, -1.0, sampleRate, false);
    auto& variant = stages.getVariant(1);
    // For both halves of the pair, a temporary stage built from the same tube and parameters works
    // out tables A and B, and their x and y points are handed to the stage that will be timed.
    // Comparing the pointer with table A selects the matching setter.
    for (PushPullPentodeStage* stage : {&variant.getFirstStage(), &variant.getSecondStage()}) {
        PushPullPentodeStage computed(stage->getTube(), p, sampleRate, true);
        for (const TransferTable* t : {computed.getTransferTableA(), computed.getTransferTableB()}) {
            const auto& x = t->getInterpolator().getX();
            const auto& y = t->getInterpolator().getY();
            if (t == computed.getTransferTableA())
                stage->setTransferTableA(x.data(), y.data(), static_cast<int>(x.size()));
            else
                stage->setTransferTableB(x.data(), y.data(), static_cast<int>(x.size()));
        }
    }
    // Runs after both stages have received both tables, and before the first block is processed.
    stages.updateOperatingPoints();
    std::vector<double> buffer = guitarLikeInput(20.0);
    const std::vector<double> input = buffer;
    for (auto _ : state) {
        // Processing is in place, so the input is restored each time; otherwise every iteration
        // would feed on the previous output. The copy of 128 doubles, 1 KiB, is part of the
        // measured time.
        std::copy(input.begin(), input.end(), buffer.begin());
        stages.processBlock(buffer.data(), buffer.data(), blockSize);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["ns/sample"] = benchmark::Counter(static_cast<double>(state.iterations() * blockSize),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PushPullPentodeStage);

} // namespace
