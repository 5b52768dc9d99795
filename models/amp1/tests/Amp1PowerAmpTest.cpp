/*
 * Checks the power amp chain: curve, high-pass, a gain of 1.572297, the first reactive filter, a
 * gain of 0.5, the push-pull stage and the second reactive filter. The amp does not own the two
 * reactive filters; the caller passes them with each block in a struct with members reactiveA and
 * reactiveB. The tests supply either the real circuit filters or recorders that expose the signal
 * between the stages. Because amp and filters both carry state, a clean restart has to reset all
 * of them.
 */
#include "models/amp1/Amp1PowerAmp.h"

#include "dsp/FilterFactorizerWrapper.h"
#include "models/amp1/Amp1PowerAmpReactive.h"
#include "models/amp1/Amp1PushPullTables.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Vantor::Amp1PowerAmp;

constexpr double rate = 44100.0;
using ReactiveWrapper = Vantor::FilterFactorizerWrapper<double, Vantor::Amp1PowerAmpReactive, 9>;

std::unique_ptr<ReactiveWrapper> makeReactive(int stage)
{
    auto filter = std::make_unique<Vantor::Amp1PowerAmpReactive>(stage, 32567.049808429118, static_cast<float>(rate));
    return std::make_unique<ReactiveWrapper>(filter, 1, 0, 0, 1, 1000.0);
}

// The members a and b must stay above the two Ref members: default initialisers run in declaration
// order, and a.get() needs a pointer that already exists. The Refs do not own the wrappers.
struct CircuitFilters
{
    std::unique_ptr<ReactiveWrapper> a = makeReactive(0);
    std::unique_ptr<ReactiveWrapper> b = makeReactive(2);
    struct Ref
    {
        ReactiveWrapper* w;
        void processBlock(const double* in, double* out, int n) noexcept { w->processBlock(in, out, n); }
    };
    Ref reactiveA{a.get()};
    Ref reactiveB{b.get()};
};

// Records what reaches each reactive filter and passes it on unchanged.
struct Recorder
{
    std::vector<double> seen;
    void processBlock(const double* in, double* out, int n) noexcept
    {
        for (int i = 0; i < n; ++i) {
            // Storing the input before writing the output keeps the record right when both point
            // to the same buffer. push_back can allocate, so this type does not suit a test that
            // counts allocations.
            seen.push_back(in[i]);
            out[i] = in[i];
        }
    }
};

struct RecordingFilters
{
    Recorder reactiveA, reactiveB;
};

double tone(int i)
{
    return 30.0 * std::sin(2.0 * M_PI * 110.0 * i / rate);
}

TEST(Amp1PowerAmpTest, SilenceStaysZeroFromTheFirstSampleAndAfterReset)
{
    Amp1PowerAmp amp(rate);
    CircuitFilters filters;
    std::vector<double> block(512, 0.0);
    {
        // The inner scope ends the counting before the checks on the samples start.
        Vantor::testing::ScopedAllocationCounter allocations;
        amp.processPowerAmp(block.data(), block.data(), 512, filters);
        EXPECT_EQ(allocations.count(), 0);
    }
    for (double v : block)
        ASSERT_EQ(v, 0.0);

    // A loud tone moves every state away from rest; without it the reset below would have nothing
    // to undo. The peak check confirms that the tone got through.
    for (int i = 0; i < 512; ++i)
        block[static_cast<std::size_t>(i)] = tone(i);
    amp.processPowerAmp(block.data(), block.data(), 512, filters);
    double peak = 0.0;
    for (double v : block)
        peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 10.0);

    amp.reset();
    filters.a->reset();
    filters.b->reset();
    // At 0 V input the curve gives 272.187, not 0. The high-pass starts with that value as its
    // previous input, so the first difference is exactly zero and silence makes no thump.
    EXPECT_EQ(amp.getInputHighPass().x1, 272.18717367338684);
    EXPECT_EQ(amp.getInputHighPass().y1, 0.0);
    std::vector<double> silence(256, 0.0);
    amp.processPowerAmp(silence.data(), silence.data(), 256, filters);
    for (double v : silence)
        ASSERT_EQ(v, 0.0);
}

TEST(Amp1PowerAmpTest, StagesRunInOrderWithTheirGains)
{
    Amp1PowerAmp amp(rate);
    RecordingFilters filters;
    constexpr int n = 64;
    std::vector<double> in(n), out(n);
    for (int i = 0; i < n; ++i)
        in[static_cast<std::size_t>(i)] = tone(i) * 0.1;
    amp.processPowerAmp(in.data(), out.data(), n, filters);

    // The same chain rebuilt from its parts.
    Vantor::Amp1CurveHighPass highPass;
    highPass.setSampleRate(rate);
    // The rebuilt high-pass needs the same starting value as the amp's own, or the first sample
    // would already differ.
    highPass.x1 = 272.18717367338684;
    namespace Tables = Vantor::Amp1PushPullTables;
    Vantor::ParametricPushPullPentodeCoupledStages pushPull(Tables::bothStageParameters(), 1, -54.0, -1.06, rate,
                                                            false);
    Tables::install(pushPull);
    // Asserted rather than expected, because the loop below indexes both recordings up to n.
    ASSERT_EQ(filters.reactiveA.seen.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(filters.reactiveB.seen.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double first = highPass.processSample(Vantor::Amp1PowerAmpCurve::evaluate(in[i])) * 1.572297;
        ASSERT_EQ(filters.reactiveA.seen[i], first) << i;
        double driven = first * 0.5;
        // The push-pull stage runs one sample at a time here and must still match the amp's block
        // of 64 exactly, so its result may not depend on block length.
        pushPull.processBlock(&driven, &driven, 1);
        ASSERT_EQ(filters.reactiveB.seen[i], driven) << i;
        ASSERT_EQ(out[i], driven) << i;
    }
}

TEST(Amp1PowerAmpTest, InPlaceEqualsSeparateBuffersAndEmptyBlocksDoNothing)
{
    Amp1PowerAmp separate(rate), inPlace(rate);
    CircuitFilters f1, f2;
    std::vector<double> in(300), out(300), buffer(300);
    for (int i = 0; i < 300; ++i)
        in[i] = buffer[i] = tone(i);
    separate.processPowerAmp(in.data(), out.data(), 300, f1);
    double untouched = 7.0;
    inPlace.processPowerAmp(&untouched, &untouched, 0, f2);
    // Lengths 0 and -3 go to the same amp and filters that process the real block next. Had they
    // moved any state, the comparison with the separate-buffer run would show it.
    inPlace.processPowerAmp(&untouched, &untouched, -3, f2);
    EXPECT_EQ(untouched, 7.0);
    inPlace.processPowerAmp(buffer.data(), buffer.data(), 300, f2);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(buffer[i], out[i]) << i;
}

TEST(Amp1PowerAmpTest, RateChangeRecomputesTheHighPassAndKeepsItsState)
{
    Amp1PowerAmp amp(rate);
    RecordingFilters filters;
    double x = 3.0;
    amp.processPowerAmp(&x, &x, 1, filters);
    const double x1 = amp.getInputHighPass().x1;
    const double y1 = amp.getInputHighPass().y1;
    amp.setSampleRate(88200.0);
    // For 88200 Hz k is about 1403.75 and the coefficient about 0.999288. The comparison is exact,
    // so the constant 62.831853 has to match the one in the high-pass digit for digit.
    const double k = 88200.0 / 62.831853;
    EXPECT_EQ(amp.getInputHighPass().coef, k / (1.0 + k));
    EXPECT_EQ(amp.getInputHighPass().sampleRate, 88200.0);
    // The state must survive a rate change: a return to the starting values would put a jump into
    // a running signal.
    EXPECT_EQ(amp.getInputHighPass().x1, x1);
    EXPECT_EQ(amp.getInputHighPass().y1, y1);
}

} // namespace
