/*
 * Runs the triode stage sample by sample or in blocks and checks it against circuit equations or a
 * second, identical stage. The fixture brings both stages to the same starting voltages, so a test
 * can disturb one and use the other as the reference for what the output should have been. Those
 * comparisons are exact, which works only while both have seen equivalent histories. Both stages
 * also share one tube, so a change to its plate model reaches both.
 */
#include "dsp/TriodeStage.h"
#include "dsp/tests/ForwardingTubeModels.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace Vantor;

// The real plate law, which can be switched to return not-a-number to provoke a failed solve.
class PoisonablePlateModel final : public TriodePlateCurrentModel
{
public:
    std::span<const double> getParameters() const noexcept override { return inner.getParameters(); }
    double getCurrent(double g, double k, double p) const noexcept override { return inner.getCurrent(g, k, p); }
    double getDerivativeVp(double g, double k, double p) const noexcept override
    {
        return inner.getDerivativeVp(g, k, p);
    }
    double getDerivativeVg(double g, double k, double p) const noexcept override
    {
        return inner.getDerivativeVg(g, k, p);
    }
    double getDerivativeVk(double g, double k, double p) const noexcept override
    {
        return inner.getDerivativeVk(g, k, p);
    }
    void getCurrentAndDerivatives(double g, double k, double p, double& i, double& dg, double& dk,
                                  double& dp) const noexcept override
    {
        inner.getCurrentAndDerivatives(g, k, p, i, dg, dk, dp);
        // Only the current turns into not-a-number; the derivatives keep their real values, and
        // getCurrent above is unaffected by the switch.
        if (poisoned)
            i = std::numeric_limits<double>::quiet_NaN();
    }

    bool poisoned = false;

private:
    VantorTriodePlateCurrentModelV2 inner{{79.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645}};
};

class TriodeStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second argument makes the voltages take effect at once, so both stages leave here in
        // the same state.
        for (TriodeStage* s : {&stage, &twin}) {
            s->init(tube, components(), 96000.0);
            s->setInitialVoltages({0.0, 200.0, 1.5, 0.0}, true);
        }
    }

    static TriodeStage::Components components()
    {
        TriodeStage::Components c;
        c.supplyVoltage = 400.0;
        c.gridResistor = 33000.0;
        c.plateResistor = 100000.0;
        c.cathodeResistor = 1500.0;
        c.loadResistor = 1e6;
        c.couplingCapacitor = 22e-9;
        c.cathodeBypassCapacitor = 22e-6;
        return c;
    }

    // The tone is 440 Hz at 96 kHz whatever rate the stage runs at, so one period is about 218
    // samples and the first sample is 0.
    std::vector<double> sine(int n, double amplitude)
    {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            x[static_cast<std::size_t>(i)] = amplitude * std::sin(2.0 * M_PI * 440.0 * i / 96000.0);
        return x;
    }

    // The tube holds pointers to these two models. Members are destroyed in reverse order, so
    // declaring the models first lets them outlive both stages.
    QuadraticToLinearTriodeGridCurrentModel grid{{0.0002152147111422227, 0.0, 0.0, 5.0}};
    PoisonablePlateModel plate;
    TriodeStage::Tube tube{&grid, &plate, 62500.0, 2.3e-12, 2.4e-12, 9e-13};
    TriodeStage stage;
    TriodeStage twin;
};

TEST_F(TriodeStageTest, SettlesToTheDcOperatingPointOfTheCircuit)
{
    // Two seconds is far longer than the slow parts of the circuit: cathode resistor and bypass
    // capacitor give 1500 * 22e-6 = 33 ms, and the coupling capacitor into the load about 24 ms.
    std::vector<double> silence(96000 * 2, 0.0);
    stage.processBlock(silence.data(), silence.data(), static_cast<int>(silence.size()));
    const TriodeStage::Voltages v = stage.getVoltages();
    const double ip = plate.getCurrent(v.grid, v.cathode, v.plate);
    const double ig = grid.getCurrent(v.grid, v.cathode, v.plate);
    // At rest no current passes the capacitors, so the plate resistor carries just the plate
    // current, the cathode resistor carries plate plus grid current, and the grid sits below the 0
    // V input by the drop across its resistor.
    EXPECT_NEAR((400.0 - v.plate) / 100000.0, ip, 1e-8);
    EXPECT_NEAR(v.cathode / 1500.0, ip + ig, 1e-8);
    EXPECT_NEAR(v.grid, -33000.0 * ig, 1e-6);
    EXPECT_NEAR(v.output, 0.0, 1e-3);
    EXPECT_GT(v.plate, 100.0);
    EXPECT_LT(v.plate, 400.0);
    EXPECT_EQ(stage.getFailedSolveCount(), 0u);
}

TEST_F(TriodeStageTest, AmplifiesAndInvertsSmallSignals)
{
    std::vector<double> settle(96000, 0.0);
    stage.processBlock(settle.data(), settle.data(), static_cast<int>(settle.size()));
    std::vector<double> x = sine(960, 0.01);
    std::vector<double> y(x.size());
    stage.processBlock(x.data(), y.data(), static_cast<int>(x.size()));
    double correlation = 0.0, inputPower = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Sum of x*y over sum of x*x is the least-squares gain, so inversion shows as a negative
        // number. The second of silence beforehand keeps the start-up transient out of it.
        correlation += x[i] * y[i];
        inputPower += x[i] * x[i];
    }
    const double gain = correlation / inputPower;
    EXPECT_LT(gain, -10.0);
    EXPECT_GT(gain, -100.0);
}

TEST_F(TriodeStageTest, LoadCompensationScalesTheOutputExactly)
{
    twin.setLoadCompensation(true);
    // 100k parallel to 62.5k is about 38461.5 ohms, which makes the gain about 1.03846. The
    // comparison is exact, so rewriting this formula in another order could break it by rounding.
    const double rpar = 100000.0 * 62500.0 / (100000.0 + 62500.0);
    EXPECT_EQ(twin.getOutputGain(), (rpar + 1e6) / 1e6);
    for (double x : sine(200, 2.0)) {
        const double plain = stage.processSample(x);
        ASSERT_EQ(twin.processSample(x), plain * twin.getOutputGain());
    }
}

TEST_F(TriodeStageTest, InitialVoltagesWithoutResetWaitForTheNextReset)
{
    const double first = twin.processSample(0.0);
    twin.reset();
    // With false the new voltages are only stored: the next sample still starts from 200 V on the
    // plate, and 250 V applies after the reset.
    stage.setInitialVoltages({0.0, 250.0, 1.0, 0.0}, false);
    EXPECT_EQ(stage.processSample(0.0), first);
    stage.reset();
    EXPECT_NE(stage.processSample(0.0), first);
}

TEST_F(TriodeStageTest, NonFiniteInputResetsAndDoesNotStick)
{
    const std::vector<double> x = sine(64, 1.0);
    // Moves the stage away from its starting state, so that matching the untouched twin below
    // proves a reset took place.
    stage.processBlock(x.data(), std::vector<double>(x.size()).data(), 64);
    EXPECT_EQ(stage.processSample(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(stage.processSample(std::numeric_limits<double>::infinity()), 0.0);
    for (double v : x)
        ASSERT_EQ(stage.processSample(v), twin.processSample(v));
    EXPECT_EQ(stage.getFailedSolveCount(), 0u);
}

TEST_F(TriodeStageTest, FailedSolveHoldsThePreviousSolutionAndIsCounted)
{
    const std::vector<double> x = sine(400, 0.5);
    double last = 0.0;
    for (std::size_t i = 0; i < 200; ++i) {
        last = stage.processSample(x[i]);
        // The twin follows up to the failure but must not run while the shared plate model is
        // poisoned, or its solves would fail too.
        twin.processSample(x[i]);
    }
    plate.poisoned = true;
    EXPECT_EQ(stage.processSample(0.3), last);
    EXPECT_EQ(stage.processSample(0.2), last);
    EXPECT_EQ(stage.getFailedSolveCount(), 2u);
    plate.poisoned = false;
    // The held samples left the state untouched, so the stage continues exactly like one that never saw them.
    for (std::size_t i = 200; i < x.size(); ++i)
        ASSERT_EQ(stage.processSample(x[i]), twin.processSample(x[i])) << i;
    EXPECT_EQ(stage.getFailedSolveCount(), 2u);
}

TEST_F(TriodeStageTest, KnownLawsInlineGiveTheInterfacesNumbersExactly)
{
    // The fixture's plate law hides behind its own class; the stage under test gets the plain laws, which it
    // evaluates inline, the reference gets both behind interfaces.
    const VantorTriodePlateCurrentModelV2 plainPlate{{79.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645}};
    const Vantor::testing::ForwardingGrid opaqueGrid{grid};
    const TriodeStage::Tube inlineTube{&grid, &plainPlate, 62500.0, 2.3e-12, 2.4e-12, 9e-13};
    const TriodeStage::Tube interfaceTube{&opaqueGrid, &plate, 62500.0, 2.3e-12, 2.4e-12, 9e-13};
    // Guards the test itself: if both tubes took the same evaluation path, the comparison below
    // would prove nothing.
    ASSERT_TRUE(grid.isQuadraticToLinearLaw() && plainPlate.isVantorV2Law());
    ASSERT_FALSE(opaqueGrid.isQuadraticToLinearLaw() || plate.isVantorV2Law());
    stage.init(inlineTube, components(), 96000.0);
    twin.init(interfaceTube, components(), 96000.0);
    // Driven far into grid conduction and cut-off, so every branch of both laws is taken.
    std::vector<double> x = sine(4000, 20.0);
    std::vector<double> y(x.size());
    // The first half goes through the block call and the second through single samples, so both
    // entry points are compared with the twin.
    stage.processBlock(x.data(), y.data(), 2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(y[static_cast<std::size_t>(i)], twin.processSample(x[static_cast<std::size_t>(i)])) << i;
    for (std::size_t i = 2000; i < x.size(); ++i)
        ASSERT_EQ(stage.processSample(x[i]), twin.processSample(x[i])) << i;
    EXPECT_EQ(stage.getFailedSolveCount(), 0u);
    EXPECT_EQ(twin.getFailedSolveCount(), 0u);
}

TEST_F(TriodeStageTest, AChangedRateActsLikeAStageBuiltAtThatRate)
{
    stage.init(tube, components(), 48000.0);
    stage.setSampleRate(96000.0);
    stage.setInitialVoltages({0.0, 200.0, 1.5, 0.0}, true);
    const std::vector<double> x = sine(2000, 4.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(stage.processSample(x[i]), twin.processSample(x[i])) << i;
    // And back: a stage built at 96 kHz and moved to 48 kHz no longer matches its twin.
    stage.setSampleRate(48000.0);
    stage.reset();
    twin.reset();
    bool differs = false;
    for (double v : x)
        differs = differs || stage.processSample(v) != twin.processSample(v);
    EXPECT_TRUE(differs);
}

TEST_F(TriodeStageTest, ProcessingAllocatesNothing)
{
    std::vector<double> x = sine(512, 3.0);
    // Created after the input vector, whose own allocation would otherwise be counted.
    Vantor::testing::ScopedAllocationCounter counter;
    stage.processBlock(x.data(), x.data(), static_cast<int>(x.size()));
    EXPECT_EQ(counter.count(), 0u);
}

} // namespace
