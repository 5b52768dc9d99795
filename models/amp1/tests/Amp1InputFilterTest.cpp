/*
 * Checks the input filter's coefficients against separately written formulas, then its gains, its
 * digital response and its control path. The input mode acts as a switch at 0.5 that picks the
 * load resistance, 22 kOhm below and 10 MOhm from there up. Tests that change it call
 * setParameter() and then publishPendingCoefficients() before they read coefficients.
 */
#include "models/amp1/Amp1InputFilter.h"

#include "testing/AllocationCounter.h"
#include "testing/AnalogFilterResponse.h"
#include "testing/CircuitFilterChecks.h"

#include <gtest/gtest.h>

namespace {

using Vantor::Amp1InputFilter;
using Vantor::testing::analogMagnitudeDb;

double magnitudeDb(const Amp1InputFilter& f, double hz)
{
    return analogMagnitudeDb(f.analogDenominator.data(), f.analogNumerator.data(), Amp1InputFilter::order, hz);
}

// The coefficient formulas written out once more, term by term, for arbitrary source resistances.
void expectCoefficientsFor(double r, float inputMode)
{
    Amp1InputFilter::Coefficients den{}, num{};
    Amp1InputFilter::computeCoefficients(inputMode, r, den, num);
    // Series resistance a and load b: r = 5000 with a mode below 0.5 gives a = 27000 and b =
    // 22000, so a + b = 49000.
    const double a = r + 22000.0;
    const double b = inputMode >= 0.5f ? 1.0e7 : 22000.0;
    const double expectedDen[5] = {395763.567159161 * (a + b), 0.0395917914950353 * a * b + 39998.7261334962 * (a + b),
                                   4.37964963136428e-05 * a * b + 38.5831054369744 * (a + b),
                                   8.58374535988406e-09 * a * b + 0.000454515338962417 * (a + b),
                                   1.77260982195343e-14 * a * b};
    const double expectedNum[5] = {0.0, 39576.3606735518 * b, 38.2590674145739 * b, 4.05002382300748e-06 * b, 0.0};
    for (int k = 0; k <= 4; ++k) {
        EXPECT_NEAR(den[k], expectedDen[k], 1e-9 * expectedDen[k]) << "r=" << r << " k=" << k;
        // N0 and N4 are expected to be 0, which makes their tolerance 0 too: they must be exactly
        // zero.
        EXPECT_NEAR(num[k], expectedNum[k], 1e-9 * std::abs(expectedNum[k])) << "r=" << r << " k=" << k;
    }
}

TEST(Amp1InputFilterTest, CoefficientsFollowSourceResistanceAndInputMode)
{
    for (double r : {0.0, 5000.0, 250000.0})
        for (float mode : {0.0f, 0.4999f, 0.5f, 1.0f})
            expectCoefficientsFor(r, mode);
}

TEST(Amp1InputFilterTest, InputModeThresholdIsExactlyOneHalf)
{
    Amp1InputFilter f(44100.0f);
    EXPECT_EQ(f.parameters[0], 0.5f);
    // N1 is proportional to the load alone, so it shows which one was picked: about 3.96e11 for 10
    // MOhm, 8.71e8 for 22 kOhm.
    const double highImpedanceLoad = f.analogNumerator[1];
    EXPECT_DOUBLE_EQ(highImpedanceLoad, 39576.3606735518 * 1.0e7);

    // The largest float below 0.5, so a threshold even one step lower would fail here.
    f.setParameter(0, std::nextafter(0.5f, 0.0f), true);
    f.publishPendingCoefficients();
    EXPECT_DOUBLE_EQ(f.analogNumerator[1], 39576.3606735518 * 22000.0);
}

struct ResponseRow
{
    float inputMode;
    double hz;
    double expectedDb;
    double tolerance;
};

TEST(Amp1InputFilterTest, MatchesReferenceGainsOfBothInputModes)
{
    const ResponseRow rows[] = {
        {0.0f, 1000.0, -7.05, 0.01},  {0.5f, 1000.0, -0.25, 0.01},  {1.0f, 1000.0, -0.25, 0.01},
        {0.0f, 10000.0, -9.53, 0.01}, {0.5f, 10000.0, -3.47, 0.01},
    };
    for (const auto& row : rows) {
        Amp1InputFilter f(44100.0f);
        f.setParameter(0, row.inputMode, true);
        f.publishPendingCoefficients();
        EXPECT_NEAR(magnitudeDb(f, row.hz), row.expectedDb, row.tolerance)
            << "mode " << row.inputMode << " at " << row.hz << " Hz";
    }
}

TEST(Amp1InputFilterTest, UpdateFlagControlsRecomputation)
{
    Amp1InputFilter f(44100.0f);
    const auto before = f.analogDenominator;
    f.setParameter(0, 0.0f, false);
    f.publishPendingCoefficients();
    EXPECT_EQ(f.analogDenominator, before);
    // Same value as before, so the flag alone makes the difference. 0.0 lies on the other side of
    // the threshold from the default 0.5, so recomputing has to change the denominator.
    f.setParameter(0, 0.0f, true);
    f.publishPendingCoefficients();
    EXPECT_NE(f.analogDenominator, before);
}

TEST(Amp1InputFilterTest, BilinearResponseFollowsAnalogBelowFiveKilohertz)
{
    for (float mode : {0.0f, 1.0f}) {
        Amp1InputFilter f(44100.0f);
        f.setParameter(0, mode, true);
        f.publishPendingCoefficients();
        EXPECT_LT(Vantor::testing::filterDigitalDeviationDb(f, 5000.0), 0.1);
    }
}

TEST(Amp1InputFilterTest, ControlChangesDoNotAllocate)
{
    Amp1InputFilter f(44100.0f);
    // Declared after the filter, whose own construction is not under test; 0.1 and 0.9 then take
    // the filter through both loads.
    Vantor::testing::ScopedAllocationCounter counter;
    f.setParameter(0, 0.1f, true);
    f.publishPendingCoefficients();
    f.setParameter(0, 0.9f, true);
    f.publishPendingCoefficients();
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
