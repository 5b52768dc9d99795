/*
 * Tests a push-pull pentode stage with an unbypassed cathode resistor: its solved operating
 * points, small-signal figures, output blocker and transfer tables. A reference tube and a fixed
 * set of component values define the circuit. The solver takes an input voltage and an operating
 * point that serves as both starting guess and result, so a sweep passes the same point from solve
 * to solve. The tables are compared with direct solves of the same stage.
 */
#include "dsp/BaseUnbypassedCathodePentodeStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace Vantor;

// The first tube of the second constant set of the push-pull stages: nominal constants raised by 2.5 %.
struct ReferenceTube
{
    static constexpr double scale = 1.025;
    KorenPentodePlateCurrentModel plate{
        {8.7 * scale, 1.35 * scale, 1460.0 * scale, 4500.0 * scale, 48.0 * scale, 12.0 * scale, 0.0}};
    KorenPentodeScreenCurrentModel screen{{8.7 * scale, 1.35 * scale, 4500.0 * scale}};
    ZoelzerPentodeGridCurrentModel grid{{0.0003263 * scale, 11.99 * scale, 1.156 * scale, 0.0}};
    // The tube points at the three models beside it, so this object must outlive every stage built
    // from the tube, and a copied ReferenceTube would still point at the models of its source.
    PentodeTube tube{&grid, &screen, &plate, 4700.0 * scale, 2.3e-12 * scale, 2.4e-12 * scale, 9e-13 * scale};
};

PentodeStageParameters referenceParameters()
{
    PentodeStageParameters p;
    p.plateSupplyVoltage = 480.0;
    p.screenSupplyVoltage = 474.0;
    p.gridResistor = 10000.0;
    p.screenResistor = 100.0;
    p.plateResistor = 2500.0;
    p.cathodeResistor = 1.0;
    // A load of 1e50 ohm draws practically no current, so the loaded solve sees an open output.
    p.plateLoadResistor = 1e50;
    p.cathodeLoadResistor = 1e50;
    p.extraGridPlateCapacitance = 0.0;
    return p;
}

class PentodeStageTest : public ::testing::Test
{
protected:
    // Declared before the stage because members are built in declaration order and destroyed in
    // reverse, which keeps the models alive for the stage's whole life.
    ReferenceTube reference;
    PushPullPentodeStage stage{reference.tube, referenceParameters(), 48000.0, false};
};

TEST_F(PentodeStageTest, LoadedSolveMatchesReferenceOperatingPoints)
{
    PentodeOperatingPoint point = stage.getBiasPoint();
    // The point enters as the bias solution and is overwritten. The plate ends 150.5 V below its
    // 480 V supply, about 60 mA through 2500 ohm; at -70 only 9.4 V is dropped.
    stage.solveLoadedOperatingPoint(-45.0, point);
    EXPECT_NEAR(point.vp, 329.450341, 1e-6);
    EXPECT_NEAR(point.screenCurrent, 0.00387835, 1e-8);

    stage.solveLoadedOperatingPoint(-70.0, point);
    EXPECT_NEAR(point.vp, 470.577746, 1e-6);
}

TEST_F(PentodeStageTest, SolvedPointSatisfiesNodeEquations)
{
    // Full Newton steps converge from a nearby start, so the input moves in table-sized steps as the table walk does.
    PentodeOperatingPoint point = stage.getBiasPoint();
    double x = -45.0;
    for (double target : {-60.0, -20.0, 0.0, 5.0}) {
        const double step = target < x ? -0.1 : 0.1;
        while (std::fabs(target - x) > 1e-9) {
            // The last step lands on the target itself instead of adding 0.1 once more, so
            // accumulated rounding cannot overshoot it or keep the loop running.
            x = std::fabs(target - x) < 0.1 ? target : x + step;
            stage.solveOperatingPoint(x, point);
        }
        const auto& t = reference.tube;
        // The currents are computed afresh from the solved voltages, so the stored currents are
        // checked against the tube laws and not against the solver's own bookkeeping.
        const double ig1 = t.gridCurrentModel->getCurrent(point.vg1, point.vk, point.vg2, point.vp);
        const double ig2 = t.screenCurrentModel->getCurrent(point.vg1, point.vk, point.vg2, point.vp);
        const double ip = t.plateCurrentModel->getCurrent(point.vg1, point.vk, point.vg2, point.vp);
        SCOPED_TRACE(target);
        EXPECT_NEAR(point.gridCurrent, ig1, 1e-9);
        EXPECT_NEAR(point.screenCurrent, ig2, 1e-9);
        EXPECT_NEAR(point.plateCurrent, ip, 1e-9);
        EXPECT_NEAR(point.vk, ig1 + ig2 + ip, 1e-9); // Rk = 1 ohm
    }
}

TEST_F(PentodeStageTest, BlockerStartsPrimedWithBiasPlateVoltage)
{
    EXPECT_EQ(stage.getBiasPoint().x, -45.0);
    // With the bias voltage as previous input and 0 as previous output, a high-pass that works on
    // input differences starts at rest and gives no jump from 0 to some 330 V.
    EXPECT_EQ(stage.getOutputBlocker().previousInput, stage.getBiasPoint().vp);
    EXPECT_EQ(stage.getOutputBlocker().previousOutput, 0.0);
}

TEST_F(PentodeStageTest, SmallSignalFiguresFollowComponentValues)
{
    const double mu = 8.7 * 1.025;
    const double rp = 4700.0 * 1.025;
    // With mu = 8.9175 and rp = 4817.5 this is 22293.75 / 7327.4 = 3.0425; the cathode resistor
    // counts mu + 1 times because it is unbypassed.
    const double gain = mu * 2500.0 / ((mu + 1.0) * 1.0 + 2500.0 + rp);
    EXPECT_NEAR(stage.getGain(), gain, 1e-12);
    // The grid-to-plate capacitance is multiplied by gain + 1, the Miller effect, which gives
    // about 12.3 pF in total.
    EXPECT_NEAR(stage.getInputCapacitance(), (gain + 1.0) * 2.4e-12 * 1.025 + 2.3e-12 * 1.025, 1e-24);
    const double cathodeSide = rp + (mu + 1.0) * 1.0;
    // The plate resistor lies in parallel with the path through the tube: 2500 and 4827.4 ohm give
    // about 1647 ohm.
    EXPECT_NEAR(stage.getOutputImpedance(), 2500.0 * cathodeSide / (2500.0 + cathodeSide), 1e-9);
}

TEST_F(PentodeStageTest, DownwardTableLimitIsMinus270)
{
    PentodeOperatingPoint point = stage.getBiasPoint();
    const double low = stage.findTableLimit(-45.0, point, -0.1);
    // The comparison is exact, so the limit, 225 V below the start, must carry no rounding left by
    // steps of 0.1.
    EXPECT_EQ(low, -270.0);
}

TEST(PentodeStageTablesTest, BuiltTablesMatchSolvesAndStartGridTableAtMinus1Point9)
{
    ReferenceTube reference;
    PushPullPentodeStage stage{reference.tube, referenceParameters(), 48000.0, true};
    const TransferTable* b = stage.getTransferTableB();
    const TransferTable* a = stage.getTransferTableA();
    const TransferTable* c = stage.getTransferTableC();
    // Fatal checks, because the tables are dereferenced next and a stage without them has nothing
    // to compare.
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(c, nullptr);

    const auto& bx = b->getInterpolator().getX();
    EXPECT_EQ(bx.front(), -270.0);
    EXPECT_EQ(c->getInterpolator().getY().front(), 0.0);
    EXPECT_NEAR(c->getInterpolator().getX().front(), -1.9, 1e-9);
    // The first entry is exactly zero and the second already above 1e-18, so the grid table begins
    // right where the current starts to count.
    EXPECT_GT(c->getInterpolator().getY()[1], 1e-18);

    // The table reproduces the loaded solve at its own points and between them.
    PentodeOperatingPoint point = stage.getBiasPoint();
    // Steps of 0.05 are half the table spacing, so solves fall on table points and midway between
    // them. Carrying the point along keeps each solve close to its starting guess.
    for (double x = -70.0; x <= -10.0; x += 0.05) {
        stage.solveLoadedOperatingPoint(x, point);
        SCOPED_TRACE(x);
        EXPECT_NEAR(b->getValue(x), point.vp, 1e-3);
        EXPECT_NEAR(a->getValue(x), point.screenCurrent, 1e-6); // spline ripple at the screen cut-off kink
    }
    // Deep cut-off: the plate sits at the supply and the low line is flat.
    EXPECT_NEAR(b->getValue(-400.0), 480.0, 1e-6);
}

} // namespace
