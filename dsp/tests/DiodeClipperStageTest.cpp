#include "dsp/DiodeClipperStage.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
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

} // namespace
