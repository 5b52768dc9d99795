/*
 * Measures a 2x upsampler and downsampler pair with sines, constants and impulses, and compares
 * block processing with reference runs. Stage designs one coefficient set and builds both
 * directions from it, so a test can run either one alone or chain them. The sine tests discard the
 * settling part and then measure one frequency over a whole number of periods. Filter state
 * survives from one process call to the next, so a stage must be reset or built anew before an
 * unrelated signal. The block and chain tests rely on that state and demand exact equality.
 */
#include "dsp/PolyphaseIIR2XDownsampler.h"
#include "dsp/PolyphaseIIR2XUpsampler.h"
#include "dsp/PolyphaseIIRPrototype.h"

#include "dsp/tests/SineAnalysis.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Vantor::testing::measureComponent;
using Vantor::testing::toDb;
using Vantor::testing::twoPi;

struct StageDesign
{
    // In cycles per base-rate sample: with 0.05 the pass band ends at 0.45 of the base rate, which
    // is 0.225 of the high rate.
    double transition;
    double attenuationDb; // used when sections is 0
    int sections;
    double guaranteedDb; // stop-band attenuation the design must reach
};

template <typename T>
struct Stage
{
    explicit Stage(const StageDesign& d)
    {
        // The design runs in double even when T is float, so both sample types start from the same
        // coefficients.
        Vantor::PolyphaseIIRPrototype<double> p;
        p.transitionBandwidth = d.transition;
        p.attenuationDb = d.attenuationDb;
        p.numCoefficients = d.sections;
        p.design(a, b);
        // With sections set to 0 the design picks the count itself, so it is read back from the
        // result rather than taken from the request.
        n = static_cast<int>(a.size());
        up = std::make_unique<Vantor::PolyphaseIIR2XUpsampler<T>>(a.data(), b.data(), n);
        down = std::make_unique<Vantor::PolyphaseIIR2XDownsampler<T>>(a.data(), b.data(), n);
    }
    // Declared before up and down, so these vectors are destroyed after both of them.
    std::vector<double> a, b;
    int n = 0;
    std::unique_ptr<Vantor::PolyphaseIIR2XUpsampler<T>> up;
    std::unique_ptr<Vantor::PolyphaseIIR2XDownsampler<T>> down;
};

// Long enough for the slowest allpass of these designs to settle far below the measured levels.
constexpr std::size_t settle = 8192;
// A power of two makes k / window exact in floating point, and an integer k then fits exactly k
// periods into the window.
constexpr std::size_t window = 4096;

// The first five rows ask for an attenuation and must reach it. The last two fix the section count
// instead, and 53 and 79 are the levels those designs are held to.
const StageDesign stopBandDesigns[] = {
    {0.01, 120, 0, 120}, {0.05, 120, 0, 120}, {0.1, 120, 0, 120},     {0.01, 60, 0, 60},
    {0.1, 60, 0, 60},    {0.05, 0, 2, 53},    {0.01809978, 0, 4, 79},
};

TEST(PolyphaseIIR2XResamplerTest, UpsamplerImagesStayBelowStopBandAttenuation)
{
    for (const StageDesign& d : stopBandDesigns) {
        Stage<double> stage(d);
        // Base-rate sines up to the pass-band edge (0.5 - transition) put their image into the stop band.
        for (std::size_t k = 16; k < window * (0.5 - d.transition); k += 97) {
            // One stage serves every frequency of the sweep, so the ringing of the previous sine
            // has to be cleared first.
            stage.up->reset();
            const double f = static_cast<double>(k) / window;
            const auto input = Vantor::testing::makeSine<double>(settle + window, f);
            std::vector<double> output(2 * input.size());
            stage.up->process(0, input.data(), output.data(), static_cast<std::int32_t>(input.size()));
            // At the doubled rate the sine sits at f / 2 and its mirror image at 0.5 - f / 2: f =
            // 0.25 gives 0.125 and 0.375. Start and length double as well because each input
            // yields two outputs.
            const double wanted = std::abs(measureComponent(output, 2 * settle, 2 * window, f / 2));
            const double image = std::abs(measureComponent(output, 2 * settle, 2 * window, 0.5 - f / 2));
            EXPECT_NEAR(wanted, 1.0, 1e-3) << "transition " << d.transition << " f " << f;
            EXPECT_LT(toDb(image / wanted), -d.guaranteedDb) << "transition " << d.transition << " f " << f;
        }
    }
}

TEST(PolyphaseIIR2XResamplerTest, DownsamplerAliasesStayBelowStopBandAttenuation)
{
    for (const StageDesign& d : stopBandDesigns) {
        Stage<double> stage(d);
        // High-rate sines from the stop-band edge (0.25 + transition / 2) to 0.5 fold back into the base band.
        for (std::size_t j = static_cast<std::size_t>(std::ceil(2 * window * (0.25 + d.transition / 2))); j < window;
             j += 89) {
            // Filter memory from the previous frequency would otherwise add to the alias being
            // measured.
            stage.down->reset();
            // For transition 0.05 the sweep starts at ceil(8192 * 0.275) = 2253, so f is about
            // 0.27502. Rounding down would start just outside the stop band.
            const double f = static_cast<double>(j) / (2 * window);
            auto input = Vantor::testing::makeSine<double>(2 * (settle + window), f);
            std::vector<double> output(settle + window);
            // The count is in base-rate samples for both directions, so the downsampler reads
            // twice as many values as it writes.
            stage.down->process(0, input.data(), output.data(), static_cast<std::int32_t>(output.size()));
            // After halving the rate the sine would lie at 2f, above 0.5, and folds to 1 - 2f: f =
            // 0.3 appears at 0.4.
            const double alias = std::abs(measureComponent(output, settle, window, 1.0 - 2 * f));
            EXPECT_LT(toDb(alias), -d.guaranteedDb) << "transition " << d.transition << " f " << f;
        }
    }
}

TEST(PolyphaseIIR2XResamplerTest, UpThenDownKeepsPassBandFlat)
{
    for (const StageDesign& d : stopBandDesigns) {
        Stage<double> stage(d);
        double worstDb = 0.0;
        for (std::size_t k = 1; k <= window * (0.5 - d.transition); k += 37) {
            stage.up->reset();
            stage.down->reset();
            const double f = static_cast<double>(k) / window;
            const auto input = Vantor::testing::makeSine<double>(settle + window, f);
            std::vector<double> high(2 * input.size()), output(input.size());
            stage.up->process(0, input.data(), high.data(), static_cast<std::int32_t>(input.size()));
            stage.down->process(0, high.data(), output.data(), static_cast<std::int32_t>(input.size()));
            // The absolute value of the level makes a boost count as much as a loss, and the
            // maximum keeps the worst frequency of the sweep.
            worstDb = std::max(worstDb, std::abs(toDb(std::abs(measureComponent(output, settle, window, f)))));
        }
        // The elliptic half-band's pass-band ripple is the square of its tiny stop-band ripple.
        EXPECT_LT(worstDb, 1e-3) << "transition " << d.transition;
    }
}

TEST(PolyphaseIIR2XResamplerTest, ReportedLatencyMatchesDesignAndMeasuredDelay)
{
    struct Case
    {
        StageDesign design;
        double expected;
    };
    for (const Case& c :
         {Case{{0.02006229, 0, 8, 0}, 6.001}, Case{{0.01809978, 0, 4, 0}, 3.029}, Case{{0.05, 0, 2, 0}, 1.983}}) {
        Stage<double> stage(c.design);
        EXPECT_NEAR(stage.up->getLatency(), c.expected, 1e-3);
        // Exact equality is expected because both directions were built from the same
        // coefficients.
        EXPECT_EQ(stage.up->getLatency(), stage.down->getLatency());

        // Up then down delays by (2 latency) high-rate samples, that is latency base-rate samples.
        const double f = 4.0 / 16384;
        // The window holds four periods of 4096 samples each, far longer than the delays being
        // measured.
        const auto input = Vantor::testing::makeSine<double>(settle + 16384, f);
        std::vector<double> high(2 * input.size()), output(input.size());
        stage.up->process(0, input.data(), high.data(), static_cast<std::int32_t>(input.size()));
        stage.down->process(0, high.data(), output.data(), static_cast<std::int32_t>(input.size()));
        const double phaseIn = std::arg(measureComponent(input, settle, 16384, f));
        const double phaseOut = std::arg(measureComponent(output, settle, 16384, f));
        // Phase lag divided by 2 pi f gives the delay in samples. The remainder folds the lag into
        // plus or minus pi, so delays below 2048 samples are unambiguous; a delay of 6.001 is a
        // lag of about 0.0092 radians.
        const double delay = std::remainder(phaseIn - phaseOut, twoPi) / (twoPi * f);
        EXPECT_NEAR(delay, stage.up->getLatency(), 2e-3) << "transition " << c.design.transition;
    }
}

template <typename T>
class PolyphaseIIR2XResamplerTypedTest : public ::testing::Test
{};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(PolyphaseIIR2XResamplerTypedTest, SampleTypes);

TYPED_TEST(PolyphaseIIR2XResamplerTypedTest, ConstantPassesWithUnitGain)
{
    Stage<TypeParam> stage({0.02006229, 0, 8, 0});
    // This test runs on channel 1, so the second channel's state gets exercised too.
    const std::vector<TypeParam> input(4000, TypeParam(0.75));
    std::vector<TypeParam> high(8000), output(4000);
    stage.up->process(1, input.data(), high.data(), 4000);
    // Odd outputs come from path 1 and even ones from path 0, so checking the last pair shows that
    // each path settles to unit gain by itself.
    EXPECT_NEAR(high[7999], 0.75, 1e-5);
    EXPECT_NEAR(high[7998], 0.75, 1e-5);
    stage.down->process(1, high.data(), output.data(), 4000);
    EXPECT_NEAR(output[3999], 0.75, 1e-5);
}

TYPED_TEST(PolyphaseIIR2XResamplerTypedTest, SplitBlocksMatchOneBlockAndProcessNoAllocation)
{
    const auto input = Vantor::testing::makeSine<TypeParam>(300, 0.013);
    Stage<TypeParam> whole({0.05, 0, 2, 0});
    std::vector<TypeParam> highWhole(600), outWhole(300);
    whole.up->process(0, input.data(), highWhole.data(), 300);
    whole.down->process(0, highWhole.data(), outWhole.data(), 300);

    // Apart from 1, no size divides 300, so those runs end in a shorter block: 7 leaves 6 samples,
    // 64 leaves 44 and 299 leaves 1.
    for (int blockSize : {1, 7, 64, 299}) {
        Stage<TypeParam> split({0.05, 0, 2, 0});
        std::vector<TypeParam> high(600), out(300);
        // Created after the stage and the buffers, so their allocations are not counted.
        Vantor::testing::ScopedAllocationCounter counter;
        for (int start = 0; start < 300; start += blockSize) {
            const int count = std::min(blockSize, 300 - start);
            // The high-rate buffer advances two values per base-rate sample, hence the doubled
            // offset.
            split.up->process(0, input.data() + start, high.data() + 2 * start, count);
            split.down->process(0, high.data() + 2 * start, out.data() + start, count);
        }
        EXPECT_EQ(counter.count(), 0u);
        for (int t = 0; t < 300; ++t)
            ASSERT_EQ(out[t], outWhole[t]) << "block " << blockSize << " sample " << t;
    }
}

// The stage's sections are run together over a block; every section must still see its predecessor's output in
// order. A plain per-sample chain of the allpass sections is the reference, for every section count up to 9 (groups
// of four and two and a single remainder) and blocks shorter and longer than a group, bit for bit.
TEST(PolyphaseIIR2XResamplerTest, SectionsGiveThePlainAllpassChainExactly)
{
    for (int sections = 1; sections <= 9; ++sections) {
        std::vector<double> a, b;
        for (int s = 0; s < sections; ++s) {
            // The two sets interleave as 0.05, 0.1, 0.15, 0.2 and so on, up to 0.85 and 0.9 for
            // nine sections. Staying below 1 keeps every section stable.
            a.push_back(0.05 + 0.1 * s);
            b.push_back(0.1 + 0.1 * s);
        }
        Vantor::PolyphaseIIR2XUpsampler<double> up(a.data(), b.data(), sections);
        Vantor::PolyphaseIIR2XDownsampler<double> down(a.data(), b.data(), sections);
        // Reference states per path and section: previous input and output.
        std::vector<double> upX(2 * sections, 0.0), upY(2 * sections, 0.0), downX(2 * sections, 0.0),
            downY(2 * sections, 0.0);
        // Runs one sample through the sections of one path and advances their state, so it must be
        // called exactly once per path and sample, in signal order.
        const auto chain = [&](std::vector<double>& xs, std::vector<double>& ys, int path, double v) {
            const std::vector<double>& c = path == 0 ? a : b;
            for (int s = 0; s < sections; ++s) {
                const std::size_t k = static_cast<std::size_t>(2 * s + path);
                // xs[k] must still hold the previous input here. With c = 0.05 and cleared state,
                // an input of 1 gives 0.05 and a following 0 gives (0 - 0.05) * 0.05 + 1 = 0.9975.
                // An algebraically equal form could round differently and break the bit-for-bit
                // comparison.
                ys[k] = (v - ys[k]) * c[static_cast<std::size_t>(s)] + xs[k];
                xs[k] = v;
                v = ys[k];
            }
            return v;
        };
        // Path B reaches the output one pair late, so its last value is kept here, outside the
        // block loop, just like the section states.
        double heldB = 0.0;
        int n = 0;
        // The blocks are consecutive pieces of one 88-sample signal; neither the filters nor the
        // reference states are cleared in between.
        for (int length : {1, 2, 3, 5, 64, 4, 9}) {
            std::vector<double> input(static_cast<std::size_t>(length)), high(2 * input.size()), low(input.size());
            // The sine is 0 at sample 0, so the added 1.0 puts an impulse there and the states are
            // nonzero from the start.
            for (int t = 0; t < length; ++t)
                input[static_cast<std::size_t>(t)] = std::sin(0.3 * (n + t)) + (n + t == 0 ? 1.0 : 0.0);
            up.process(0, input.data(), high.data(), length);
            // The downsampler gets its own copy, so the comparisons below read the upsampler's
            // output whatever happens to that buffer.
            std::vector<double> downInput = high;
            down.process(0, downInput.data(), low.data(), length);
            for (int t = 0; t < length; ++t, ++n) {
                const double x = input[static_cast<std::size_t>(t)];
                const std::size_t i = static_cast<std::size_t>(2 * t);
                ASSERT_EQ(high[i], chain(upX, upY, 0, x)) << sections << " sections, sample " << n;
                ASSERT_EQ(high[i + 1], chain(upX, upY, 1, x)) << sections << " sections, sample " << n;
                const double pathA = chain(downX, downY, 0, high[i]);
                const double pathB = chain(downX, downY, 1, high[i + 1]);
                // The current path A value is averaged with path B of the pair before, which is
                // why heldB is replaced only after this check.
                ASSERT_EQ(low[static_cast<std::size_t>(t)], pathA * 0.5 + heldB * 0.5)
                    << sections << " sections, sample " << n;
                heldB = pathB;
            }
        }
    }
}

TEST(PolyphaseIIR2XResamplerTest, FirstOutputUsesHeldPathBOnlyAfterTheFirstBlock)
{
    Stage<double> stage({0.05, 0, 2, 0});
    // An impulse at the odd position of pair 0 enters path B: its first contribution appears at output 1.
    std::vector<double> input{0, 1, 0, 0}, output(2, -1.0);
    stage.down->process(0, input.data(), output.data(), 2);
    // Path A has seen only a zero and the held value starts at zero, so the result is exactly 0.
    EXPECT_EQ(output[0], 0.0);
    // With two sections path B answers the impulse with the product of its two coefficients, and
    // half of that arrives here.
    EXPECT_NE(output[1], 0.0);

    // Across a block boundary the path B result of the last pair feeds the next block's first output.
    Stage<double> boundary({0.05, 0, 2, 0});
    std::vector<double> first{0, 1}, second{0, 0}, a(1), b(1);
    boundary.down->process(0, first.data(), a.data(), 1);
    boundary.down->process(0, second.data(), b.data(), 1);
    EXPECT_EQ(a[0], 0.0);
    EXPECT_DOUBLE_EQ(b[0], output[1]);

    // Both the held value and the ringing in path B's sections would otherwise reach the next
    // output.
    boundary.down->reset();
    std::vector<double> again{0, 0};
    boundary.down->process(0, again.data(), b.data(), 1);
    EXPECT_EQ(b[0], 0.0) << "reset clears the held value";
}

TEST(PolyphaseIIR2XResamplerTest, ChannelsKeepSeparateStatesAndEmptyBlocksWriteNothing)
{
    Stage<double> stage({0.05, 0, 2, 0});
    const std::vector<double> loud(50, 1.0), quiet(50, 0.0);
    std::vector<double> high(100), sentinel(4, -2.0);
    stage.up->process(0, loud.data(), high.data(), 50);
    // Overwrites the buffer just filled by channel 0, so what remains is purely channel 1's
    // output.
    stage.up->process(1, quiet.data(), high.data(), 50);
    for (double v : high)
        EXPECT_EQ(v, 0.0) << "the right channel never saw the left one's signal";

    // With a count of 0 the marker values in sentinel must survive both directions.
    stage.up->process(0, loud.data(), sentinel.data(), 0);
    stage.down->process(0, high.data(), sentinel.data(), 0);
    EXPECT_EQ(sentinel, std::vector<double>(4, -2.0));
}

} // namespace
