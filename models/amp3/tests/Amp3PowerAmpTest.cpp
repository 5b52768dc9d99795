/*
 * Checks the complete power amp section: reactive filter, push-pull stages at one of two supplies,
 * second reactive filter and output shelf. Most tests settle an amp with silence first, so that
 * load crossfades are over, then compare it sample for sample with a twin or with referenceChain.
 * Loads, controls and shelf frequencies are handed over and take effect in the next processed
 * block, which is why many tests run a block between a change and its check. The remaining tests
 * cover refused input, reset and memory allocation.
 */
#include "models/amp3/Amp3PowerAmp.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using Vantor::Amp3PowerAmp;
using Supply = Amp3PowerAmp::Supply;

constexpr double defaultLoad[11] = {32.0, 4.1, 117.5, 117.5, 1e-12, 14382.0, 0.0105, 0.0002, 0.000135, 0.0135, 1.0};
// The same near-resistive 4 ohm load as in the reactive filter's tests; entry 0 shows that zero is
// an accepted value.
constexpr double transparentLoad[11] = {0.0, 4.0, 0.001, 0.001, 0.001, 14382.0, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

// The offset shifts the time origin in samples, so calls with 0, 512, 1024 and so on form one
// continuous signal across blocks.
std::vector<double> guitarLike(int n, double rateHz, double amplitude, int offset = 0)
{
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = (i + offset) / rateHz;
        x[static_cast<std::size_t>(i)] = amplitude * (std::sin(2.0 * std::numbers::pi * 110.0 * t) +
                                                      0.4 * std::sin(2.0 * std::numbers::pi * 331.0 * t));
    }
    return x;
}

// The section's chain step by step on another instance's parts, with the shelf written out as the circuit sums it.
void referenceChain(Amp3PowerAmp& twin, Vantor::ParametricPushPullPentodeCoupledStages& stages, double* buffer, int n,
                    double state[4])
{
    twin.getPowerAmpFilterA().processBlock(buffer, buffer, n);
    for (int i = 0; i < n; ++i)
        buffer[i] *= 0.8;
    stages.processBlock(buffer, buffer, n);
    for (int i = 0; i < n; ++i)
        buffer[i] *= 1.25;
    twin.getPowerAmpFilterB().processBlock(buffer, buffer, n);
    const auto& s = twin.getOutputShelf();
    for (int i = 0; i < n; ++i) {
        const double x = buffer[i];
        const double y = ((s.b0 * x + s.b1 * state[0]) + s.b2 * state[1]) - s.a1 * state[2] - s.a2 * state[3];
        // The older values move first; writing the new ones earlier would lose the samples the
        // next step needs.
        state[3] = state[2];
        state[2] = y;
        state[1] = state[0];
        state[0] = x;
        buffer[i] = y;
    }
}

// Marks a wrapper's working copy of its coefficient set, which only a taken set overwrites.
void markWorkingSet(Amp3PowerAmp::ReactiveWrapper& w)
{
    w.numeratorPolynomial.coefficients.fill(12345.0);
}

// Looks at the first coefficient alone, which is enough because markWorkingSet fills them all and
// a taken set replaces them.
bool tookASet(const Amp3PowerAmp::ReactiveWrapper& w)
{
    return w.numeratorPolynomial.coefficients[0] != 12345.0;
}

// The default is 51200 samples, well past the 6615 or 7200 samples a crossfade lasts at the two
// common rates.
void settle(Amp3PowerAmp& amp, int blocks = 200)
{
    std::vector<double> silence(256, 0.0);
    for (int b = 0; b < blocks; ++b)
        amp.processPowerAmp(silence.data(), silence.data(), 256);
}

class Amp3PowerAmpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        amp = std::make_unique<Amp3PowerAmp>(44100.0f);
        ASSERT_TRUE(amp->setSpeakerLoad(defaultLoad));
        settle(*amp);
    }

    std::unique_ptr<Amp3PowerAmp> amp;
};

TEST(Amp3PowerAmpConstructionTest, NominalSetShelfDesignAndCrossfadesPerRate)
{
    struct Row
    {
        float rateHz;
        int crossfadeSamples;
    };
    // Each length is 0.15 s of samples: 44100 * 0.15 = 6615, and 176400 * 0.15 = 26460.
    const Row rows[] = {{44100.0f, 6615}, {48000.0f, 7200}, {176400.0f, 26460}};
    for (const auto& row : rows) {
        Amp3PowerAmp amp(row.rateHz);
        // Addresses are compared, since the active stages must be the nominal object itself and
        // not an equal one.
        EXPECT_EQ(&amp.getActivePushPull(), &amp.getPushPull(Supply::nominal));
        EXPECT_EQ(amp.getPushPull(Supply::nominal).getSelectedVariant(), 1);
        EXPECT_EQ(amp.getPushPull(Supply::reduced).getSelectedVariant(), 1);
        for (auto* w : {&amp.getPowerAmpFilterA(), &amp.getPowerAmpFilterB()}) {
            EXPECT_EQ(w->crossfadeLength, row.crossfadeSamples);
            EXPECT_EQ(w->sectionStateMode, 2);
            EXPECT_EQ(w->crossfadeMode, 2);
            EXPECT_EQ(w->rootChangeThreshold, 2.0);
            EXPECT_EQ(w->crossfadePosition, 0.0);
            EXPECT_EQ(w->filter->getConstructionValue(), 0.0);
        }
        EXPECT_EQ(amp.getPowerAmpFilterA().filter->getVariant(), Vantor::Amp3PowerAmpReactive::Variant::beforePushPull);
        EXPECT_EQ(amp.getPowerAmpFilterB().filter->getVariant(), Vantor::Amp3PowerAmpReactive::Variant::afterPushPull);
        EXPECT_EQ(amp.getInputFilter().getDriveResistance(), 5000.0);
        const auto& s = amp.getOutputShelf();
        EXPECT_EQ(s.sampleRate, row.rateHz);
        EXPECT_EQ(s.frequency, 630.0f);
        EXPECT_EQ(s.q, 2.0f);
        EXPECT_EQ(s.gain, 1.4125375747680664f);
        EXPECT_EQ(s.mix, 1.0f);
        EXPECT_EQ(s.type, Vantor::MatchedBiquadCoefficients::Type::lowShelfFirstOrder);
        EXPECT_EQ(s.a2, 0.0);
        EXPECT_EQ(s.b2, 0.0);
        EXPECT_EQ(s.x1 + s.x2 + s.y1 + s.y2, 0.0);
    }
}

TEST(Amp3PowerAmpConstructionTest, RateChangesKeepTheCrossfadeDuration)
{
    Amp3PowerAmp amp(44100.0f);
    amp.setSampleRate(48000.0f);
    EXPECT_EQ(amp.getPowerAmpFilterA().crossfadeLength, 7200);
    EXPECT_EQ(amp.getPowerAmpFilterB().crossfadeLength, 7200);
    EXPECT_EQ(amp.getOutputShelf().sampleRate, 48000.0f);
    EXPECT_EQ(amp.getInputFilter().getSampleRate(), 48000.0f);
    amp.setSampleRate(44100.0f);
    // Going back gives exactly 6615 again, so the length does not drift over repeated rate
    // changes.
    EXPECT_EQ(amp.getPowerAmpFilterA().crossfadeLength, 6615);
    EXPECT_EQ(amp.getPowerAmpFilterB().crossfadeLength, 6615);
}

TEST_F(Amp3PowerAmpTest, OutputIsTheChainThroughTheShelfExactly)
{
    Amp3PowerAmp twin(44100.0f);
    ASSERT_TRUE(twin.setSpeakerLoad(defaultLoad));
    settle(twin);
    // Zero is the right start because settling on silence leaves the amp's shelf memory at zero.
    double state[4] = {};
    for (int block = 0; block < 8; ++block) {
        std::vector<double> x = guitarLike(512, 44100.0, 2.0, 512 * block);
        std::vector<double> expected = x;
        amp->processPowerAmp(x.data(), x.data(), 512);
        // The twin's own processPowerAmp is not called here; its parts advance in step with the
        // amp and keep their state from block to block.
        referenceChain(twin, twin.getPushPull(Supply::nominal), expected.data(), 512, state);
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(x[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << block << " " << i;
    }
    const auto& s = amp->getOutputShelf();
    // Equal memory after eight blocks shows that the amp stores the shelf history back for the
    // next block. The check that y1 is nonzero rules out an idle shelf.
    EXPECT_EQ(s.x1, state[0]);
    EXPECT_EQ(s.y2, state[3]);
    EXPECT_NE(s.y1, 0.0);
}

TEST_F(Amp3PowerAmpTest, SeparateInputAndOutputBuffersGiveTheInPlaceResult)
{
    Amp3PowerAmp twin(44100.0f);
    ASSERT_TRUE(twin.setSpeakerLoad(defaultLoad));
    settle(twin);
    const std::vector<double> x = guitarLike(1024, 44100.0, 1.0);
    std::vector<double> separate(x.size()), inPlace = x;
    amp->processPowerAmp(x.data(), separate.data(), 1024);
    twin.processPowerAmp(inPlace.data(), inPlace.data(), 1024);
    EXPECT_EQ(separate, inPlace);
}

TEST_F(Amp3PowerAmpTest, SilenceGivesZeroThroughEitherSet)
{
    for (Supply supply : {Supply::nominal, Supply::reduced, Supply::nominal}) {
        amp->selectSupply(supply);
        std::vector<double> block(300, 0.0);
        for (int b = 0; b < 20; ++b) {
            amp->processPowerAmp(block.data(), block.data(), 300);
            // The comparison is exact, so even a tiny residual offset from the tube stages would
            // fail, also right after a switch of supply.
            for (double v : block)
                ASSERT_EQ(v, 0.0);
        }
    }
}

TEST_F(Amp3PowerAmpTest, ZeroSampleBlockChangesNothingButLetsTheFiltersTakeTheirSets)
{
    Amp3PowerAmp twin(44100.0f);
    ASSERT_TRUE(twin.setSpeakerLoad(defaultLoad));
    settle(twin);
    // Both amps first process the same loud signal, so the empty blocks meet nonzero memory that
    // they could disturb.
    std::vector<double> a = guitarLike(700, 44100.0, 3.0), b = a;
    amp->processPowerAmp(a.data(), a.data(), 700);
    twin.processPowerAmp(b.data(), b.data(), 700);

    // Both get the same new load; only one also runs blocks of no samples first.
    ASSERT_TRUE(amp->setSpeakerLoad(transparentLoad));
    ASSERT_TRUE(twin.setSpeakerLoad(transparentLoad));
    markWorkingSet(amp->getPowerAmpFilterA());
    markWorkingSet(amp->getPowerAmpFilterB());
    // A copy, not a reference, because the later read must be compared with the values from before
    // the empty blocks.
    const auto shelfBefore = amp->getOutputShelf();
    double unused = 7.0;
    amp->processPowerAmp(&unused, &unused, 0);
    // A negative count is treated like zero and must not reach the buffer.
    amp->processPowerAmp(&unused, &unused, -3);
    EXPECT_EQ(unused, 7.0);
    EXPECT_TRUE(tookASet(amp->getPowerAmpFilterA()));
    EXPECT_TRUE(tookASet(amp->getPowerAmpFilterB()));
    const auto& shelf = amp->getOutputShelf();
    EXPECT_EQ(shelf.x1, shelfBefore.x1);
    EXPECT_EQ(shelf.x2, shelfBefore.x2);
    EXPECT_EQ(shelf.y1, shelfBefore.y1);
    EXPECT_EQ(shelf.y2, shelfBefore.y2);

    a = guitarLike(2000, 44100.0, 3.0, 700);
    b = a;
    amp->processPowerAmp(a.data(), a.data(), 2000);
    twin.processPowerAmp(b.data(), b.data(), 2000);
    // These 2000 samples are fewer than the 6615 of a crossfade, so equality also shows that the
    // empty blocks did not advance the fade.
    EXPECT_EQ(a, b);
}

TEST_F(Amp3PowerAmpTest, SupplySwitchesAtBlockBoundariesAndEachSetKeepsItsState)
{
    Amp3PowerAmp twin(44100.0f);
    ASSERT_TRUE(twin.setSpeakerLoad(defaultLoad));
    settle(twin);
    Amp3PowerAmp nominalOnly(44100.0f);
    ASSERT_TRUE(nominalOnly.setSpeakerLoad(defaultLoad));
    settle(nominalOnly);

    // The order repeats and returns to both supplies, so each set resumes after a pause and also
    // runs on without one.
    const Supply order[] = {Supply::nominal, Supply::reduced, Supply::reduced, Supply::nominal, Supply::reduced};
    double state[4] = {};
    bool differs = false;
    for (int block = 0; block < 5; ++block) {
        amp->selectSupply(order[block]);
        EXPECT_EQ(&amp->getActivePushPull(), &amp->getPushPull(order[block]));
        std::vector<double> x = guitarLike(400, 44100.0, 4.0, 400 * block);
        std::vector<double> expected = x, alone = x;
        amp->processPowerAmp(x.data(), x.data(), 400);
        // The filters and shelf memory are common to both supplies; the push-pull stages alone are
        // chosen per block. A set that was reset or advanced while idle would break the equality.
        referenceChain(twin, twin.getPushPull(order[block]), expected.data(), 400, state);
        nominalOnly.processPowerAmp(alone.data(), alone.data(), 400);
        ASSERT_EQ(x, expected) << block;
        // Without this comparison the test would also pass if both supplies sounded the same.
        differs = differs || x != alone;
    }
    EXPECT_TRUE(differs);
}

TEST_F(Amp3PowerAmpTest, EverySpeakerLoadIsRepublishedEvenWhenUnchanged)
{
    auto& a = amp->getPowerAmpFilterA();
    auto& b = amp->getPowerAmpFilterB();
    std::vector<double> block(128, 0.0);
    markWorkingSet(a);
    markWorkingSet(b);
    amp->processPowerAmp(block.data(), block.data(), 128);
    // With nothing pending the mark survives a block, which makes its disappearance below
    // meaningful.
    EXPECT_FALSE(tookASet(a));
    EXPECT_FALSE(tookASet(b));
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        ASSERT_TRUE(amp->setSpeakerLoad(defaultLoad));
        markWorkingSet(a);
        markWorkingSet(b);
        amp->processPowerAmp(block.data(), block.data(), 128);
        EXPECT_TRUE(tookASet(a));
        EXPECT_TRUE(tookASet(b));
        // The set is taken again, but identical roots have not moved, so no fade starts.
        EXPECT_FALSE(a.crossfading);
    }
}

TEST_F(Amp3PowerAmpTest, UnchangedControlsPublishNothingAndChangedOnesReachBothFilters)
{
    auto& a = amp->getPowerAmpFilterA();
    auto& b = amp->getPowerAmpFilterB();
    std::vector<double> block(64, 0.0);
    // The control already stands at 0.5, so this call must not lead to a new set.
    amp->setReactiveControl(1, 0.5f);
    markWorkingSet(a);
    markWorkingSet(b);
    amp->processPowerAmp(block.data(), block.data(), 64);
    EXPECT_FALSE(tookASet(a));
    EXPECT_FALSE(tookASet(b));
    amp->setReactiveControl(0, 0.0f);
    amp->setReactiveControl(1, 0.9f);
    // Index 7 lies beyond the four controls, and the call must leave the valid ones as they were
    // set.
    amp->setReactiveControl(7, 0.3f);
    amp->processPowerAmp(block.data(), block.data(), 64);
    EXPECT_TRUE(tookASet(a));
    EXPECT_TRUE(tookASet(b));
    for (auto* w : {&a, &b}) {
        EXPECT_EQ(w->filter->parameters[0], 0.0f);
        EXPECT_EQ(w->filter->parameters[1], 0.9f);
    }
    // Values off the travel reach the filters limited; NaN reads as 0.
    amp->setReactiveControl(1, std::numeric_limits<float>::quiet_NaN());
    amp->setReactiveControl(2, 7.0f);
    amp->setReactiveControl(3, -2.0f);
    amp->processPowerAmp(block.data(), block.data(), 64);
    for (auto* w : {&a, &b}) {
        EXPECT_EQ(w->filter->parameters[1], 0.0f);
        EXPECT_EQ(w->filter->parameters[2], 1.0f);
        // Control 3 at 0 is the master value whose recomputation the reactive filter refuses, so
        // the coefficients remain the last finite ones.
        EXPECT_EQ(w->filter->parameters[3], 0.0f);
        for (double c : w->filter->analogDenominator)
            EXPECT_TRUE(std::isfinite(c));
    }
    for (double v : block)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Amp3PowerAmpCrossfadeTest, LoadChangeCrossfadesForItsLengthAtEachRate)
{
    struct Row
    {
        float rateHz;
        int samples;
    };
    for (const Row row : {Row{44100.0f, 6615}, Row{48000.0f, 7200}}) {
        SCOPED_TRACE(row.rateHz);
        Amp3PowerAmp amp(row.rateHz);
        ASSERT_TRUE(amp.setSpeakerLoad(defaultLoad));
        settle(amp, 200);
        ASSERT_FALSE(amp.getPowerAmpFilterA().crossfading);
        // The transparent cabinet moves every load-dependent root far above the audio band.
        ASSERT_TRUE(amp.setSpeakerLoad(transparentLoad));
        double x = 0.0;
        int samples = 0;
        // One-sample blocks let the loop count the fade exactly. The body runs before the test
        // because the fade starts when the first block takes the load, and the cap ends the loop
        // if the flag never clears.
        do {
            x = 0.1 * std::sin(0.01 * samples);
            amp.processPowerAmp(&x, &x, 1);
            ASSERT_TRUE(std::isfinite(x));
            ++samples;
        } while (amp.getPowerAmpFilterA().crossfading && samples < 100000);
        EXPECT_EQ(samples, row.samples);
        EXPECT_FALSE(amp.getPowerAmpFilterB().crossfading);
    }
}

TEST_F(Amp3PowerAmpTest, TransparentCabinetLoadRunsAndFlattensTheFilterBehindTheTubes)
{
    ASSERT_TRUE(amp->setSpeakerLoad(transparentLoad));
    // 40 blocks are 10240 samples, enough to outlast the 6615-sample fade to the new load.
    settle(*amp, 40);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(amp->getPowerAmpFilterA().filter->speakerLoad[i], transparentLoad[i]);
        EXPECT_EQ(amp->getPowerAmpFilterB().filter->speakerLoad[i], transparentLoad[i]);
    }
    const auto& f = *amp->getPowerAmpFilterB().filter;
    for (double hz : {100.0, 1000.0, 10000.0}) {
        const std::complex<double> s(0.0, 2.0 * std::numbers::pi * hz);
        std::complex<double> num = 0.0, den = 0.0;
        // Evaluates both ninth-degree polynomials by Horner's rule, starting from the highest
        // coefficient.
        for (int k = 9; k >= 0; --k) {
            num = num * s + f.analogNumerator[static_cast<std::size_t>(k)];
            den = den * s + f.analogDenominator[static_cast<std::size_t>(k)];
        }
        // 0.5222 is 1.504 * 4 / (4 + 7.52), the gain for a purely resistive 4 ohm load.
        EXPECT_NEAR(std::abs(num / den), 0.5222, 5e-4) << hz;
    }
    std::vector<double> x = guitarLike(4096, 44100.0, 2.0);
    amp->processPowerAmp(x.data(), x.data(), 4096);
    double energy = 0.0;
    for (double v : x) {
        ASSERT_TRUE(std::isfinite(v));
        energy += v * v;
    }
    // Finite samples alone would also describe silence, so the summed energy shows that a signal
    // came through.
    EXPECT_GT(energy, 1.0);
}

TEST_F(Amp3PowerAmpTest, RefusedLoadsAndShelfFrequenciesChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double bad[11];
    // The first, a middle and the last entry are tried, so a range check that stops short would be
    // noticed.
    for (std::size_t entry : {0u, 4u, 10u}) {
        for (double value : {nan, -1e-9, std::numeric_limits<double>::infinity()}) {
            // Starts again from a valid load each time, so exactly one entry is bad.
            std::copy(std::begin(transparentLoad), std::end(transparentLoad), bad);
            bad[entry] = value;
            EXPECT_FALSE(amp->setSpeakerLoad(bad)) << entry << " " << value;
        }
    }
    EXPECT_FALSE(amp->setSpeakerLoad(nullptr));
    for (float hz : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(amp->setShelfFrequency(hz)) << hz;
    // Lets blocks pass so that a wrongly accepted load or frequency would have reached the filters
    // before they are read.
    settle(*amp, 4);
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_EQ(amp->getPowerAmpFilterA().filter->speakerLoad[i], defaultLoad[i]);
    EXPECT_EQ(amp->getOutputShelf().frequency, 630.0f);
}

TEST_F(Amp3PowerAmpTest, ShelfFollowsItsDesignAtEachChannelFrequency)
{
    // 50 Hz appears twice with 630 Hz between, so returning to an earlier frequency is tested as
    // well.
    for (float hz : {10.0f, 50.0f, 630.0f, 50.0f}) {
        SCOPED_TRACE(hz);
        const double a1Before = amp->getOutputShelf().a1;
        ASSERT_TRUE(amp->setShelfFrequency(hz));
        // Nothing changes until the audio thread's next block.
        EXPECT_EQ(amp->getOutputShelf().a1, a1Before);
        double x = 0.0;
        amp->processPowerAmp(&x, &x, 1);
        // A design calculated on its own with the same settings; the amp's coefficients must equal
        // it bit for bit.
        Vantor::MatchedBiquadCoefficients design;
        design.sampleRate = 44100.0f;
        design.frequency = hz;
        design.q = 2.0f;
        design.gain = 1.4125375747680664f;
        design.type = Vantor::MatchedBiquadCoefficients::Type::lowShelfFirstOrder;
        design.update();
        const auto& s = amp->getOutputShelf();
        EXPECT_EQ(s.frequency, hz);
        EXPECT_EQ(s.a1, design.a1);
        EXPECT_EQ(s.a2, 0.0);
        EXPECT_EQ(s.b0, design.b0);
        EXPECT_EQ(s.b1, design.b1);
        EXPECT_EQ(s.b2, 0.0);
        // A +3 dB low shelf: the full gain at DC, unity towards Nyquist, the corner in between.
        const auto gainAt = [&](double f) {
            const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * f / 44100.0);
            // The second-order terms are left out because a2 and b2 were just checked to be zero.
            return std::abs((s.b0 + s.b1 * z) / (1.0 + s.a1 * z));
        };
        EXPECT_NEAR(gainAt(0.0), 1.4125375747680664, 1e-12);
        EXPECT_NEAR(gainAt(22050.0), 1.0, 3e-3);
        EXPECT_LT(gainAt(hz), 1.4125375747680664);
        // At the corner the gain lies between about 1.1885, the square root of the full gain, and
        // 1.4125. Twenty times higher it is within 2 percent of unity; for 630 Hz that is 12600
        // Hz, still below Nyquist.
        EXPECT_GT(gainAt(hz), std::sqrt(1.4125375747680664));
        EXPECT_LT(gainAt(20.0 * hz), 1.02);
    }
}

TEST_F(Amp3PowerAmpTest, ResetReturnsToRestAndRepeatsTheOutput)
{
    const std::vector<double> x = guitarLike(3000, 44100.0, 5.0);
    std::vector<double> first = x;
    // Resetting before the first run too gives both runs the same start, rather than comparing a
    // settled amp with a reset one.
    amp->reset();
    amp->processPowerAmp(first.data(), first.data(), 3000);
    amp->selectSupply(Supply::reduced);
    std::vector<double> loud = guitarLike(3000, 44100.0, 40.0);
    // The loud run through the reduced set leaves the filters and the shelf far from rest, which
    // the second reset has to undo.
    amp->processPowerAmp(loud.data(), loud.data(), 3000);
    // Both compared runs need the same supply, so it is selected again explicitly.
    amp->selectSupply(Supply::nominal);
    amp->reset();
    EXPECT_EQ(amp->getOutputShelf().y1, 0.0);
    std::vector<double> second = x;
    amp->processPowerAmp(second.data(), second.data(), 3000);
    EXPECT_EQ(first, second);
}

TEST_F(Amp3PowerAmpTest, BlocksAndEveryChangeAllocateNothing)
{
    std::vector<double> x = guitarLike(512, 44100.0, 2.0);
    // Counts from here on, after the signal buffer has been allocated.
    Vantor::testing::ScopedAllocationCounter counter;
    for (int block = 0; block < 12; ++block) {
        amp->setSpeakerLoad(block % 2 == 0 ? transparentLoad : defaultLoad);
        amp->setShelfFrequency(block % 3 == 0 ? 50.0f : 630.0f);
        // The control cycles through 0 to 0.4, so blocks 0, 5 and 10 also cover the refused master
        // value of 0.
        amp->setReactiveControl(3, 0.1f * static_cast<float>(block % 5));
        // Load and supply alternate with every block, so new loads arrive while earlier fades are
        // still running.
        amp->selectSupply(block % 2 == 0 ? Supply::reduced : Supply::nominal);
        amp->processPowerAmp(x.data(), x.data(), 512);
        amp->processPowerAmp(x.data(), x.data(), 0);
    }
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
