/*
 * Tests the amplifier base class through small models that override its stages. TestAmp's two
 * stages log each call and leave a recognisable mark on the samples, so a test can compare both
 * the call sequence and the exact output; LoadRecordingAmp does the same for speaker loads and
 * coefficient publication. Expected samples come from the same step functions or from a second
 * instance given equivalent input, which is why comparisons are exact and use no tolerance.
 * TestAmp's lifetime counters are static and shared by the tests, so the test that reads them
 * zeroes them first.
 */
#include "dsp/AmpSimulatorProcessor.h"
#include "dsp/ScopedNoDenormals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace Vantor {
namespace {

using Amp = AmpSimulatorProcessor<double>;
using Variant = Amp::Variant;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

/** True when the calling thread's arithmetic currently flushes denormals (a denormal operand multiplies to 0). */
bool denormalsFlushed()
{
    // Volatile forces the multiplication to happen at run time, since a product folded by the
    // compiler would not show the thread's mode. 1e-310 lies below the smallest normal double,
    // about 2.2e-308, so it survives only under gradual underflow.
    volatile double tiny = 1e-310;
    volatile double product = tiny * 1.0;
    return product == 0.0;
}

enum class Stage
{
    Preamp,
    PowerAmp
};

// One stage call as the model saw it. The tests only compare the two pointers with buffer
// addresses and never read through them afterwards.
struct StageCall
{
    Stage stage;
    const double* in;
    double* out;
    int32_t n;
    bool flushing;       // denormals were flushed while the stage ran
    bool inputAllFinite; // every input sample the stage read was finite
};

/** A model with observable stages. The preamp is a leaky integrator with gain 4 x "Drive", so that its state shows
    whether a reset or a bad sample reached it; the power amp is 3x + 1, so that the order of the two stages shows in
    the result. Recording uses fixed storage and allocates nothing. */
class TestAmp : public Amp
{
public:
    // The 2 is the parameter count and must match the two addParameter calls below.
    explicit TestAmp(float latency = 0.0f) : Amp("Test Amp", 2, 1, 1, 48000.0f), latencySamples(latency)
    {
        addParameter(0, "Drive", 0.5f, ParameterRange<float>{});
        addParameter(1, "Spare", 0.0f, ParameterRange<float>{});
        // Done here and not left to the base constructor, because a virtual call made while the
        // base is being built cannot reach this class's applyParameterValue.
        applyAllValues();
        ++alive;
    }

    ~TestAmp() override
    {
        --alive;
        ++destroyed;
    }

    float getProcessingLatency() const override { return latencySamples; }

    void applyParameterValue(int index, float value) noexcept override
    {
        // Index 1, "Spare", is accepted without effect. Relaxed order is enough because no other
        // data is published along with drive.
        if (index == 0)
            drive.store(value, std::memory_order_relaxed);
    }

    /** The same arithmetic as the stages, for the expected outputs. */
    static double preampStep(double x, double drive, double& state) { return state = 4.0 * drive * x + 0.5 * state; }
    // The added 1 makes the stages non-interchangeable. With x = 1, drive 0.5 and a zero state,
    // preamp then power amp gives 2 and then 7; the other order would give 4 and then 8.
    static double powerAmpStep(double x) { return 3.0 * x + 1.0; }

    // Skips the check in setProcessingVariant, so a test can plant an index the setter would
    // refuse.
    void storeVariantIndex(int32_t index) { currentVariant.store(index, std::memory_order_relaxed); }
    // The variant is used directly as an array index, so it must be one of the table's own
    // entries.
    void setGain(Variant v, double gain) { variants[static_cast<size_t>(v)].gain = gain; }

    std::array<StageCall, 16> calls{};
    int numCalls = 0;
    int resets = 0;
    double preampState = 0.0;

    // Static, so the counts can still be read after the object is deleted.
    static inline int alive = 0;
    static inline int destroyed = 0;

protected:
    void processPreamp(const double* in, double* out, int32_t n) noexcept override
    {
        // Recorded before the loop: when a stage works in place, its output overwrites the samples
        // that the finiteness check has to see.
        record(Stage::Preamp, in, out, n);
        // Read once, so the whole block uses one drive value. At 0.5 the inputs 1, 0, 0 give 2, 1,
        // 0.5 from a zero state; a NaN would stay in the state for good.
        const double d = drive.load(std::memory_order_relaxed);
        for (int32_t i = 0; i < n; ++i)
            out[i] = preampStep(in[i], d, preampState);
    }

    void processPowerAmp(const double* in, double* out, int32_t n) noexcept override
    {
        record(Stage::PowerAmp, in, out, n);
        for (int32_t i = 0; i < n; ++i)
            out[i] = powerAmpStep(in[i]);
    }

    void resetState() noexcept override
    {
        // The counter proves that a reset arrived even in a variant whose output does not depend
        // on the preamp state.
        ++resets;
        preampState = 0.0;
    }

private:
    void record(Stage stage, const double* in, double* out, int32_t n) noexcept
    {
        bool finite = true;
        for (int32_t i = 0; i < n; ++i)
            finite = finite && std::isfinite(in[i]);
        // Once the array is full, further calls are dropped and numCalls stays at 16. The denormal
        // mode is probed here, inside the stage, because it is back to the caller's once the block
        // returns.
        if (numCalls < static_cast<int>(calls.size()))
            calls[static_cast<size_t>(numCalls++)] = {stage, in, out, n, denormalsFlushed(), finite};
    }

    float latencySamples;
    std::atomic<float> drive{0.5f};
};

// Steps of 0.25 from -1 are exact in binary, so the input adds no rounding of its own. Nine
// samples run from -1 to 1 and pass through 0 at index 4.
std::vector<double> ramp(int n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = 0.25 * i - 1.0;
    return x;
}

// --- the variant table ----------------------------------------------------------------------------------------------

struct VariantCase
{
    const char* name;
    Variant variant;
    std::vector<Stage> stages;
    bool preampFirst;  // the preamp's output feeds the power amp
    double gain;       // applied to the stages' result
    double plainScale; // the base alone, no stages overridden: out = in x plainScale
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// in place of a dump of the struct.
void PrintTo(const VariantCase& c, std::ostream* os)
{
    *os << c.name;
}

class AmpVariantTest : public ::testing::TestWithParam<VariantCase>
{};

// First checks which stages ran and on which buffers, then recomputes the output sample by sample,
// and last runs the bare base class to isolate its gain.
TEST_P(AmpVariantTest, RunsItsStagesInOrderAndAppliesItsGain)
{
    const VariantCase& c = GetParam();
    TestAmp amp;
    ASSERT_TRUE(amp.setProcessingVariant(c.variant));
    EXPECT_EQ(amp.getProcessingVariant(), c.variant);

    const std::vector<double> in = ramp(9);
    // A sentinel no expected sample equals, so a sample left unwritten shows up.
    std::vector<double> out(in.size(), -7.0);
    const int32_t n = static_cast<int32_t>(in.size());
    amp.processMonoDouble(in.data(), out.data(), n);

    // Fatal on a mismatch, because the loop below indexes the recorded calls by the expected stage
    // count.
    ASSERT_EQ(amp.numCalls, static_cast<int>(c.stages.size()));
    for (size_t k = 0; k < c.stages.size(); ++k) {
        const StageCall& call = amp.calls[k];
        EXPECT_EQ(call.stage, c.stages[k]) << "call " << k;
        EXPECT_EQ(call.n, n);
        EXPECT_EQ(call.out, out.data()) << "every stage writes the block's output";
        // The first stage reads the block's input, a following one works in place on what came before it.
        EXPECT_EQ(call.in, k == 0 ? in.data() : out.data()) << "call " << k;
    }

    // For FullAmp the first input -1 becomes -2 in the preamp and -5 in the power amp, then -0.005
    // after the gain. The next, -0.75, gives -1.5 plus half the old state, so -2.5 and then -6.5
    // before the gain.
    double state = 0.0;
    for (size_t i = 0; i < in.size(); ++i) {
        double y = in[i];
        if (c.preampFirst)
            y = TestAmp::preampStep(y, 0.5, state);
        if (c.variant != Variant::PreampOnly)
            y = TestAmp::powerAmpStep(y);
        EXPECT_EQ(out[i], y * c.gain) << "sample " << i;
    }

    // With no stage overridden the samples pass through unchanged apart from the variant's gain,
    // so the result shows that gain alone.
    Amp plain("Plain", 0, 1, 1, 48000.0f);
    ASSERT_TRUE(plain.setProcessingVariant(c.variant));
    std::vector<double> plainOut(in.size(), -7.0);
    plain.processMonoDouble(in.data(), plainOut.data(), n);
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(plainOut[i], in[i] * c.plainScale) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Variants, AmpVariantTest,
    ::testing::Values(VariantCase{"FullAmp", Variant::FullAmp, {Stage::Preamp, Stage::PowerAmp}, true, 0.001, 0.001},
                      VariantCase{"PreampOnly", Variant::PreampOnly, {Stage::Preamp}, true, 1.0, 1.0},
                      VariantCase{"PowerAmpOnly", Variant::PowerAmpOnly, {Stage::PowerAmp}, false, 0.001, 0.001}),
    [](const ::testing::TestParamInfo<VariantCase>& info) { return info.param.name; });

TEST(AmpSimulatorProcessorTest, StartsAsFullAmpAndRefusesIndicesOutsideTheTable)
{
    TestAmp amp;
    EXPECT_EQ(amp.getProcessingVariant(), Variant::FullAmp);
    // A selection other than the default is made first; otherwise a refused index that fell back
    // to FullAmp would go unnoticed.
    ASSERT_TRUE(amp.setProcessingVariant(Variant::PreampOnly));
    // The three variants occupy 0 to 2, so -1 and 3 are the nearest values outside the table.
    for (int32_t bad : {-1, 3, 1000}) {
        EXPECT_FALSE(amp.setProcessingVariant(static_cast<Variant>(bad))) << bad;
        EXPECT_EQ(amp.getProcessingVariant(), Variant::PreampOnly) << bad;
    }

    // A model storing an index past the table directly still gets the full amplifier rather than a wild read.
    for (int32_t bad : {-1, 3, 77}) {
        amp.storeVariantIndex(bad);
        // Rewinds the log so that calls[0] is again the first stage of this round.
        amp.numCalls = 0;
        const double in = 1.0;
        double out = 0.0;
        amp.processMonoDouble(&in, &out, 1);
        ASSERT_EQ(amp.numCalls, 2) << bad;
        EXPECT_EQ(amp.calls[0].stage, Stage::Preamp);
        EXPECT_EQ(amp.calls[1].stage, Stage::PowerAmp);
    }
}

TEST(AmpSimulatorProcessorTest, GainsWrittenByTheModelApply)
{
    TestAmp amp;
    amp.setGain(Variant::PowerAmpOnly, -2.0);
    ASSERT_TRUE(amp.setProcessingVariant(Variant::PowerAmpOnly));
    // The power amp turns 0.5 into 2.5 and the gain into -5, so a negative gain has to be applied
    // as written.
    const double in = 0.5;
    double out = 0.0;
    amp.processMonoDouble(&in, &out, 1);
    EXPECT_EQ(out, -2.0 * TestAmp::powerAmpStep(0.5));
}

TEST(AmpSimulatorProcessorTest, EmptyBlockRunsTheStagesWithZeroSamplesAndWritesNothing)
{
    for (Variant v : {Variant::FullAmp, Variant::PreampOnly, Variant::PowerAmpOnly}) {
        TestAmp amp;
        ASSERT_TRUE(amp.setProcessingVariant(v));
        // The NaN sits just where a loop that ignored the zero length would read first, and the
        // output values show whether anything was written.
        const double in[2] = {nan, 1.0};
        double out[2] = {-3.0, -4.0};
        amp.processMonoDouble(in, out, 0);
        // Without this, the loop below would pass even if no stage had run.
        ASSERT_GE(amp.numCalls, 1);
        for (int k = 0; k < amp.numCalls; ++k)
            EXPECT_EQ(amp.calls[static_cast<size_t>(k)].n, 0);
        EXPECT_EQ(out[0], -3.0);
        EXPECT_EQ(out[1], -4.0);
        EXPECT_EQ(amp.getNonFiniteInputCount(), 0) << "samples past the block are not inspected";
    }
}

// --- non-finite input -----------------------------------------------------------------------------------------------

struct NonFiniteCase
{
    const char* name;
    std::vector<double> block;
    // When set, the output goes to the input's own buffer.
    bool inPlace;
};

void PrintTo(const NonFiniteCase& c, std::ostream* os)
{
    *os << c.name;
}

class AmpNonFiniteInputTest : public ::testing::TestWithParam<NonFiniteCase>
{};

// One instance gets the raw block and a second gets the same block with zeros in place of the bad
// samples; the two must agree in this block and in the next one.
TEST_P(AmpNonFiniteInputTest, BadSamplesReachTheStagesAsZeroAndAreCounted)
{
    const NonFiniteCase& c = GetParam();
    int64_t expectedCount = 0;
    // For the block 0.5, NaN, 1, 2 this becomes 0.5, 0, 1, 2 with an expected count of 1.
    std::vector<double> cleaned = c.block;
    for (double& x : cleaned) {
        if (!std::isfinite(x)) {
            x = 0.0;
            ++expectedCount;
        }
    }

    for (Variant v : {Variant::FullAmp, Variant::PreampOnly, Variant::PowerAmpOnly}) {
        // Fresh instances for each variant, so the count and the preamp state start at zero.
        TestAmp amp;
        TestAmp reference;
        ASSERT_TRUE(amp.setProcessingVariant(v));
        ASSERT_TRUE(reference.setProcessingVariant(v));
        const int32_t n = static_cast<int32_t>(c.block.size());

        std::vector<double> input = c.block;
        std::vector<double> separateOut(c.block.size(), -9.0);
        double* out = c.inPlace ? input.data() : separateOut.data();
        amp.processMonoDouble(input.data(), out, n);

        std::vector<double> expected(cleaned.size());
        reference.processMonoDouble(cleaned.data(), expected.data(), n);

        EXPECT_EQ(amp.getNonFiniteInputCount(), expectedCount);
        ASSERT_GE(amp.numCalls, 1);
        // Only the first stage reads the block's input; a second one reads what the first has
        // produced.
        EXPECT_TRUE(amp.calls[0].inputAllFinite);
        for (size_t i = 0; i < cleaned.size(); ++i)
            EXPECT_EQ(out[i], expected[i]) << "sample " << i;
        // Skipped in place, where the results have replaced the input.
        if (!c.inPlace) {
            for (size_t i = 0; i < c.block.size(); ++i) {
                // NaN never compares equal to itself, so the bad samples are only checked for
                // still being non-finite.
                if (std::isfinite(c.block[i]))
                    EXPECT_EQ(input[i], c.block[i]) << "the caller's input is left alone";
                else
                    EXPECT_FALSE(std::isfinite(input[i])) << "the caller's input is left alone";
            }
        }

        // The next clean block continues exactly as if the bad samples had been silence: no state was poisoned.
        const std::vector<double> next = ramp(6);
        std::vector<double> a(next.size()), b(next.size());
        amp.processMonoDouble(next.data(), a.data(), static_cast<int32_t>(next.size()));
        reference.processMonoDouble(next.data(), b.data(), static_cast<int32_t>(next.size()));
        for (size_t i = 0; i < next.size(); ++i) {
            // Half of the old preamp state feeds into each new sample, so a single NaN that got
            // through would show in the whole of this block.
            ASSERT_TRUE(std::isfinite(a[i]));
            EXPECT_EQ(a[i], b[i]) << "sample " << i;
        }
        EXPECT_EQ(amp.getNonFiniteInputCount(), expectedCount) << "clean blocks add nothing";
    }
}

// The last case expects a count of 0: very large values and the smallest denormal are finite and
// must pass through unreplaced.
INSTANTIATE_TEST_SUITE_P(Blocks, AmpNonFiniteInputTest,
                         ::testing::Values(NonFiniteCase{"AllFinite", {0.5, -0.25, 1.0, 2.0}, false},
                                           NonFiniteCase{"NaNInTheMiddle", {0.5, nan, 1.0, 2.0}, false},
                                           NonFiniteCase{"InfinitiesAtBothEnds", {inf, 0.5, 1.0, -inf}, false},
                                           NonFiniteCase{"AllBad", {nan, -inf, inf, -nan}, false},
                                           NonFiniteCase{"InPlaceMixed", {1.0, nan, inf, -0.5, -inf}, true},
                                           NonFiniteCase{"HugeButFinite", {1e300, -1e300, 5e-324}, false}),
                         [](const ::testing::TestParamInfo<NonFiniteCase>& info) { return info.param.name; });

TEST(AmpSimulatorProcessorTest, CountAccumulatesAcrossBlocks)
{
    TestAmp amp;
    const double bad[3] = {nan, 1.0, inf};
    double out[3];
    // Two of the three samples are bad, so the count reads 2, 4, 6 and 8 after successive blocks.
    for (int block = 1; block <= 4; ++block) {
        amp.processMonoDouble(bad, out, 3);
        EXPECT_EQ(amp.getNonFiniteInputCount(), 2 * block);
    }
}

// --- denormals ------------------------------------------------------------------------------------------------------

TEST(ScopedNoDenormalsTest, FlushesInsideTheScopeAndRestoresNestedScopes)
{
    if (!ScopedNoDenormals::isEffective())
        GTEST_SKIP() << "no denormal control on this target";
    // A thread that already flushed would make the checks inside the scopes pass without proving
    // anything.
    ASSERT_FALSE(denormalsFlushed()) << "the test thread starts with gradual underflow";
    {
        const ScopedNoDenormals outer;
        EXPECT_TRUE(denormalsFlushed());
        {
            const ScopedNoDenormals inner;
            EXPECT_TRUE(denormalsFlushed());
        }
        // Fails if the inner scope switched flushing off on exit and did not put back the mode it
        // found on entry.
        EXPECT_TRUE(denormalsFlushed()) << "the inner scope restores the outer one's mode";
    }
    EXPECT_FALSE(denormalsFlushed()) << "the caller's mode returns";
}

TEST(AmpSimulatorProcessorTest, StagesRunWithDenormalsFlushedAndTheCallerKeepsItsMode)
{
    if (!ScopedNoDenormals::isEffective())
        GTEST_SKIP() << "no denormal control on this target";
    for (Variant v : {Variant::FullAmp, Variant::PreampOnly, Variant::PowerAmpOnly}) {
        TestAmp amp;
        ASSERT_TRUE(amp.setProcessingVariant(v));
        const double in[4] = {1e-310, 0.0, 1.0, -1e-312};
        double out[4];
        // Checked for each variant, so a mode leaked by an earlier round is caught before the next
        // block runs.
        ASSERT_FALSE(denormalsFlushed());
        amp.processMonoDouble(in, out, 4);
        EXPECT_FALSE(denormalsFlushed()) << "the block restores the caller's mode";
        // Guards the loop below against passing with no recorded call.
        ASSERT_GE(amp.numCalls, 1);
        for (int k = 0; k < amp.numCalls; ++k)
            EXPECT_TRUE(amp.calls[static_cast<size_t>(k)].flushing) << "call " << k;
    }
}

// --- latency, parameters, reset -------------------------------------------------------------------------------------

TEST(AmpSimulatorProcessorTest, LatencyIsTheModelsOwnInEveryVariant)
{
    struct LatencyCase
    {
        float modelLatency;
    };
    // The fractional 3.5 shows that the latency is passed on without rounding.
    for (const LatencyCase c : {LatencyCase{0.0f}, LatencyCase{3.5f}, LatencyCase{64.0f}}) {
        TestAmp amp(c.modelLatency);
        // The bare base class has no latency of its own and must report 0 for each variant.
        Amp plain("Plain", 0, 1, 1, 44100.0f);
        for (Variant v : {Variant::FullAmp, Variant::PreampOnly, Variant::PowerAmpOnly}) {
            ASSERT_TRUE(amp.setProcessingVariant(v));
            ASSERT_TRUE(plain.setProcessingVariant(v));
            EXPECT_EQ(amp.getLatency(), c.modelLatency);
            EXPECT_EQ(plain.getLatency(), 0.0f);
        }
        amp.setProcessingMode(ProcessingMode::Bypassed);
        EXPECT_EQ(amp.getLatency(), 0.0f) << "bypassed, the bypass latency applies";
    }
}

TEST(AmpSimulatorProcessorTest, ParametersReachTheModelThroughTheProgrammableInterface)
{
    TestAmp amp;
    // The name, the parameter count and the parameter value go through this base reference, as a
    // host that knows only the interface would use them.
    ProgrammableComponent& component = amp;
    EXPECT_EQ(component.getName(), String("Test Amp"));
    EXPECT_EQ(component.getNumParameters(), 2);

    ASSERT_TRUE(amp.setProcessingVariant(Variant::PreampOnly));
    const double in = 1.0;
    for (float drive : {0.0f, 0.25f, 1.0f}) {
        ASSERT_TRUE(component.setParameterValue(0, drive));
        // Clears the integrator between rounds. The state of 1 left by drive 0.25 would otherwise
        // turn the last result from 4 into 4.5.
        amp.reset();
        double out = -1.0;
        amp.processMonoDouble(&in, &out, 1);
        // PreampOnly has a gain of 1 and the state is zero, so the output is 4 times the drive: 0,
        // 1 and 4, all exact in float and double.
        EXPECT_EQ(out, 4.0 * drive) << "drive " << drive;
    }

    // A model's own parameter does not touch the selected variant.
    EXPECT_EQ(amp.getProcessingVariant(), Variant::PreampOnly);
}

TEST(AmpSimulatorProcessorTest, ResetReturnsTheModelToItsFreshResponse)
{
    for (Variant v : {Variant::FullAmp, Variant::PreampOnly, Variant::PowerAmpOnly}) {
        TestAmp used;
        TestAmp fresh;
        ASSERT_TRUE(used.setProcessingVariant(v));
        ASSERT_TRUE(fresh.setProcessingVariant(v));
        // Long enough to leave a clearly non-zero preamp state in the variants that run the
        // preamp; an incomplete reset would then show in the probe block.
        const std::vector<double> warmUp = ramp(32);
        std::vector<double> scratch(warmUp.size());
        used.processMonoDouble(warmUp.data(), scratch.data(), static_cast<int32_t>(warmUp.size()));

        // Resetting through the base reference checks that the call reaches the model's
        // resetState.
        AudioProcessor& processor = used;
        processor.reset();
        EXPECT_EQ(used.resets, 1);
        EXPECT_EQ(used.getProcessingVariant(), v) << "reset keeps the selection";

        const std::vector<double> probe = ramp(8);
        std::vector<double> a(probe.size()), b(probe.size());
        used.processMonoDouble(probe.data(), a.data(), static_cast<int32_t>(probe.size()));
        fresh.processMonoDouble(probe.data(), b.data(), static_cast<int32_t>(probe.size()));
        for (size_t i = 0; i < probe.size(); ++i)
            EXPECT_EQ(a[i], b[i]) << "sample " << i;
    }
}

// --- real-time and lifetime -----------------------------------------------------------------------------------------

TEST(AmpSimulatorProcessorTest, ProcessingAllocatesNothing)
{
    TestAmp amp;
    // The block size and all the buffers are set up before the counter exists, so only the
    // processing calls and the variant switch are measured.
    amp.setBlockSize(64);
    std::vector<double> in = ramp(64);
    in[5] = nan;
    in[17] = -inf;
    std::vector<double> out(64);
    std::vector<float> inF(64, 0.25f), outF(64);
    inF[3] = std::numeric_limits<float>::infinity();
    const double* ins[1] = {in.data()};
    double* outs[1] = {out.data()};

    testing::ScopedAllocationCounter counter;
    for (Variant v : {Variant::FullAmp, Variant::PreampOnly, Variant::PowerAmpOnly}) {
        amp.setProcessingVariant(v);
        amp.processMonoDouble(in.data(), out.data(), 64);
        amp.processDouble(ins, outs, 1, 1, 64);
        amp.processMonoFloat(inF.data(), outF.data(), 64);
        // Runs in place on finite output from the calls above, so it adds nothing to the
        // non-finite count.
        amp.processMonoDouble(out.data(), out.data(), 64);
    }
    EXPECT_EQ(counter.count(), 0u);
    // Each variant meets two bad samples in the mono double call, the same two through
    // processDouble and one in the float call: 5 per variant and 15 in total.
    EXPECT_EQ(amp.getNonFiniteInputCount(), 3 * (2 + 2 + 1)) << "the float entry is guarded as well";
    EXPECT_TRUE(std::isfinite(outF[3]));
}

enum class DeleteThrough
{
    ProgrammableComponentBase,
    AudioProcessorBase,
    AmpBase
};

class AmpDeletionTest : public ::testing::TestWithParam<DeleteThrough>
{};

TEST_P(AmpDeletionTest, DeletingThroughABaseRunsTheModelDestructorOnce)
{
    // Other tests also create and destroy TestAmp objects, so the shared counters are set to a
    // known start.
    TestAmp::alive = 0;
    TestAmp::destroyed = 0;
    // A raw pointer, because deletion through each base type is the very thing under test.
    auto* amp = new TestAmp(2.0f);
    const double in[4] = {1.0, nan, 2.0, 3.0};
    double out[4];
    amp->processMonoDouble(in, out, 4);
    ASSERT_EQ(TestAmp::alive, 1);

    // Deleting through a base is defined only if that base has a virtual destructor. The base part
    // may also sit at another address than the whole object, which the virtual destructor accounts
    // for.
    switch (GetParam()) {
    case DeleteThrough::ProgrammableComponentBase:
        delete static_cast<ProgrammableComponent*>(amp);
        break;
    case DeleteThrough::AudioProcessorBase:
        delete static_cast<AudioProcessor*>(amp);
        break;
    case DeleteThrough::AmpBase:
        delete static_cast<Amp*>(amp);
        break;
    }
    // A destructor that ran twice would leave -1 here and 2 below; one that was skipped would
    // leave 1 and 0.
    EXPECT_EQ(TestAmp::alive, 0);
    EXPECT_EQ(TestAmp::destroyed, 1);
}

INSTANTIATE_TEST_SUITE_P(Bases, AmpDeletionTest,
                         ::testing::Values(DeleteThrough::ProgrammableComponentBase, DeleteThrough::AudioProcessorBase,
                                           DeleteThrough::AmpBase),
                         [](const ::testing::TestParamInfo<DeleteThrough>& info) {
                             // Supplies readable test-name suffixes, which GoogleTest requires to
                             // be unique and free of spaces and punctuation. The return after the
                             // switch covers values outside the enumeration.
                             switch (info.param) {
                             case DeleteThrough::ProgrammableComponentBase:
                                 return "ProgrammableComponent";
                             case DeleteThrough::AudioProcessorBase:
                                 return "AudioProcessor";
                             case DeleteThrough::AmpBase:
                                 return "AmpSimulatorProcessor";
                             }
                             return "Unknown";
                         });

// --- speaker load and coefficient publication -----------------------------------------------------------------------

/** Records what reaches the model: the accepted loads and, per block, whether the publication ran before the stages.
    Fixed storage only, so that it can be used under an allocation counter. */
class LoadRecordingAmp : public Amp
{
public:
    LoadRecordingAmp() : Amp("Load Amp", 0, 1, 1, 48000.0f) { applyAllValues(); }

    std::array<double, speakerLoadSize> lastLoad{};
    int appliedLoads = 0;
    int publications = 0;
    // No publication count can be -1, so a stage that never ran cannot be taken for one that ran
    // in time.
    int publicationsBeforeStage = -1;

protected:
    void applySpeakerLoad(const double* load) noexcept override
    {
        // Copies the values, so the comparison does not depend on the caller's array staying
        // unchanged.
        std::copy(load, load + speakerLoadSize, lastLoad.begin());
        ++appliedLoads;
    }

    void publishPendingCoefficients() noexcept override { ++publications; }

    void processPreamp(const double* in, double* out, int32_t n) noexcept override
    {
        // Taken on entry to the stage: were the publication to come after the stages, this would
        // lag one behind the block number.
        publicationsBeforeStage = publications;
        std::copy(in, in + n, out);
    }
};

// A set whose entries are all finite and non-negative, so it is accepted as it stands; the refusal
// test then replaces one entry at a time.
constexpr std::array<double, Amp::speakerLoadSize> goodLoad{32.0,   4.1,    117.5,    117.5,  1e-12, 14382.0,
                                                            0.0105, 0.0002, 0.000135, 0.0135, 1.0};

TEST(AmpSimulatorProcessorTest, SpeakerLoadWithANonFiniteOrNegativeEntryIsRefusedAndTheLastGoodOneStays)
{
    struct Case
    {
        const char* name;
        double value;
        bool accepted;
    };
    // The limit is exactly zero with no tolerance: -1e-300 is refused, while -0.0 compares equal
    // to zero and is accepted.
    const Case cases[] = {{"NaN", nan, false},          {"+inf", inf, false},      {"-inf", -inf, false},
                          {"negative", -1e-300, false}, {"zero", 0.0, true},       {"negative zero", -0.0, true},
                          {"huge", 1e300, true},        {"denormal", 5e-324, true}};
    for (const Case& c : cases) {
        for (int entry = 0; entry < Amp::speakerLoadSize; ++entry) {
            // A new model for each entry, so one applied load means only the good one arrived and
            // two mean the altered one did as well.
            LoadRecordingAmp amp;
            ASSERT_TRUE(amp.setSpeakerLoad(goodLoad.data()));
            auto load = goodLoad;
            load[static_cast<size_t>(entry)] = c.value;
            EXPECT_EQ(amp.setSpeakerLoad(load.data()), c.accepted) << c.name << " at entry " << entry;
            EXPECT_EQ(Amp::isAcceptableSpeakerLoad(load.data()), c.accepted) << c.name << " at entry " << entry;
            EXPECT_EQ(amp.appliedLoads, c.accepted ? 2 : 1);
            if (c.accepted) {
                // Compares bytes because 0.0 and -0.0 are equal as numbers; this way a lost sign
                // is noticed too.
                EXPECT_EQ(std::memcmp(amp.lastLoad.data(), load.data(), sizeof(load)), 0);
            } else {
                EXPECT_EQ(amp.lastLoad, goodLoad) << "the model keeps the last good load";
            }
        }
    }
    LoadRecordingAmp amp;
    // A null pointer must be refused before anything reaches the model, hence no applied load.
    EXPECT_FALSE(amp.setSpeakerLoad(nullptr));
    EXPECT_EQ(amp.appliedLoads, 0);
}

TEST(AmpSimulatorProcessorTest, EveryBlockPublishesPendingCoefficientsBeforeTheStagesWithoutAllocating)
{
    LoadRecordingAmp amp;
    std::vector<double> block = ramp(32);
    std::vector<double> out(32);
    testing::ScopedAllocationCounter counter;
    for (int b = 1; b <= 3; ++b) {
        // A load is set before each block and inside the counted scope, so accepting one must not
        // allocate either.
        ASSERT_TRUE(amp.setSpeakerLoad(goodLoad.data()));
        amp.processMonoDouble(block.data(), out.data(), 32);
        // Exactly one publication per block: a missing or repeated one would break the match with
        // b.
        EXPECT_EQ(amp.publications, b);
        EXPECT_EQ(amp.publicationsBeforeStage, b) << "the stages run with the block's coefficients";
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
} // namespace Vantor
