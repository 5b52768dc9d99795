/*
 * Runs plate and grid current models of a triode through one set of checks, using a view that
 * wraps each model's operations in functions. Analytic derivatives are compared with finite
 * differences, and the combined evaluation with the single calls. Separate tests then pin down the
 * edge cases of particular models. The last ones solve the grid voltage behind a series resistor
 * and put the result back into the circuit equation.
 */
#include "dsp/TriodeGridCurrentModel.h"
#include "dsp/TriodePlateCurrentModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Vantor;

// Both interfaces share the shape of their evaluation operations; the tests run over either through this view.
struct ModelView
{
    std::string name;
    std::function<double(double, double, double)> current, dVg, dVk, dVp;
    // Takes grid, cathode and plate voltage, then writes the current and its derivatives in that
    // same order of voltages.
    std::function<void(double, double, double, double&, double&, double&, double&)> combined;
    std::function<bool(double, double, double)> nearKink; // finite differences are meaningless across a kink
};

// The lambdas hold the shared pointer by value, so the model lives as long as any copy of the
// view, including those the test framework makes.
template <typename Model>
ModelView view(std::string name, std::shared_ptr<Model> m, std::function<bool(double, double, double)> nearKink)
{
    return {name,
            [m](double g, double k, double p) { return m->getCurrent(g, k, p); },
            [m](double g, double k, double p) { return m->getDerivativeVg(g, k, p); },
            [m](double g, double k, double p) { return m->getDerivativeVk(g, k, p); },
            [m](double g, double k, double p) { return m->getDerivativeVp(g, k, p); },
            [m](double g, double k, double p, double& i, double& dg, double& dk, double& dp) {
                m->getCurrentAndDerivatives(g, k, p, i, dg, dk, dp);
            },
            nearKink};
}

const VantorTriodePlateParameters v2Parameters{79.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645};
const QuadraticToLinearTriodeGridParameters quadraticParameters{2.152e-4, 1e-5, 1e-9, 5.0};

std::vector<ModelView> allModels()
{
    const auto never = [](double, double, double) { return false; };
    return {
        view("KorenPlate",
             std::make_shared<KorenTriodePlateCurrentModel>(
                 KorenTriodePlateParameters{100.0, 1.4, 1060.0, 600.0, 300.0, 0.0}),
             never),
        view("CohenPlate",
             std::make_shared<CohenTriodePlateCurrentModel>(
                 CohenTriodePlateParameters{100.0, 1.4, 1060.0, 600.0, 300.0, 0.5, 10.0}),
             never),
        view("VantorPlateV2", std::make_shared<VantorTriodePlateCurrentModelV2>(v2Parameters),
             [](double g, double k, double p) {
                 // The law changes where this drive crosses zero. A step of 1e-5 V at the grid
                 // moves the drive by 79.33 x 1e-5, about 8e-4, so the margin of 1e-3 keeps both
                 // sample points on one side.
                 return std::fabs(v2Parameters.mu * (g - k) + v2Parameters.offsetVoltage + (p - k)) < 1e-3;
             }),
        view("CohenGrid",
             std::make_shared<CohenTriodeGridCurrentModel>(CohenTriodeGridParameters{10.0, 0.01, 1000.0, 1.2, 0.2}),
             never),
        view("ZoelzerGrid",
             std::make_shared<ZoelzerTriodeGridCurrentModel>(ZoelzerTriodeGridParameters{1.3, 6e-4, 10.0, 0.0}), never),
        view("QuadraticToLinearGrid", std::make_shared<QuadraticToLinearTriodeGridCurrentModel>(quadraticParameters),
             [](double g, double k, double) {
                 const double u = g - k;
                 // This law has two joints, at the cathode voltage and at the knee, and both must
                 // be avoided.
                 return std::fabs(u) < 1e-3 || std::fabs(u - quadraticParameters.kneeVoltage) < 1e-3;
             }),
    };
}

class TriodeCurrentModelTest : public ::testing::TestWithParam<ModelView>
{};

TEST_P(TriodeCurrentModelTest, DerivativesMatchFiniteDifferencesOverVoltageGrid)
{
    const ModelView& m = GetParam();
    int checked = 0;
    for (double vg = -6.0; vg <= 7.0; vg += 0.37)
        for (double vk = 0.0; vk <= 2.0; vk += 0.9)
            for (double vp = 20.0; vp <= 400.0; vp += 47.0) {
                const double h = 1e-5;
                if (m.nearKink(vg, vk, vp))
                    continue;
                const double fdG = (m.current(vg + h, vk, vp) - m.current(vg - h, vk, vp)) / (2 * h);
                const double fdK = (m.current(vg, vk + h, vp) - m.current(vg, vk - h, vp)) / (2 * h);
                const double fdP = (m.current(vg, vk, vp + h) - m.current(vg, vk, vp - h)) / (2 * h);
                const double scale = std::fabs(fdG) + std::fabs(fdK) + std::fabs(fdP);
                // The allowance grows with the slopes, while the small constant covers points
                // where all three are zero and a purely relative bound would allow nothing.
                const double tolerance = 1e-5 * scale + 1e-12;
                SCOPED_TRACE(m.name + " vg=" + std::to_string(vg) + " vk=" + std::to_string(vk) +
                             " vp=" + std::to_string(vp));
                EXPECT_NEAR(m.dVg(vg, vk, vp), fdG, tolerance);
                EXPECT_NEAR(m.dVk(vg, vk, vp), fdK, tolerance);
                EXPECT_NEAR(m.dVp(vg, vk, vp), fdP, tolerance);
                ++checked;
            }
    // The grid has 36 x 3 x 9 = 972 points. This makes sure that nearKink has not skipped so many
    // that the test proves little.
    EXPECT_GT(checked, 400);
}

TEST_P(TriodeCurrentModelTest, CombinedEvaluationEqualsSingleOperations)
{
    const ModelView& m = GetParam();
    // The plate range starts at -20, below the cathode at 1.1, so the cutoff region is compared as
    // well. Equality is exact, so both routes must round alike.
    for (double vg = -6.0; vg <= 7.0; vg += 0.5)
        for (double vp = -20.0; vp <= 400.0; vp += 60.0) {
            const double vk = 1.1;
            double i, dg, dk, dp;
            m.combined(vg, vk, vp, i, dg, dk, dp);
            EXPECT_EQ(i, m.current(vg, vk, vp));
            EXPECT_EQ(dg, m.dVg(vg, vk, vp));
            EXPECT_EQ(dk, m.dVk(vg, vk, vp));
            EXPECT_EQ(dp, m.dVp(vg, vk, vp));
        }
}

INSTANTIATE_TEST_SUITE_P(AllTriodeModels, TriodeCurrentModelTest, ::testing::ValuesIn(allModels()),
                         [](const auto& info) { return info.param.name; });

TEST(KorenTriodePlateCurrentModelTest, ZeroPlateVoltageGivesNoCurrentAndNoSlope)
{
    KorenTriodePlateCurrentModel koren({100.0, 1.4, 1060.0, 600.0, 300.0, 0.0});
    double i, dg, dk, dp;
    // Plate and cathode are both at 1.5 V, so no voltage lies across the tube. The exact
    // comparisons also rule out NaN.
    koren.getCurrentAndDerivatives(-1.0, 1.5, 1.5, i, dg, dk, dp);
    EXPECT_EQ(i, 0.0);
    EXPECT_EQ(dg, 0.0);
    EXPECT_EQ(dk, 0.0);
    EXPECT_EQ(dp, 0.0);
}

TEST(KorenTriodePlateCurrentModelTest, GuardedExponentialKeepsHugeDriveFinite)
{
    KorenTriodePlateCurrentModel koren({100.0, 1.4, 1060.0, 600.0, 300.0, 0.0});
    // With the grid 30 V above the cathode and only 1 V on the plate, getCurrent overflows to
    // infinity while the combined evaluation stays finite. The two routes therefore agree only
    // below such a drive.
    EXPECT_TRUE(std::isinf(koren.getCurrent(30.0, 0.0, 1.0)));
    double i, dg, dk, dp;
    koren.getCurrentAndDerivatives(30.0, 0.0, 1.0, i, dg, dk, dp);
    EXPECT_TRUE(std::isfinite(i));
    EXPECT_GT(i, 0.0);
}

TEST(VantorTriodePlateCurrentModelV2Test, ZeroDriveGivesZeroCurrentAndDerivatives)
{
    VantorTriodePlateCurrentModelV2 model(v2Parameters);
    // Starting at 1 shows that each output is really written.
    double i = 1, dg = 1, dk = 1, dp = 1;
    // With grid and cathode at 0, a plate at minus the offset brings the drive to exactly zero,
    // the point where the law changes.
    model.getCurrentAndDerivatives(0.0, 0.0, -v2Parameters.offsetVoltage, i, dg, dk, dp);
    EXPECT_EQ(i, 0.0);
    EXPECT_EQ(dg, 0.0);
    EXPECT_EQ(dk, 0.0);
    EXPECT_EQ(dp, 0.0);
}

TEST(QuadraticToLinearTriodeGridCurrentModelTest, LinearBranchStartsAtTheKneeAndIsContinuous)
{
    QuadraticToLinearTriodeGridCurrentModel model(quadraticParameters);
    const double knee = quadraticParameters.kneeVoltage;
    // The cathode is at 1 V, so this sits exactly on the knee, which must already belong to the
    // linear branch.
    EXPECT_EQ(model.getCurrent(knee + 1.0, 1.0, 100.0), model.getKneeCurrent());
    EXPECT_EQ(model.getDerivativeVg(knee + 1.0, 1.0, 100.0), model.getSlope());
    // Just below the knee the quadratic branch applies. With a slope near 2.16e-3, a step of 1e-9
    // V changes the current by about 2e-12, within the tolerance.
    EXPECT_NEAR(model.getCurrent(knee + 1.0 - 1e-9, 1.0, 100.0), model.getKneeCurrent(), 1e-11);
    EXPECT_NEAR(model.getDerivativeVg(knee + 1.0 - 1e-9, 1.0, 100.0), model.getSlope(), 1e-11);
    EXPECT_EQ(model.getCurrent(-3.0, 1.0, 100.0), quadraticParameters.constant);
    EXPECT_EQ(model.getDerivativeVg(-3.0, 1.0, 100.0), 0.0);
}

// d - vg = R Ig(vg - vk) must hold for the returned grid voltage, with the returned current equal to both sides / R.
TEST(TriodeGridVoltageSolveTest, QuadraticToLinearSolveSatisfiesTheSeriesResistorEquation)
{
    QuadraticToLinearTriodeGridCurrentModel model(quadraticParameters);
    const double r = 68000.0;
    const double vk = 1.2;
    // With the cathode at 1.2, the first three sources do not exceed it, 2 to 6 fall below the
    // knee, 6.2 meets it and the last two lie above.
    for (double d : {-5.0, 0.5, 1.2, 2.0, 4.0, 6.0, 6.2, 9.0, 40.0}) {
        // Goes in as the source voltage and comes back as the solved grid voltage, so d has to be
        // kept separately.
        double voltage = d;
        const double current = model.solveGridVoltage(voltage, vk, r, 1.0 / r);
        SCOPED_TRACE(d);
        EXPECT_NEAR(current, (d - voltage) / r, 1e-15);
        if (d - vk <= 0.0) {
            // Here the current is constant, so the drop is simply 68000 x 1e-9 = 6.8e-5 V.
            EXPECT_DOUBLE_EQ(voltage, d - r * quadraticParameters.constant);
            EXPECT_NEAR(current, quadraticParameters.constant, 1e-18);
        } else {
            // The law is chosen by the source's position relative to the cathode, not by the solution's.
            const double x = voltage - vk;
            const auto& q = quadraticParameters;
            // For d = 9 the source is 7.8 V above the cathode, so the linear law is used although
            // the solution ends near x = 2.52, well below the knee of 5.
            const double law = d - vk >= q.kneeVoltage ? (x - q.kneeVoltage) * model.getSlope() + model.getKneeCurrent()
                                                       : q.quadratic * x * x + q.linear * x + q.constant;
            EXPECT_NEAR(d - voltage, r * law, 1e-9);
        }
    }
}

TEST(TriodeGridVoltageSolveTest, FixedLawSolvesOfCohenAndZoelzerModels)
{
    CohenTriodeGridCurrentModel cohen({10.0, 0.01, 1000.0, 1.2, 0.2});
    ZoelzerTriodeGridCurrentModel zoelzer({1.3, 6e-4, 10.0, 0.0});
    const TriodeGridCurrentModel* models[] = {&cohen, &zoelzer};
    const double r = 100000.0;
    for (const TriodeGridCurrentModel* model : models) {
        double voltage = 1.0;
        // The source is below the cathode, so no current flows and the voltage must come back
        // untouched.
        EXPECT_EQ(model->solveGridVoltage(voltage, 1.5, r, 1.0 / r), 0.0);
        EXPECT_EQ(voltage, 1.0);
        voltage = 1.5;
        EXPECT_NEAR(model->solveGridVoltage(voltage, 1.5, r, 1.0 / r), 0.0, 1e-18);
        EXPECT_DOUBLE_EQ(voltage, 1.5);
        // Set again because each solve overwrites it.
        voltage = 10.0;
        const double current = model->solveGridVoltage(voltage, 1.5, r, 1.0 / r);
        const double x = voltage - 1.5;
        // Both models must satisfy this same quadratic, although their own parameters differ. The
        // solution is near x = 0.213 with a current of about 8.29e-5.
        EXPECT_NEAR(current * r, r * (7.693e-6 * x * x + 3.88e-4 * x), 1e-9);
        EXPECT_NEAR(current, (10.0 - voltage) / r, 1e-15);
    }
}

} // namespace
