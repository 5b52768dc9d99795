/*
 * Runs one set of typed tests over three power-amp filters, so that the same promises are checked
 * on each. A traits struct per amplifier says how to build its filter, which settings to try,
 * which controls to sweep and which second speaker load to hand over. The fixture puts such a
 * filter into a wrapper for block processing, while other tests work on the bare filter. On the
 * bare filter a change goes through an order of calls: set a parameter or load, publish what is
 * pending, then recompute, and the tests keep to it.
 */
#include "dsp/FilterFactorizerWrapper.h"
#include "models/amp1/Amp1PowerAmpReactive.h"
#include "models/amp2/Amp2PowerAmpReactive.h"
#include "models/amp3/Amp3PowerAmpReactive.h"
#include "testing/AllocationCounter.h"
#include "testing/CircuitFilterChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

/** Steady control values 0, 0.1, ..., 1. */
float tenths(int k)
{
    // Gives exactly 0 at k = 0 and exactly 1 at k = 10, so the steady values include both ends of
    // the ramps.
    return k / 10.0f;
}

/** Steady control values 0.01 to 1 in eleven steps. */
float fromOneHundredth(int k)
{
    // k = 0 gives 0.01 and k = 10 gives 0.01 + 0.99 = 1 up to float rounding, so the control never
    // reaches 0.
    return 0.01f + 0.099f * k;
}

/** A control sweep: the setting it starts from, the control index and its eleven steady values (the first is the
    sweep's lowest value). */
template <typename Setting>
struct Sweep
{
    Setting start;
    // Handed to the sweep helper as the control to move, so it must lie below the controls count
    // of the traits struct.
    int index;
    float (*steadyValue)(int k);
};

/** Amp 1: stage, presence, resonance, master scale; controls applied one by one with an update each. */
struct Amp1Traits
{
    using Filter = Vantor::Amp1PowerAmpReactive;
    // order and controls have to match the base class of Filter, because makeWrapper converts the
    // built filter to a pointer to Base.
    static constexpr int order = 9;
    static constexpr int controls = 3;
    using Base = Vantor::ParametricIIRFilter<double, order, controls, Vantor::TDFII, 0>;
    using Load = Filter::SpeakerLoad;
    struct Setting
    {
        int stage;
        std::array<float, controls> values;
    };

    // The zeros stand in entries 0, 5 and 6, which UnreadLoadEntriesChangeNothing expects to have
    // no influence. The remaining entries must be positive and finite, or the tests that need this
    // load accepted would fail.
    static constexpr Load alternateLoad{0, 6.0, 20.0, 30.0, 2.0, 0, 0, 1e-3, 2e-3, 1e-2, 5e-4};

    static std::unique_ptr<Filter> makeFilter(const Setting& s)
    {
        // No load is handed over here, unlike in the other two builders.
        // UnreadLoadEntriesChangeNothing compares this filter with one given defaultSpeakerLoad,
        // so it relies on the constructor starting from that load.
        auto f = std::make_unique<Filter>(s.stage, 32567.049808429118, 44100.0f);
        for (int i = 0; i < controls; ++i) {
            // The true flag asks for the update together with the set, which is why no recompute
            // call follows.
            f->setParameter(i, s.values[static_cast<std::size_t>(i)], true);
            f->publishPendingCoefficients();
        }
        return f;
    }

    static std::vector<Setting> cascadeSettings()
    {
        return {{0, {0.5f, 0.5f, 0.5f}},  {0, {1.0f, 0.5f, 0.5f}}, {0, {0.5f, 0.0f, 0.5f}},
                {0, {0.2f, 0.9f, 0.01f}}, {2, {0.5f, 0.5f, 0.5f}}, {2, {0.5f, 0.5f, 0.01f}}};
    }
    static std::vector<Setting> followSettings() { return cascadeSettings(); }
    static std::vector<Setting> refusedLoadSettings() { return {{0, {0.3f, 0.6f, 0.4f}}, {2, {0.3f, 0.6f, 0.4f}}}; }
    static std::vector<Sweep<Setting>> sweeps()
    {
        // The master scale multiplies load entries, so its sweep stays above 0.
        return {{{0, {0.5f, 0.5f, 0.5f}}, 0, tenths},
                {{0, {0.5f, 0.5f, 0.5f}}, 1, tenths},
                {{2, {0.5f, 0.5f, 0.5f}}, 2, fromOneHundredth}};
    }
};

/** Amp 2: position, master, damping; the load first, then the controls without update, then one update. */
struct Amp2Traits
{
    using Filter = Vantor::Amp2PowerAmpReactive;
    using Position = Filter::Position;
    static constexpr int order = 8;
    static constexpr int controls = 2;
    using Base = Vantor::ParametricIIRFilter<double, order, controls, Vantor::TDFII, 0>;
    using Load = Filter::SpeakerLoad;
    struct Setting
    {
        Position position;
        std::array<float, controls> values;
    };

    static constexpr Load alternateLoad{32, 4.1, 117.5, 117.5, 1e-12, 14382, 0.0105, 2e-4, 1.35e-4, 0.0135, 1.0};

    static std::unique_ptr<Filter> makeFilter(const Setting& s)
    {
        auto f = std::make_unique<Filter>(38461.53846153846, s.position, 44100.0f);
        // A refusal is recorded as a non-fatal failure and the filter is still returned, so the
        // calling test goes on and may report follow-up failures.
        EXPECT_TRUE(f->setSpeakerLoad(Filter::defaultSpeakerLoad));
        f->publishPendingCoefficients();
        for (int i = 0; i < controls; ++i) {
            // With false the update is left out, so the single recompute after the loop covers
            // both controls.
            f->setParameter(i, s.values[static_cast<std::size_t>(i)], false);
            f->publishPendingCoefficients();
        }
        EXPECT_TRUE(f->recomputeCoefficients());
        return f;
    }

    static std::vector<Setting> cascadeSettings()
    {
        return {{Position::preStage, {0.5f, 0.0f}},
                {Position::preStage, {0.1f, 1.0f}},
                {Position::postStage, {0.5f, 0.0f}},
                {Position::postStage, {0.9f, 0.5f}}};
    }
    static std::vector<Setting> followSettings()
    {
        return {{Position::preStage, {0.5f, 0.0f}}, {Position::postStage, {0.5f, 0.0f}}};
    }
    static std::vector<Setting> refusedLoadSettings() { return cascadeSettings(); }
    static std::vector<Sweep<Setting>> sweeps()
    {
        // Each row holds the start setting, the control index and the value function. The second
        // row moves control 1 through 0, 0.1, ..., 1 while control 0 stays at 0.5.
        return {{{Position::preStage, {0.5f, 0.0f}}, 0, tenths},
                {{Position::preStage, {0.5f, 0.0f}}, 1, tenths},
                {{Position::postStage, {0.5f, 0.0f}}, 0, tenths}};
    }
};

/** Amp 3: variant, channel-1 switch, presence, mode-2 switch, master; the load first, then each control with an
    update. */
struct Amp3Traits
{
    using Filter = Vantor::Amp3PowerAmpReactive;
    using Variant = Filter::Variant;
    static constexpr int order = 9;
    static constexpr int controls = 4;
    using Base = Vantor::ParametricIIRFilter<double, order, controls, Vantor::TDFII, 0>;
    using Load = Filter::SpeakerLoad;
    struct Setting
    {
        Variant variant;
        std::array<float, controls> values;
    };

    static constexpr Load alternateLoad{0, 4.0, 0.001, 0.001, 0.001, 14382.0, 0.0105, 1e-12, 1e-12, 1e-12, 1e-12};

    static std::unique_ptr<Filter> makeFilter(const Setting& s)
    {
        auto f = std::make_unique<Filter>(0.0, s.variant, 44100.0f);
        EXPECT_TRUE(f->setSpeakerLoad(Filter::defaultSpeakerLoad));
        f->publishPendingCoefficients();
        for (int i = 0; i < controls; ++i) {
            f->setParameter(i, s.values[static_cast<std::size_t>(i)], false);
            f->publishPendingCoefficients();
            // Recomputing inside the loop means that each setting in between must be usable too,
            // not just the final one.
            EXPECT_TRUE(f->recomputeCoefficients());
        }
        return f;
    }

    static std::vector<Setting> cascadeSettings()
    {
        return {{Variant::beforePushPull, {0.5f, 0.5f, 0.5f, 0.5f}},
                {Variant::beforePushPull, {0.0f, 0.2f, 1.0f, 0.1f}},
                {Variant::afterPushPull, {0.5f, 0.5f, 0.5f, 0.5f}},
                {Variant::afterPushPull, {0.0f, 0.9f, 0.0f, 0.7f}}};
    }
    static std::vector<Setting> followSettings()
    {
        return {{Variant::beforePushPull, {0.5f, 0.5f, 0.5f, 0.5f}},
                {Variant::afterPushPull, {0.5f, 0.5f, 0.5f, 0.5f}}};
    }
    static std::vector<Setting> refusedLoadSettings() { return cascadeSettings(); }
    static std::vector<Sweep<Setting>> sweeps()
    {
        // Both switches, controls 0 and 2, rest at 0 here, so a sweep moves one continuous control
        // and nothing else.
        return {{{Variant::beforePushPull, {0.0f, 0.5f, 0.0f, 0.5f}}, 1, tenths},
                {{Variant::beforePushPull, {0.0f, 0.5f, 0.0f, 0.5f}}, 3, tenths},
                {{Variant::afterPushPull, {0.0f, 0.5f, 0.0f, 0.5f}}, 3, tenths}};
    }
};

// The fixture keeps no data of its own; each test builds the wrappers or filters it needs. In a
// typed test the fixture is a dependent base class, so its helpers have to be reached through
// this->.
template <typename Traits>
class PowerAmpReactiveContractTest : public ::testing::Test
{
protected:
    using Filter = typename Traits::Filter;
    using Setting = typename Traits::Setting;
    using Load = typename Traits::Load;
    using Wrapper = Vantor::FilterFactorizerWrapper<double, typename Traits::Base, Traits::order>;

    static std::unique_ptr<Wrapper> makeWrapper(const Setting& s)
    {
        // Converted to a pointer to Base because the wrapper is written for that type; filterOf
        // gets the amplifier's own type back.
        std::unique_ptr<typename Traits::Base> filter = Traits::makeFilter(s);
        auto wrapper = std::make_unique<Wrapper>(filter, 1, 0, 0, 1, 1000.0);
        Vantor::testing::usePowerAmpCrossfade(*wrapper);
        return wrapper;
    }

    // The cast is unchecked. It holds because makeWrapper puts a Traits::Filter inside; a wrapper
    // around another subclass of Base would make it undefined behaviour.
    static Filter& filterOf(Wrapper& w) { return static_cast<Filter&>(*w.filter); }
};

using Amplifiers = ::testing::Types<Amp1Traits, Amp2Traits, Amp3Traits>;
// Every TYPED_TEST below runs once for each listed struct, so a further amplifier needs a traits
// struct with the same member names and an entry in the list.
TYPED_TEST_SUITE(PowerAmpReactiveContractTest, Amplifiers);

// Builds a new wrapper for each setting, so no filter state carries over, and demands a relative
// error below 1e-9.
TYPED_TEST(PowerAmpReactiveContractTest, FactorizedCascadeEqualsTheAnalogFunction)
{
    int row = 0;
    for (const auto& s : TypeParam::cascadeSettings())
        EXPECT_LT(Vantor::testing::cascadeRelativeError(*this->makeWrapper(s)), 1e-9) << "setting " << row++;
}

// Allows less than 0.1 dB, about 1.2 percent in amplitude. Amp 2 and Amp 3 use fewer settings here
// than in the cascade test, while Amp 1 uses the same ones.
TYPED_TEST(PowerAmpReactiveContractTest, CascadeFollowsAnalogBelowFiveKilohertzAt44100)
{
    int row = 0;
    for (const auto& s : TypeParam::followSettings())
        EXPECT_LT(Vantor::testing::cascadeDeviationDb(*this->makeWrapper(s), 5000.0), 0.1) << "setting " << row++;
}

// Compares a moving control with a resting one. The resting runs show how large a step the signal
// makes by itself, and the ramps may exceed that by a quarter at most.
TYPED_TEST(PowerAmpReactiveContractTest, ControlSweepsCrossfadeWithoutAClick)
{
    for (const auto& sweep : TypeParam::sweeps()) {
        // A factory rather than a wrapper, so the helper can build its own from the start setting
        // for each measurement.
        const auto make = [&] { return this->makeWrapper(sweep.start); };
        double steady = 0.0;
        for (int k = 0; k <= 10; ++k) {
            const float value = sweep.steadyValue(k);
            // Start and end value are equal, so the control stands still. The maximum over eleven
            // values is needed because the output, and with it the natural step, depends on the
            // setting.
            steady = std::max(steady,
                              Vantor::testing::largestStepDuringSweep(make, sweep.index, value, value, 40, 128, true));
        }
        const float low = sweep.steadyValue(0);
        // Both directions are measured, since a change that is smooth on the way up need not be so
        // on the way down.
        const double up = Vantor::testing::largestStepDuringSweep(make, sweep.index, low, 1.0f, 300, 128, true);
        const double down = Vantor::testing::largestStepDuringSweep(make, sweep.index, 1.0f, low, 300, 128, true);
        // With a steady step of 0.2, for example, the ramps may reach 0.25.
        EXPECT_LE(std::max(up, down), 1.25 * steady) << "control " << sweep.index;
    }
}

// Feeds two equal wrappers the same signal and offers bad loads to one of them. Any trace of a
// refused load would make their outputs differ.
TYPED_TEST(PowerAmpReactiveContractTest, RefusedSpeakerLoadLeavesTheRunningCascadeUnchanged)
{
    using Load = typename TestFixture::Load;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One bad entry per row, each of another kind: zero, negative, NaN, infinite and barely
    // negative.
    const struct
    {
        std::size_t entry;
        double value;
    } refused[] = {{3, 0.0}, {7, -4.0}, {9, nan}, {1, std::numeric_limits<double>::infinity()}, {10, -1e-9}};
    int row = 0;
    for (const auto& s : TypeParam::refusedLoadSettings()) {
        auto tried = this->makeWrapper(s);
        auto untouched = this->makeWrapper(s);
        std::vector<double> a(256), b(256);
        long n = 0;
        for (int block = 0; block < 40; ++block) {
            // True for blocks 3, 11, 19, 27 and 35, where block / 8 gives 0 to 4 and so picks each
            // row once. More rows would need more than 40 blocks.
            if (block % 8 == 3) {
                // Starts from the default load, so the one changed entry is the sole reason for
                // the refusal.
                Load bad = TypeParam::Filter::defaultSpeakerLoad;
                bad[refused[block / 8].entry] = refused[block / 8].value;
                EXPECT_FALSE(Vantor::testing::handOverSpeakerLoad(this->filterOf(*tried), *tried, bad));
            }
            // n runs on across blocks, so the sine has no jump at a block border that could hide
            // or imitate a fault.
            for (int i = 0; i < 256; ++i, ++n)
                a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] = std::sin(0.05 * n) + 0.3;
            tried->processBlock(a.data(), a.data(), 256);
            untouched->processBlock(b.data(), b.data(), 256);
            // Compares for exact equality, without a tolerance, and stops at the first block that
            // differs, because later blocks would then differ as well.
            ASSERT_EQ(a, b) << "setting " << row << " block " << block;
        }
        EXPECT_EQ(tried->filter->analogDenominator, untouched->filter->analogDenominator);
        // A refused load must not have started a crossfade either, even one between equal filters
        // that the output would not show.
        EXPECT_FALSE(tried->crossfading);
        ++row;
    }
}

TYPED_TEST(PowerAmpReactiveContractTest, WrappedUpdatesAndProcessingDoNotAllocate)
{
    using Load = typename TestFixture::Load;
    // The wrapper and the block are created before the counter, so their own allocations are not
    // counted.
    auto wrapper = this->makeWrapper(TypeParam::cascadeSettings().front());
    std::vector<double> block(128, 0.1);
    Vantor::testing::ScopedAllocationCounter counter;
    for (int step = 0; step < 20; ++step) {
        // The controls take turns with values from 0 to 0.95. For Amp 1 the master scale, control
        // 2, first comes up at step 2 with 0.1, so it stays above 0.
        wrapper->setParameter(step % TypeParam::controls, 0.05f * static_cast<float>(step));
        if (step % 5 == 0) {
            // Steps 0 and 10 hand over the alternate load, steps 5 and 15 the default one, so each
            // handover really changes the load.
            const Load& load = step % 10 == 0 ? TypeParam::alternateLoad : TypeParam::Filter::defaultSpeakerLoad;
            EXPECT_TRUE(Vantor::testing::handOverSpeakerLoad(this->filterOf(*wrapper), *wrapper, load));
        }
        wrapper->processBlock(block.data(), block.data(), 128);
    }
    // The refusing path is counted too, since it has to stay free of allocations just like the
    // accepting one.
    Load bad = TypeParam::Filter::defaultSpeakerLoad;
    bad[4] = -1.0;
    EXPECT_FALSE(this->filterOf(*wrapper).setSpeakerLoad(bad));
    EXPECT_EQ(counter.count(), 0u);
}

TYPED_TEST(PowerAmpReactiveContractTest, RefusesUnusableSpeakerLoadsAndKeepsCoefficients)
{
    using Load = typename TestFixture::Load;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int row = 0;
    for (const auto& s : TypeParam::followSettings()) {
        // Every entry except 0, 5 and 6, the three that UnreadLoadEntriesChangeNothing covers.
        for (std::size_t entry : {1u, 2u, 3u, 4u, 7u, 8u, 9u, 10u})
            for (double bad : {nan, inf, -inf, 0.0, -1.0, -2.0}) {
                // Eight entries times six values make 48 filters per setting. A new one is needed
                // each time because the last steps leave a bad load in speakerLoad.
                auto f = TypeParam::makeFilter(s);
                // The alternate load goes in first, so that falling back to the default load after
                // a refusal would show as a change.
                ASSERT_TRUE(f->setSpeakerLoad(TypeParam::alternateLoad));
                f->publishPendingCoefficients();
                ASSERT_TRUE(f->recomputeCoefficients());
                const auto den = f->analogDenominator;
                const auto digital = f->digitalDenominator;
                Load load = TypeParam::Filter::defaultSpeakerLoad;
                load[entry] = bad;
                EXPECT_FALSE(f->setSpeakerLoad(load)) << "setting " << row << " entry " << entry << " = " << bad;
                // Publishing after the refusal shows that nothing of the bad load was left
                // pending.
                f->publishPendingCoefficients();
                EXPECT_EQ(f->speakerLoad, TypeParam::alternateLoad);
                EXPECT_EQ(f->analogDenominator, den);
                EXPECT_EQ(f->digitalDenominator, digital);
                // A load written past the check is refused at the update as well.
                f->speakerLoad = load;
                // The direct write bypasses setSpeakerLoad, so this checks the test made by the
                // update itself: it must keep the old denominator, and recomputeCoefficients must
                // return false.
                f->updateCoefficients();
                EXPECT_EQ(f->analogDenominator, den) << "setting " << row << " entry " << entry;
                EXPECT_FALSE(f->recomputeCoefficients());
            }
        ++row;
    }
}

TYPED_TEST(PowerAmpReactiveContractTest, UnreadLoadEntriesChangeNothing)
{
    using Load = typename TestFixture::Load;
    const struct
    {
        std::size_t entry;
        double value;
    } unread[] = {{0, -5.0}, {0, 1.0e6}, {5, std::numeric_limits<double>::infinity()}, {5, -3.0}, {6, 0.0},
                  {6, std::numeric_limits<double>::quiet_NaN()}};
    int row = 0;
    for (const auto& s : TypeParam::followSettings()) {
        auto f = TypeParam::makeFilter(s);
        const auto den = f->analogDenominator;
        const auto num = f->analogNumerator;
        Load changed = TypeParam::Filter::defaultSpeakerLoad;
        for (const auto& u : unread)
            changed[u.entry] = u.value;
        EXPECT_TRUE(f->setSpeakerLoad(changed)) << "setting " << row;
        f->publishPendingCoefficients();
        // Recomputes with the changed load, so that equal coefficients do not merely mean that no
        // update took place.
        EXPECT_TRUE(f->recomputeCoefficients());
        // Exact comparison: an entry that took part in the calculation even slightly would show
        // here.
        EXPECT_EQ(f->analogDenominator, den) << "setting " << row;
        EXPECT_EQ(f->analogNumerator, num) << "setting " << row;
        ++row;
    }
}

TYPED_TEST(PowerAmpReactiveContractTest, UnwrappedUpdatesDoNotAllocate)
{
    using Load = typename TestFixture::Load;
    // Built before the counter starts, because building allocates.
    auto f = TypeParam::makeFilter(TypeParam::cascadeSettings().front());
    Vantor::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < TypeParam::controls; ++i) {
        f->setParameter(i, 0.7f, false);
        f->publishPendingCoefficients();
        EXPECT_TRUE(f->recomputeCoefficients()) << "control " << i;
    }
    EXPECT_TRUE(f->setSpeakerLoad(TypeParam::alternateLoad));
    f->publishPendingCoefficients();
    Load bad = TypeParam::alternateLoad;
    // Entry 3 is one of those that must be positive, so this takes the refusing path while the
    // counter still runs.
    bad[3] = -1.0;
    EXPECT_FALSE(f->setSpeakerLoad(bad));
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
