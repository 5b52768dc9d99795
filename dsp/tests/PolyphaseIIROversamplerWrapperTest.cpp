/*
 * Checks an oversampling wrapper that raises the sample rate in stages of two, hands the audio to
 * inner processors and brings it back down. Most tests build a Rig, whose InnerProbe objects scale
 * their input and record the rate, block length, latency mode and notifications that reach them.
 * Expected latency comes from measured stage delays summed by expectedStageDelay, and the sine
 * test holds it against the phase of the real output. Tests about stage memory compare two
 * wrappers fed the same seeded noise for exact equality, which works because the probes' gain
 * keeps no audio state of its own.
 */
#include "dsp/PolyphaseIIROversamplerWrapper.h"

#include "dsp/tests/SineAnalysis.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace {

using Vantor::testing::twoPi;
using Wrapper = Vantor::PolyphaseIIROversamplerWrapper<double, 1>;

// Gives the three designs in the order the wrapper uses them: entry 0 works between the base rate
// and twice that, entry 1 between 2x and 4x, entry 2 between 4x and 8x. A positive numCoefficients
// fixes the section count, so attenuationDb stays at its default. The values in stageLatency
// belong to exactly these widths and counts; change one and the other has to follow.
Vantor::Array<Vantor::PolyphaseIIRPrototype<double>> threeStages()
{
    Vantor::Array<Vantor::PolyphaseIIRPrototype<double>> prototypes;
    const double widths[] = {0.02006229, 0.01809978, 0.05};
    const std::int32_t counts[] = {8, 4, 2};
    for (int i = 0; i < 3; ++i) {
        Vantor::PolyphaseIIRPrototype<double> prototype;
        prototype.transitionBandwidth = widths[i];
        prototype.numCoefficients = counts[i];
        prototypes.addLast(prototype);
    }
    return prototypes;
}

// Phase delays of the three stages above, in samples of each stage's higher rate.
constexpr double stageLatency[] = {6.001, 3.029, 1.983};

double expectedStageDelay(int factor)
{
    double sum = 0.0;
    // The bound selects the stages that a factor uses. Factor 1 fails at once because 2 > 1, so
    // the delay is 0; factor 4 admits i = 0 and 1.
    for (int i = 0; (2 << i) <= factor; ++i)
        sum += 2.0 * stageLatency[i] / (2 << i);
    return sum;
}

// An inner processor that scales its input and shows what the wrapper asked of it.
class InnerProbe : public Vantor::SpecializedAudioProcessor<double>
{
public:
    // One input and one output, since the wrapper gives each channel its own inner processor. The
    // counter behind deletions is written by the destructor, so it has to outlive the probe.
    explicit InnerProbe(float rate, double gainIn = 1.0, int* deletions = nullptr)
        : SpecializedAudioProcessor<double>(1, 1, rate), gain(gainIn), deleted(deletions)
    {}
    ~InnerProbe() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }

    double gain;
    int* deleted;
    float processingLatency = 0.0f;
    float bypassLatency = 0.0f;
    int calls = 0;
    std::int32_t lastCount = 0;
    // Kept for comparing addresses, not for reading: the buffer belongs to the caller of
    // processMono.
    const double* lastInput = nullptr;
    int rateChanges = 0, resets = 0, tempoChanges = 0, transportChanges = 0;
    float lastTempo = 0.0f;
    std::int64_t lastTransport = 0;

    // The two latencies are separate so that a test can tell which one the base class reports in
    // the current processing mode.
    float getProcessingLatency() const override { return processingLatency; }
    float getBypassLatency() const override { return bypassLatency; }

protected:
    using AudioProcessor::processMono;
    // Reads in[i] before writing out[i], so in and out may be the same buffer.
    void processMono(const double* in, double* out, std::int32_t n) noexcept override
    {
        ++calls;
        lastCount = n;
        lastInput = in;
        for (std::int32_t i = 0; i < n; ++i)
            out[i] = in[i] * gain;
    }
    void prepareSampleRate(float) override { ++rateChanges; }
    void resetState() noexcept override { ++resets; }
    void tempoChanged(float bpm) noexcept override
    {
        ++tempoChanges;
        lastTempo = bpm;
    }
    void transportChanged(std::int64_t value) noexcept override
    {
        ++transportChanges;
        lastTransport = value;
    }
};

// A wrapper at 44100 Hz holding the given probes, which it owns; the raw pointers stay valid while it lives.
struct Rig
{
    // Every probe starts at eight times 44100 Hz because the wrapper starts at its maximum factor
    // and three stages give 2 * 2 * 2 = 8. The number of gains sets the number of inner
    // processors: the first serves the mono or left channel, the second the right.
    explicit Rig(std::vector<double> gains, int* deletions = nullptr)
        : wrapper(std::make_unique<Wrapper>(threeStages(), 44100.0f))
    {
        for (double gain : gains) {
            auto* probe = new InnerProbe(44100.0f * 8.0f, gain, deletions);
            // From here the wrapper's array owns the probe and deletes it; the copy in probes is
            // for looking only and must not be deleted.
            wrapper->getInnerProcessors().addLast(probe);
            probes.push_back(probe);
        }
    }
    std::unique_ptr<Wrapper> wrapper;
    std::vector<InnerProbe*> probes;
};

// A fixed seed makes two calls with the same arguments return the same samples, which the exact
// comparisons between wrappers depend on. Different seeds keep the history apart from the signal
// that follows it.
std::vector<double> noise(std::size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> distribution(-1.0, 1.0);
    std::vector<double> x(length);
    for (double& v : x)
        v = distribution(generator);
    return x;
}

// Runs x through the mono entry point in blocks of blockSize.
std::vector<double> runMono(Wrapper& wrapper, const std::vector<double>& x, std::int32_t blockSize)
{
    std::vector<double> y(x.size());
    for (std::size_t start = 0; start < x.size(); start += static_cast<std::size_t>(blockSize)) {
        // The last block shrinks to what is left: 250 samples in blocks of 100 run as 100, 100 and
        // 50. The wrapper keeps its state from block to block and also from one runMono call to
        // the next.
        const auto n =
            static_cast<std::int32_t>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), x.size() - start));
        wrapper.processMonoDouble(x.data() + start, y.data() + start, n);
    }
    return y;
}

// Delay of output against input at frequency, in samples, from the phase of their components.
double phaseDelay(std::complex<double> output, std::complex<double> input, double frequency)
{
    // std::arg lies within half a turn, so the result is unambiguous only for delays shorter than
    // half a cycle. At frequency 0.005 that is 100 samples, far above the 8 or so expected here. A
    // delay of 8 samples turns the phase by about -0.251 radians, and the minus sign makes it
    // positive.
    return -std::arg(output / input) / (twoPi * frequency);
}

TEST(PolyphaseIIROversamplerWrapperTest, ThreePrototypesGiveTwoByTwoProcessorStartingAtEightTimes)
{
    Wrapper wrapper(threeStages(), 44100.0f);
    EXPECT_EQ(wrapper.getStageCount(), 3);
    EXPECT_EQ(wrapper.getMaximumFactor(), 8);
    EXPECT_EQ(wrapper.getOversamplingFactor(), 8);
    EXPECT_EQ(wrapper.getNumInputs(), 2);
    EXPECT_EQ(wrapper.getNumOutputs(), 2);
    EXPECT_EQ(wrapper.getInnerProcessors().count(), 0);
    EXPECT_TRUE(wrapper.getLayoutSupport(static_cast<int32_t>(Vantor::ChannelLayout::Stereo)));
}

// However rate, block size and factor are ordered, the inner processors end at factor times both, and a block
// reaches them with factor times its length.
TEST(PolyphaseIIROversamplerWrapperTest, InnerProcessorsRunAtFactorTimesRateAndBlockSize)
{
    enum Step
    {
        Rate,
        Block,
        Factor
    };
    // The inner rate and block size are products of two settings that may arrive in either order,
    // so a setter that used a stale factor would show up in at least one of these sequences.
    const std::vector<std::vector<Step>> orders = {
        {Rate, Block, Factor}, {Factor, Rate, Block}, {Block, Factor, Rate}, {Rate, Factor, Block}};
    for (const auto& order : orders) {
        for (int factor : {1, 2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "factor " << factor << ", first step " << order[0]);
            Rig rig({1.0, 1.0});
            for (Step step : order) {
                if (step == Rate)
                    rig.wrapper->setSampleRate(48000.0f);
                else if (step == Block)
                    rig.wrapper->setBlockSize(96);
                else
                    rig.wrapper->setOversamplingFactor(factor);
            }
            EXPECT_EQ(rig.wrapper->getOversamplingFactor(), factor);
            std::vector<double> left(96, 0.25), right(96, -0.5);
            // Stereo is used so that both probes run. One call on each with 96 * factor samples
            // shows that the raised block arrives whole and is not cut into pieces.
            rig.wrapper->processStereoDouble(left.data(), right.data(), left.data(), right.data(), 96);
            for (InnerProbe* probe : rig.probes) {
                EXPECT_EQ(probe->getSampleRate(), 48000.0f * static_cast<float>(factor));
                EXPECT_EQ(probe->getBlockSize(), 96 * factor);
                EXPECT_EQ(probe->calls, 1);
                EXPECT_EQ(probe->lastCount, 96 * factor);
            }
        }
    }
}

TEST(PolyphaseIIROversamplerWrapperTest, ChainStyleSetupAtEightThenFourLeavesInnerAtFourTimesTheRate)
{
    Rig rig({1.0, 1.0});
    EXPECT_EQ(rig.probes[0]->getSampleRate(), 8.0f * 44100.0f);
    // Lowering the factor lowers the inner rate from 352800 to 176400 Hz but leaves
    // getMaximumFactor at 8, since the maximum follows from the number of stages.
    rig.wrapper->setOversamplingFactor(4);
    EXPECT_EQ(rig.wrapper->getOversamplingFactor(), 4);
    EXPECT_EQ(rig.wrapper->getMaximumFactor(), 8);
    for (InnerProbe* probe : rig.probes) {
        EXPECT_EQ(probe->getSampleRate(), 4.0f * 44100.0f);
        EXPECT_EQ(probe->getBlockSize(), 0) << "no block size is passed on before the wrapper has one";
    }
    rig.wrapper->setBlockSize(512);
    for (InnerProbe* probe : rig.probes)
        EXPECT_EQ(probe->getBlockSize(), 2048);
}

TEST(PolyphaseIIROversamplerWrapperTest, FactorsOutsideThePowersOfTwoTakeTheLargestPowerBelow)
{
    // Requests are limited at both ends as well as rounded down: 16 ends at the maximum of 8,
    // while 0 and -4 end at 1.
    const struct
    {
        int requested, expected;
    } cases[] = {{3, 2}, {5, 4}, {16, 8}, {0, 1}, {-4, 1}, {7, 4}};
    for (const auto& c : cases) {
        Rig rig({1.0});
        rig.wrapper->setOversamplingFactor(c.requested);
        EXPECT_EQ(rig.wrapper->getOversamplingFactor(), c.expected) << c.requested;
        EXPECT_EQ(rig.probes[0]->getSampleRate(), 44100.0f * static_cast<float>(c.expected)) << c.requested;
    }
}

// The stage delay of every stage in use plus the inner latency scaled to the wrapper's rate; the inner latency is
// the one it reports for its mode, so a bypassed inner processor counts with its bypass latency.
TEST(PolyphaseIIROversamplerWrapperTest, LatencyIsStageDelayPlusInnerLatencyOverFactor)
{
    for (int factor : {1, 2, 4, 8}) {
        SCOPED_TRACE(factor);
        Rig rig({1.0, 1.0});
        // At factor 4 the sum is 7.5155 + 24 / 4 = 13.5155 samples, and 7.5155 + 8 / 4 = 9.5155
        // once the probe is bypassed. Counting the second probe would add 250, far outside the
        // tolerance.
        rig.probes[0]->processingLatency = 24.0f;
        rig.probes[0]->bypassLatency = 8.0f;
        rig.probes[1]->processingLatency = 1000.0f; // only the first inner processor counts
        rig.wrapper->setOversamplingFactor(factor);
        // The tolerance covers the three-decimal rounding of stageLatency and the float result.
        EXPECT_NEAR(rig.wrapper->getLatency(), expectedStageDelay(factor) + 24.0 / factor, 5e-3);
        rig.probes[0]->setProcessingMode(Vantor::ProcessingMode::Bypassed);
        EXPECT_NEAR(rig.wrapper->getLatency(), expectedStageDelay(factor) + 8.0 / factor, 5e-3);
    }
    // With no inner processor only the stage delay is left, and at factor 1 not even that, so the
    // last check can ask for exactly zero.
    Rig empty({});
    empty.wrapper->setOversamplingFactor(2);
    EXPECT_NEAR(empty.wrapper->getLatency(), stageLatency[0], 5e-3);
    empty.wrapper->setOversamplingFactor(1);
    EXPECT_EQ(empty.wrapper->getLatency(), 0.0f);
}

// A low sine through an identity inner processor comes back with unit gain, delayed by exactly the reported
// latency; in stereo the right channel goes through the second inner processor only.
TEST(PolyphaseIIROversamplerWrapperTest, IdentityInnerGivesInputDelayedByReportedLatency)
{
    constexpr double frequency = 0.005;     // 220.5 Hz at 44100 Hz: 200 samples a cycle
    constexpr std::int32_t blockSize = 100; // not a power of two, and not a whole cycle
    // The first 4000 samples let the recursive filters' start-up response die away. The window of
    // 8000 then holds exactly 40 cycles of 200 samples, so no part of a cycle disturbs the
    // measured component.
    constexpr std::size_t settle = 4000, window = 8000;
    const auto x = Vantor::testing::makeSine<double>(settle + window, frequency, 0.8);
    for (int factor : {1, 2, 4, 8}) {
        SCOPED_TRACE(factor);
        Rig rig({1.0, 0.5});
        rig.wrapper->setOversamplingFactor(factor);
        rig.wrapper->setBlockSize(blockSize);
        const double reported = rig.wrapper->getLatency();
        EXPECT_NEAR(reported, expectedStageDelay(factor), 5e-3);

        const auto inputComponent = Vantor::testing::measureComponent(x, settle, window, frequency);
        const auto mono = runMono(*rig.wrapper, x, blockSize);
        const auto monoComponent = Vantor::testing::measureComponent(mono, settle, window, frequency);
        EXPECT_NEAR(std::abs(monoComponent), 0.8, 0.8e-4);
        EXPECT_NEAR(phaseDelay(monoComponent, inputComponent, frequency), reported, 0.01);

        // The mono run left its tail in the stages; clearing it lets the stereo run start from
        // silence like the first.
        rig.wrapper->reset();
        std::vector<double> left(x.size()), right(x.size());
        // This loop has no shorter last block, so settle + window must stay a multiple of
        // blockSize: 12000 / 100 = 120 blocks.
        for (std::size_t start = 0; start < x.size(); start += blockSize)
            rig.wrapper->processStereoDouble(x.data() + start, x.data() + start, left.data() + start,
                                             right.data() + start, blockSize);
        const auto leftComponent = Vantor::testing::measureComponent(left, settle, window, frequency);
        const auto rightComponent = Vantor::testing::measureComponent(right, settle, window, frequency);
        EXPECT_NEAR(std::abs(leftComponent), 0.8, 0.8e-4);
        // The 0.4 is 0.8 times the second probe's gain of 0.5. Had the right channel gone through
        // the first probe, it would come back at 0.8.
        EXPECT_NEAR(std::abs(rightComponent), 0.4, 0.4e-4);
        EXPECT_NEAR(phaseDelay(leftComponent, inputComponent, frequency), reported, 0.01);
        EXPECT_NEAR(phaseDelay(rightComponent, inputComponent, frequency), reported, 0.01);
    }
}

TEST(PolyphaseIIROversamplerWrapperTest, FactorOneHandsTheCallersBuffersToTheInnerProcessor)
{
    Rig rig({2.0});
    rig.wrapper->setOversamplingFactor(1);
    rig.wrapper->setBlockSize(8);
    std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8}, y(8);
    rig.wrapper->processMonoDouble(x.data(), y.data(), 8);
    // Equal addresses prove that no copy or resampling comes between the caller and the inner
    // processor at factor 1. Latency can therefore be exactly zero there.
    EXPECT_EQ(rig.probes[0]->lastInput, x.data());
    EXPECT_EQ(y, (std::vector<double>{2, 4, 6, 8, 10, 12, 14, 16}));
}

// A changed factor starts the stages from silence, exactly like a new wrapper; the same factor again keeps them.
TEST(PolyphaseIIROversamplerWrapperTest, FactorChangeClearsStagesAndSameFactorKeepsThem)
{
    constexpr std::int32_t blockSize = 64;
    // Ten blocks of history fill the stages, then four blocks of other noise are compared. Any
    // remainder of the history would change the output, and the comparison allows no tolerance.
    const auto history = noise(640, 1);
    const auto probe = noise(256, 2);
    const struct
    {
        int from, to;
    } cases[] = {{8, 4}, {4, 8}, {2, 1}, {8, 2}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Rig used({1.0});
        used.wrapper->setOversamplingFactor(c.from);
        used.wrapper->setBlockSize(blockSize);
        runMono(*used.wrapper, history, blockSize);
        used.wrapper->setOversamplingFactor(c.to);

        Rig fresh({1.0});
        fresh.wrapper->setOversamplingFactor(c.to);
        fresh.wrapper->setBlockSize(blockSize);
        EXPECT_EQ(runMono(*used.wrapper, probe, blockSize), runMono(*fresh.wrapper, probe, blockSize));
    }

    // Three wrappers separate the possible outcomes: kept gets the same factor again after the
    // history, twin has the history but no such call, and fresh has neither. Matching twin means
    // the state survived.
    Rig kept({1.0}), twin({1.0}), fresh({1.0});
    for (Rig* rig : {&kept, &twin, &fresh}) {
        rig->wrapper->setOversamplingFactor(4);
        rig->wrapper->setBlockSize(blockSize);
    }
    runMono(*kept.wrapper, history, blockSize);
    runMono(*twin.wrapper, history, blockSize);
    // Setup has already moved the inner rate from eight to four times the base rate, so the count
    // is compared with this snapshot and not with zero.
    const int rateChanges = kept.probes[0]->rateChanges;
    kept.wrapper->setOversamplingFactor(4);
    EXPECT_EQ(kept.probes[0]->rateChanges, rateChanges);
    const auto keptOutput = runMono(*kept.wrapper, probe, blockSize);
    EXPECT_EQ(keptOutput, runMono(*twin.wrapper, probe, blockSize));
    EXPECT_NE(keptOutput, runMono(*fresh.wrapper, probe, blockSize)) << "the history must matter for this check";
}

TEST(PolyphaseIIROversamplerWrapperTest, ResetClearsStagesAndResetsEveryInnerProcessor)
{
    constexpr std::int32_t blockSize = 64;
    Rig used({1.0, 1.0}), fresh({1.0, 1.0});
    for (Rig* rig : {&used, &fresh})
        rig->wrapper->setBlockSize(blockSize);
    // Mono input runs the first probe alone, yet the reset has to reach both. Counts of exactly 1
    // also show that setting the block size and processing do not reset the inner processors.
    runMono(*used.wrapper, noise(512, 3), blockSize);
    used.wrapper->reset();
    EXPECT_EQ(used.probes[0]->resets, 1);
    EXPECT_EQ(used.probes[1]->resets, 1);
    const auto x = noise(256, 4);
    EXPECT_EQ(runMono(*used.wrapper, x, blockSize), runMono(*fresh.wrapper, x, blockSize));
}

TEST(PolyphaseIIROversamplerWrapperTest, TempoAndTransportReachEveryInnerProcessor)
{
    Rig rig({1.0, 1.0});
    // The value has to differ from the tempo the probes start with, or no change would be
    // reported. It is exactly representable as a float, so the equality checks below hold without
    // a tolerance.
    rig.wrapper->setTempo(97.5f);
    rig.wrapper->setTransportState(42);
    rig.wrapper->setTempo(97.5f); // unchanged: not passed on again
    for (InnerProbe* probe : rig.probes) {
        EXPECT_EQ(probe->tempoChanges, 1);
        EXPECT_EQ(probe->lastTempo, 97.5f);
        EXPECT_EQ(probe->getTempo(), 97.5f);
        EXPECT_EQ(probe->transportChanges, 1);
        EXPECT_EQ(probe->lastTransport, 42);
    }
}

// Without a second inner processor the right channel is only resampled: it matches a wrapper whose right
// processor is an identity.
TEST(PolyphaseIIROversamplerWrapperTest, MissingInnerProcessorPassesItsChannelThrough)
{
    constexpr std::int32_t n = 128;
    // Both rigs stay at the starting factor of 8, so the right channel passes all stages in each.
    // Multiplying by 1.0 alters no sample, which is why the two results can be compared exactly.
    Rig one({0.5}), two({0.5, 1.0});
    for (Rig* rig : {&one, &two})
        rig->wrapper->setBlockSize(n);
    const auto left = noise(n, 5), right = noise(n, 6);
    std::vector<double> l1(n), r1(n), l2(n), r2(n);
    one.wrapper->processStereoDouble(left.data(), right.data(), l1.data(), r1.data(), n);
    two.wrapper->processStereoDouble(left.data(), right.data(), l2.data(), r2.data(), n);
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
}

TEST(PolyphaseIIROversamplerWrapperTest, DeletingTheWrapperDeletesItsInnerProcessors)
{
    // Declared outside the inner scope because the probes' destructors still write to it when the
    // rig goes away.
    int deletions = 0;
    {
        Rig rig({1.0, 1.0}, &deletions);
        // rig.probes[1] points to a deleted object from here on, so the rest of the test looks
        // only at the counter.
        rig.wrapper->getInnerProcessors().remove(1);
        EXPECT_EQ(deletions, 1) << "removing an entry deletes it";
        rig.wrapper->getInnerProcessors().addLast(new InnerProbe(44100.0f, 1.0, &deletions));
        EXPECT_EQ(deletions, 1);
    }
    // One from remove, then two when the wrapper goes: the remaining first probe and the one added
    // later.
    EXPECT_EQ(deletions, 3);
}

TEST(PolyphaseIIROversamplerWrapperTest, ProcessingAllocatesNothing)
{
    for (int factor : {1, 2, 4, 8}) {
        SCOPED_TRACE(factor);
        Rig rig({1.0, 1.0});
        rig.wrapper->setOversamplingFactor(factor);
        rig.wrapper->setBlockSize(256);
        // All vectors and the trace are created before the counter, so that their own allocations
        // are not counted.
        std::vector<double> l = noise(256, 7), r = noise(256, 8);
        std::vector<float> lf(256, 0.25f), rf(256, -0.25f);
        const double* in[] = {l.data(), r.data()};
        double* out[] = {l.data(), r.data()};
        // Everything from here to the check has to work with memory reserved by the constructor,
        // setOversamplingFactor and setBlockSize.
        Vantor::testing::ScopedAllocationCounter counter;
        rig.wrapper->processMonoDouble(l.data(), l.data(), 256);
        // A block shorter than the announced 256 must do without allocation too.
        rig.wrapper->processStereoDouble(l.data(), r.data(), l.data(), r.data(), 200);
        // Float buffers go through a wrapper of double precision, so this call also covers the
        // conversion between the two.
        rig.wrapper->processStereoFloat(lf.data(), rf.data(), lf.data(), rf.data(), 256);
        rig.wrapper->setChannelLayout(Vantor::ChannelLayout::Stereo);
        rig.wrapper->processDouble(in, out, 2, 2, 256);
        rig.wrapper->reset();
        rig.wrapper->setTempo(140.0f);
        EXPECT_EQ(counter.count(), 0u);
    }
}

} // namespace
