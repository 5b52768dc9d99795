#include "dsp/DiodeClipperStage.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Vantor;

const ShockleyDiodeParameters silicon{2.52e-9, 1.0 / (1.752 * 0.02585), 1e-9};

TEST(DiodeCurrentModelTest, DerivativesMatchFiniteDifferencesAndCombinedEqualsSingles)
{
    ShockleySymmetricAntiparallelDiodesCurrentModel symmetric(silicon);
    ShockleyAsymmetricAntiparallelDiodesCurrentModel asymmetric(silicon);
    const DiodeCurrentModel* models[] = {&symmetric, &asymmetric};
    for (const DiodeCurrentModel* m : models)
        for (double va = -0.5; va <= 0.5; va += 0.25)
            for (double vb = -1.0; vb <= 1.0; vb += 0.05) {
                const double h = 1e-7;
                const double fdB = (m->getCurrent(va, vb + h) - m->getCurrent(va, vb - h)) / (2 * h);
                const double fdA = (m->getCurrent(va + h, vb) - m->getCurrent(va - h, vb)) / (2 * h);
                EXPECT_NEAR(m->getDerivativeVb(va, vb), fdB, 1e-5 * std::fabs(fdB) + 1e-12);
                EXPECT_NEAR(m->getDerivativeVa(va, vb), fdA, 1e-5 * std::fabs(fdA) + 1e-12);
                EXPECT_EQ(m->getDerivativeVa(va, vb), -m->getDerivativeVb(va, vb));
                double i, da, db;
                m->getCurrentAndDerivatives(va, vb, i, da, db);
                EXPECT_NEAR(i, m->getCurrent(va, vb), 1e-12 * std::fabs(i) + 1e-24);
                EXPECT_NEAR(db, m->getDerivativeVb(va, vb), 1e-12 * std::fabs(db));
                EXPECT_EQ(da, -db);
            }
}

TEST(DiodeCurrentModelTest, SymmetricPairIsOddAndAsymmetricPairIsNot)
{
    ShockleyAntiparallelDiodesCurrentModel pair(silicon);
    double iPos, iNeg, da, db;
    pair.getSymmetricCurrentAndDerivatives(0.0, 0.6, iPos, da, db);
    pair.getSymmetricCurrentAndDerivatives(0.0, -0.6, iNeg, da, db);
    EXPECT_NEAR(iPos, -iNeg, 1e-15 * std::fabs(iPos));
    pair.getAsymmetricCurrentAndDerivatives(0.0, 0.6, iPos, da, db);
    pair.getAsymmetricCurrentAndDerivatives(0.0, -0.6, iNeg, da, db);
    EXPECT_GT(std::fabs(iPos + iNeg), 0.5 * std::fabs(iPos));
    EXPECT_EQ(pair.getParameters().saturationCurrent, silicon.saturationCurrent);
}

class DiodeClipperStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stage.init(&diodes, 500000.0, 4700.0, 47e-9, 51e-12, 48000.0);
        twin.init(&diodes, 500000.0, 4700.0, 47e-9, 51e-12, 48000.0);
    }

    ShockleyAntiparallelDiodesCurrentModel diodes{silicon};
    DiodeClipperStage stage;
    DiodeClipperStage twin;
};

TEST_F(DiodeClipperStageTest, ZeroInputFromRestGivesExactlyZero)
{
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(stage.processSample(0.0), 0.0);
}

TEST_F(DiodeClipperStageTest, ConstantInputSettlesToTheInput)
{
    for (double level : {0.3, -0.2, 1.5}) {
        stage.reset();
        double y = 0.0;
        for (int i = 0; i < 48000; ++i)
            y = stage.processSample(level);
        EXPECT_NEAR(y, level, 1e-6) << level;
    }
}

TEST_F(DiodeClipperStageTest, LargeSignalsAreClippedByTheDiodes)
{
    double peak = 0.0;
    for (int i = 0; i < 4800; ++i)
        peak = std::max(peak, std::fabs(stage.processSample(0.5 * std::sin(2 * M_PI * 1000.0 * i / 48000.0))));
    // Without diodes the gain 1 + R1/R2 would be about 107; the diode drop limits the excursion above the input.
    EXPECT_GT(peak, 0.8);
    EXPECT_LT(peak, 0.5 + 1.2);
    EXPECT_EQ(stage.getFailedSolveCount(), 0u);
}

TEST_F(DiodeClipperStageTest, NotANumberClearsTheStateAndTheNextSampleStartsFromRest)
{
    for (int i = 0; i < 50; ++i)
        stage.processSample(0.4);
    EXPECT_EQ(stage.processSample(std::numeric_limits<double>::quiet_NaN()), 0.0);
    for (int i = 0; i < 20; ++i) {
        const double x = 0.1 * i;
        ASSERT_EQ(stage.processSample(x), twin.processSample(x));
    }
}

TEST_F(DiodeClipperStageTest, InputJumpThatOverflowsTheFullStepSolveIsStillSolved)
{
    // From rest a 1.5 V step sends the full Newton step far into the exponential; the limited retry finds the same
    // balance that a gentle approach reaches.
    const double jumped = stage.processSample(1.5);
    EXPECT_EQ(stage.getFailedSolveCount(), 0u);
    double v = 0.0;
    ASSERT_FALSE(twin.solveOutput((1.5 / 4700.0) / (2.0 * 48000.0 * 47e-9 + 1.0 / 4700.0), 1.5, v) && std::isfinite(v));
    EXPECT_GT(jumped, 1.5);
    EXPECT_LT(jumped, 1.5 + 1.0);
}

// A plain 1 kOhm conductance in place of the diodes, which can be switched to return not-a-number so that both solves
// fail.
class DeadDiodes final : public AntiparallelDiodesCurrentModel
{
public:
    const ShockleyDiodeParameters& getParameters() const noexcept override { return p; }
    void getSymmetricCurrentAndDerivatives(double a, double b, double& i, double& da,
                                           double& db) const noexcept override
    {
        i = active ? std::numeric_limits<double>::quiet_NaN() : 1e-3 * (b - a);
        db = 1e-3;
        da = -db;
    }
    void getAsymmetricCurrentAndDerivatives(double a, double b, double& i, double& da,
                                            double& db) const noexcept override
    {
        getSymmetricCurrentAndDerivatives(a, b, i, da, db);
    }
    bool active = false;
    ShockleyDiodeParameters p = silicon;
};

// The Shockley pair behind an interface the stage does not recognise, so the stage evaluates it through the calls.
class ForwardedDiodes final : public AntiparallelDiodesCurrentModel
{
public:
    const ShockleyDiodeParameters& getParameters() const noexcept override { return pair.getParameters(); }
    void getSymmetricCurrentAndDerivatives(double a, double b, double& i, double& da,
                                           double& db) const noexcept override
    {
        pair.getSymmetricCurrentAndDerivatives(a, b, i, da, db);
    }
    void getAsymmetricCurrentAndDerivatives(double a, double b, double& i, double& da,
                                            double& db) const noexcept override
    {
        pair.getAsymmetricCurrentAndDerivatives(a, b, i, da, db);
    }
    ShockleyAntiparallelDiodesCurrentModel pair{silicon};
};

// The stage evaluates a Shockley pair inline; that must be the model's own arithmetic to the bit, also where the
// limited second pass runs (the 3 V steps).
TEST_F(DiodeClipperStageTest, InlineShockleyPairMatchesTheModelCallsExactly)
{
    ForwardedDiodes forwarded;
    twin.init(&forwarded, 500000.0, 4700.0, 47e-9, 51e-12, 192000.0);
    stage.init(&diodes, 500000.0, 4700.0, 47e-9, 51e-12, 192000.0);
    for (int i = 0; i < 4000; ++i) {
        const double x = (i / 1000) % 2 == 0 ? 0.8 * std::sin(0.003 * i) : (i % 200 < 100 ? 3.0 : -3.0);
        ASSERT_EQ(stage.processSample(x), twin.processSample(x)) << "sample " << i;
    }
    EXPECT_EQ(stage.getStatistics().getStepCount(), twin.getStatistics().getStepCount());
}

TEST_F(DiodeClipperStageTest, FailedSolveHoldsThePreviousOutputAndIsCounted)
{
    DeadDiodes dead;
    stage.init(&dead, 500000.0, 4700.0, 47e-9, 51e-12, 48000.0);
    double last = 0.0;
    for (int i = 1; i < 10; ++i)
        last = stage.processSample(0.01 * i);
    ASSERT_NE(last, 0.0);
    dead.active = true;
    EXPECT_EQ(stage.processSample(0.2), last);
    EXPECT_EQ(stage.getFailedSolveCount(), 1u);
    dead.active = false;
    EXPECT_TRUE(std::isfinite(stage.processSample(0.1)));
    EXPECT_EQ(stage.getFailedSolveCount(), 1u);
}

TEST_F(DiodeClipperStageTest, NewResistanceAndRateKeepTheState)
{
    for (int i = 0; i < 100; ++i) {
        stage.processSample(0.2);
        twin.processSample(0.2);
    }
    stage.setResistance(100000.0);
    twin.setResistance(100000.0);
    twin.reset();
    EXPECT_NE(stage.processSample(0.2), twin.processSample(0.2));
    stage.setSampleRate(96000.0);
    EXPECT_NEAR(stage.processSample(0.2), 0.2, 0.05);
}

TEST_F(DiodeClipperStageTest, ProcessingAllocatesNothing)
{
    Vantor::testing::ScopedAllocationCounter counter;
    for (int i = 0; i < 1000; ++i)
        stage.processSample(std::sin(0.01 * i));
    EXPECT_EQ(counter.count(), 0u);
}

// The tabulated solve against the Newton solve, on the overdrive pedal's components at its oversampled rates, over
// the whole drive travel (51 kOhm to 1.051 MOhm) and input levels from a tenth of a millivolt to well past clipping.
// The outputs must agree to -100 dB of the signal, sample by sample as well as in energy.
struct TableCase
{
    double resistance;
    double rate;
};

class DiodeClipperSolutionTableTest : public ::testing::TestWithParam<TableCase>
{};

TEST_P(DiodeClipperSolutionTableTest, TableSolveMatchesTheNewtonSolve)
{
    const TableCase c = GetParam();
    const ShockleyAntiparallelDiodesCurrentModel pedalDiodes({2.1168127999999996e-8, 17.515068693721172, 1.92e-7});
    DiodeClipperStage newton, tabulated;
    newton.init(&pedalDiodes, c.resistance, 4700.0, 4.7e-8, 5.1e-11, c.rate);
    tabulated.init(&pedalDiodes, c.resistance, 4700.0, 4.7e-8, 5.1e-11, c.rate);
    auto table = std::make_unique<DiodeClipperSolutionTable>();
    tabulated.buildSolutionTable(*table, c.resistance, c.rate);
    tabulated.setSolutionTable(table.get());
    ASSERT_TRUE(tabulated.isSolvingByTable());

    double worstRatio = 0.0;
    for (double amplitude : {1e-4, 1e-3, 1e-2, 0.1, 0.5, 2.0, 8.0}) {
        newton.reset();
        tabulated.reset();
        double signal = 0.0, error = 0.0, peak = 0.0, largestError = 0.0;
        for (int n = 0; n < 20000; ++n) {
            const double t = n / c.rate;
            // Two partials and a decaying attack, so that the input crosses zero at many slopes.
            const double x = amplitude *
                             (0.7 * std::sin(2 * M_PI * 330.0 * t) + 0.3 * std::sin(2 * M_PI * 2750.0 * t)) *
                             (1.0 - 0.5 * std::exp(-t * 40.0));
            const double expected = newton.processSample(x);
            const double actual = tabulated.processSample(x);
            signal += expected * expected;
            error += (actual - expected) * (actual - expected);
            peak = std::max(peak, std::fabs(expected));
            largestError = std::max(largestError, std::fabs(actual - expected));
        }
        EXPECT_LT(error, 1e-10 * signal) << "amplitude " << amplitude;
        EXPECT_LT(largestError, 1e-5 * peak) << "amplitude " << amplitude;
        worstRatio = std::max(worstRatio, error / signal);
    }
    EXPECT_EQ(newton.getFailedSolveCount(), 0u);
    EXPECT_EQ(tabulated.getStatistics().getStepCount(), 0u) << "every sample came from the table";
    RecordProperty("worst error to signal (dB)", std::to_string(10.0 * std::log10(worstRatio + 1e-300)));
}

INSTANTIATE_TEST_SUITE_P(DriveTravel, DiodeClipperSolutionTableTest,
                         ::testing::Values(TableCase{51000.0, 192000.0}, TableCase{100000.0, 192000.0},
                                           TableCase{204846.0, 192000.0}, TableCase{500000.0, 192000.0},
                                           TableCase{1051000.0, 192000.0}, TableCase{51000.0, 176400.0},
                                           TableCase{1051000.0, 176400.0}));

// The block loop against processSample (both through the table) over the drive's travel and input levels from a
// tenth of a millivolt to well past clipping, in blocks of 128 with a non-finite sample and an input jump beyond the
// table in the middle: the block loop forms the balance in a different order, so the outputs agree to -100 dB of
// the signal (in energy and sample by sample) rather than to the bit, with the same statistics.
TEST(DiodeClipperStageBlockTest, BlockMatchesSampleBySampleIncludingFallbacks)
{
    const ShockleyAntiparallelDiodesCurrentModel pedalDiodes({2.1168127999999996e-8, 17.515068693721172, 1.92e-7});
    for (const double r1 : {51000.0, 204846.0, 1051000.0}) {
        for (const double amplitude : {1e-4, 1e-2, 0.5, 8.0}) {
            DiodeClipperStage single, block;
            single.init(&pedalDiodes, r1, 4700.0, 4.7e-8, 5.1e-11, 192000.0);
            block.init(&pedalDiodes, r1, 4700.0, 4.7e-8, 5.1e-11, 192000.0);
            auto table = std::make_unique<DiodeClipperSolutionTable>();
            block.buildSolutionTable(*table, r1, 192000.0);
            single.setSolutionTable(table.get());
            block.setSolutionTable(table.get());
            ASSERT_TRUE(block.isSolvingByTable());
            std::vector<double> input(40 * 128);
            for (std::size_t n = 0; n < input.size(); ++n) {
                const double t = static_cast<double>(n) / 192000.0;
                input[n] = amplitude * (0.7 * std::sin(2 * M_PI * 330.0 * t) + 0.3 * std::sin(2 * M_PI * 2750.0 * t));
            }
            input[1000] = std::numeric_limits<double>::quiet_NaN();
            input[3000] = 20000.0; // a balance of several amperes: past the table, solved by Newton's method
            std::vector<double> expected(input.size());
            for (std::size_t n = 0; n < input.size(); ++n)
                expected[n] = single.processSample(input[n]);
            std::vector<double> output(input.size());
            for (std::size_t start = 0; start < input.size(); start += 128)
                block.processBlock(input.data() + start, output.data() + start, 128,
                                   [](double x) noexcept { return x; });
            double signal = 0.0, error = 0.0, peak = 0.0, largestError = 0.0;
            for (std::size_t n = 0; n < input.size(); ++n) {
                if (n == 3000)
                    continue; // the jump's own output would dominate the signal's energy
                signal += expected[n] * expected[n];
                error += (output[n] - expected[n]) * (output[n] - expected[n]);
                peak = std::max(peak, std::fabs(expected[n]));
                largestError = std::max(largestError, std::fabs(output[n] - expected[n]));
            }
            EXPECT_EQ(output[1000], 0.0);
            EXPECT_LT(error, 1e-10 * signal) << "R1 " << r1 << ", amplitude " << amplitude;
            EXPECT_LT(largestError, 1e-5 * peak) << "R1 " << r1 << ", amplitude " << amplitude;
            EXPECT_EQ(block.getStatistics().getSolveCount(), single.getStatistics().getSolveCount());
            EXPECT_EQ(block.getStatistics().getStepCount(), single.getStatistics().getStepCount());
            EXPECT_GT(block.getStatistics().getStepCount(), 0u) << "the jump was solved by Newton's method";
            EXPECT_EQ(block.getStatistics().getLongSolveCount(), single.getStatistics().getLongSolveCount());
        }
    }
}

// Every piece of the table, and both signs, against a root solved to double precision; the largest relative error of
// the drop is far inside what the -100 dB agreement needs.
TEST(DiodeClipperSolutionTableLookupTest, EveryPieceGivesTheRootOfTheBalance)
{
    const ShockleyDiodeParameters p{2.1168127999999996e-8, 17.515068693721172, 1.92e-7};
    auto table = std::make_unique<DiodeClipperSolutionTable>();
    for (const double r1 : {51000.0, 1051000.0}) {
        table->build(p, r1, 5.1e-11, 192000.0);
        const double a = 1.0 / r1 + 2.0 * 192000.0 * 5.1e-11 + 2.0 * p.parallelConductance;
        const auto balance = [&](double d) {
            return p.saturationCurrent * (std::exp(p.exponentFactor * d) - std::exp(-p.exponentFactor * d)) + a * d;
        };
        double worst = 0.0;
        for (double y = std::ldexp(1.0, -44); y < 1.0; y *= 1.0137) {
            for (const double sign : {1.0, -1.0}) {
                double d = 0.0;
                ASSERT_TRUE(table->lookup(sign * y, d));
                // Bisection on the increasing balance gives the root independently of the table's own Newton.
                double lo = 0.0, hi = 2.0;
                for (int i = 0; i < 200; ++i) {
                    const double mid = 0.5 * (lo + hi);
                    (balance(mid) < y ? lo : hi) = mid;
                }
                worst = std::max(worst, std::fabs(sign * d - lo) / lo);
            }
        }
        EXPECT_LT(worst, 1e-8) << r1;
        double d = 0.0;
        EXPECT_TRUE(table->lookup(0.0, d));
        EXPECT_EQ(d, 0.0);
        EXPECT_FALSE(table->lookup(1.5, d)) << "beyond the table the caller solves";
        EXPECT_FALSE(table->lookup(std::numeric_limits<double>::quiet_NaN(), d));
    }
}

} // namespace
