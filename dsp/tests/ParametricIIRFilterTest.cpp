/*
 * Tests how control changes travel to the digital coefficients of analog-prototype filters, using
 * two small subclasses with made-up networks. A subclass fills the analog polynomials in
 * updateCoefficients and then has them converted to digital ones. setParameter stores a control
 * and, when asked to refresh, runs a hook and that update; publishPendingCoefficients follows
 * before the results are read. The power amp variant adds a variant number and a speaker load that
 * the network can use.
 */
#include "dsp/ParametricIIRFilter.h"
#include "dsp/PowerAmpFilter.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace Vantor {
namespace {

// A two-control network: control 0 moves the pole, control 1 scales the gain.
class TwoControlFilter : public ParametricIIRFilter<double, 2, 2, TDFII, 0>
{
public:
    // The update is called from this constructor because a virtual call made inside the base
    // constructor would not reach the override. It also means that updates is already 1 when a
    // test begins.
    explicit TwoControlFilter(float rate) : ParametricIIRFilter(rate) { updateCoefficients(); }

    void parameterWillChange(int index, float value, bool refresh) override
    {
        // Reading the stored control beside the incoming value records whether the hook ran before
        // or after the store.
        hookCalls.push_back({index, value, parameters[index]});
    }

    void updateCoefficients() override
    {
        ++updates;
        // At half travel the middle term is 1e-4 * 1.5 = 1.5e-4; control 0 at 0.9 makes it 1.9e-4.
        // Control 1 touches the numerator alone.
        analogDenominator = {1.0, 1e-4 * (1.0 + parameters[0]), 1e-9};
        analogNumerator = {parameters[1], 0.0, 0.0};
        updateDigitalCoefficients();
    }

    struct HookCall
    {
        int index;
        float value;
        float storedWhenCalled;
    };
    std::vector<HookCall> hookCalls;
    int updates = 0;
};

TEST(ParametricIIRFilterTest, ControlsStartAtHalfTravel)
{
    TwoControlFilter filter(48000.0f);
    EXPECT_EQ(filter.parameters[0], 0.5f);
    EXPECT_EQ(filter.parameters[1], 0.5f);
    EXPECT_EQ(filter.digitalDenominator[0], 1.0);
}

TEST(ParametricIIRFilterTest, DeferredControlTakesEffectAtTheNextRefreshingCall)
{
    TwoControlFilter filter(48000.0f);
    const auto a = filter.digitalDenominator;
    const auto b = filter.digitalNumerator;

    filter.setParameter(0, 0.9f, false);
    filter.publishPendingCoefficients();
    // The deferred value is stored at once, yet no hook or update runs, so publishing leaves the
    // coefficients as they were.
    EXPECT_EQ(filter.parameters[0], 0.9f);
    EXPECT_EQ(filter.digitalDenominator, a);
    EXPECT_EQ(filter.digitalNumerator, b);
    EXPECT_EQ(filter.updates, 1);
    EXPECT_TRUE(filter.hookCalls.empty());

    filter.setParameter(1, 0.2f, true);
    filter.publishPendingCoefficients();
    EXPECT_EQ(filter.updates, 2);
    ASSERT_EQ(filter.hookCalls.size(), 1u);
    EXPECT_EQ(filter.hookCalls[0].index, 1);
    EXPECT_EQ(filter.hookCalls[0].value, 0.2f);
    EXPECT_EQ(filter.hookCalls[0].storedWhenCalled, 0.5f) << "the hook runs before the value is stored";

    // The expected filter gets both controls written directly and one update, which shows that the
    // single refreshing call on control 1 also picked up the deferred 0.9 of control 0.
    TwoControlFilter expected(48000.0f);
    expected.parameters = {0.9f, 0.2f};
    expected.updateCoefficients();
    EXPECT_EQ(filter.digitalDenominator, expected.digitalDenominator);
    EXPECT_EQ(filter.digitalNumerator, expected.digitalNumerator);
}

TEST(ParametricIIRFilterTest, CoefficientUpdateKeepsTheStateAndDoesNotAllocate)
{
    TwoControlFilter filter(44100.0f);
    // The hook appends to this vector inside the counted scope, so without reserved room its own
    // growth would be counted as an allocation.
    filter.hookCalls.reserve(4);
    for (int i = 0; i < 10; ++i)
        filter.processSample(i == 0 ? 1.0 : 0.3);
    // The impulse and the constant input leave a non-zero state, so a coefficient change that
    // cleared it would be noticed.
    const auto state = filter.structure.state;
    {
        testing::ScopedAllocationCounter allocations;
        filter.setParameter(0, 0.1f, true);
        filter.publishPendingCoefficients();
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(filter.structure.state, state);
}

class LoadFilter : public PowerAmpFilter<double, 3, 2, TDFII, 0>
{
public:
    LoadFilter(int variant, float rate) : PowerAmpFilter(variant, rate) { updateCoefficients(); }

    void updateCoefficients() override
    {
        // With the default load of 32 this gives 32 for variant 0 and 42 for variant 2, while the
        // numerator uses the load alone.
        const double resistance = speakerLoad[0] + (variantSelector == 2 ? 10.0 : 0.0);
        analogDenominator = {resistance, 1e-3 * parameters[0], 1e-8, 1e-13};
        analogNumerator = {speakerLoad[0], 0.0, 0.0, 0.0};
        updateDigitalCoefficients();
    }
};

TEST(PowerAmpFilterTest, CarriesVariantAndDefaultSpeakerLoadIntoItsCoefficients)
{
    LoadFilter plain(0, 48000.0f);
    LoadFilter other(2, 48000.0f);
    const std::array<double, 11> defaults{32,     0.9425,  63.685,    8.84,    3.75, 14382,
                                          0.0105, 0.00044, 0.0004875, 0.00275, 0.003};
    EXPECT_EQ(plain.speakerLoad, defaults);
    EXPECT_EQ(plain.variantSelector, 0);
    EXPECT_EQ(other.variantSelector, 2);
    EXPECT_EQ(plain.parameters[0], 0.5f);
    // Both analog numerators start with 32, so this difference comes from the denominator through
    // the conversion to digital coefficients.
    EXPECT_NE(plain.digitalNumerator[0], other.digitalNumerator[0]);

    plain.speakerLoad[0] = 42.0;
    plain.updateCoefficients();
    LoadFilter reference(2, 48000.0f);
    EXPECT_EQ(plain.analogDenominator, reference.analogDenominator)
        << "a load of 42 at variant 0 gives the denominator of the default load at variant 2";
    // The numerators stay apart, 42 against 32, because the variant's extra 10 enters only the
    // denominator.
    EXPECT_NE(plain.analogNumerator, reference.analogNumerator);
}

} // namespace
} // namespace Vantor
