/*
 * Checks the plate, screen and grid current laws of a pentode against numerical slopes and known
 * limit cases. Each law offers a current, four single derivatives and a combined call that returns
 * all five values. The laws are wrapped in a common form with one voltage order, so a single loop
 * can test them alike over a grid of operating points. Fixed voltages then cover cut-off and the
 * points where a difference to the cathode is zero.
 */
#include "dsp/PentodeCurrentModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace Vantor;

const KorenPentodePlateCurrentModel plate({8.7, 1.35, 1460.0, 4500.0, 48.0, 12.0, 0.0});
// The constants are, in order, the divisor of the screen voltage, the exponent and the divisor of
// the resulting current, as the boundary test below uses them.
const KorenPentodeScreenCurrentModel screen({8.7, 1.35, 4500.0});
const ZoelzerPentodeGridCurrentModel grid({0.0003263, 11.99, 1.156, 0.0});

// One current law with its single derivatives in the order vg1, vk, vg2, vp.
struct Law
{
    std::string name;
    // Takes an array of four voltages in the struct's order; every wrapper has to translate from
    // that order to its model's argument list.
    std::function<double(const double*)> current;
    std::function<void(const double*, double*)> derivatives; // from the single operations
    // Writes the current and all four derivatives from the model's single combined call.
    std::function<void(const double*, double&, double*)> combined;
};

// The lambdas capture nothing and use the models at namespace scope, so the returned laws stay
// valid for as long as the program runs.
std::vector<Law> laws()
{
    return {
        {"plate", [](const double* v) { return plate.getCurrent(v[0], v[1], v[2], v[3]); },
         [](const double* v, double* d) {
             d[0] = plate.getDerivativeVg1(v[0], v[1], v[2], v[3]);
             d[1] = plate.getDerivativeVk(v[0], v[1], v[2], v[3]);
             d[2] = plate.getDerivativeVg2(v[0], v[1], v[2], v[3]);
             d[3] = plate.getDerivativeVp(v[0], v[1], v[2], v[3]);
         },
         [](const double* v, double& i, double* d) {
             // The plate's combined call takes the plate voltage before the screen voltage, and
             // its derivatives likewise, unlike its single operations and the other two models.
             // Indices 3 and 2 are swapped to keep the common order.
             plate.getCurrentAndDerivatives(v[0], v[1], v[3], v[2], i, d[0], d[1], d[3], d[2]);
         }},
        {"screen", [](const double* v) { return screen.getCurrent(v[0], v[1], v[2], v[3]); },
         [](const double* v, double* d) {
             d[0] = screen.getDerivativeVg1(v[0], v[1], v[2], v[3]);
             d[1] = screen.getDerivativeVk(v[0], v[1], v[2], v[3]);
             d[2] = screen.getDerivativeVg2(v[0], v[1], v[2], v[3]);
             d[3] = screen.getDerivativeVp(v[0], v[1], v[2], v[3]);
         },
         [](const double* v, double& i, double* d) {
             screen.getCurrentAndDerivatives(v[0], v[1], v[2], v[3], i, d[0], d[1], d[2], d[3]);
         }},
        {"grid", [](const double* v) { return grid.getCurrent(v[0], v[1], v[2], v[3]); },
         [](const double* v, double* d) {
             d[0] = grid.getDerivativeVg1(v[0], v[1], v[2], v[3]);
             d[1] = grid.getDerivativeVk(v[0], v[1], v[2], v[3]);
             d[2] = grid.getDerivativeVg2(v[0], v[1], v[2], v[3]);
             d[3] = grid.getDerivativeVp(v[0], v[1], v[2], v[3]);
         },
         [](const double* v, double& i, double* d) {
             grid.getCurrentAndDerivatives(v[0], v[1], v[2], v[3], i, d[0], d[1], d[2], d[3]);
         }},
    };
}

TEST(PentodeCurrentModelsTest, DerivativesMatchFiniteDifferencesOverVoltageGrid)
{
    // The sweep takes 22 grid voltages from -60 to 9.3, each with three screen and four plate
    // voltages, so every law is tested from cut-off to positive grid at 264 points.
    for (const Law& law : laws())
        for (double vg1 = -60.0; vg1 <= 10.0; vg1 += 3.3)
            for (double vg2 : {250.0, 400.0, 474.0})
                for (double vp : {20.0, 150.0, 330.0, 480.0}) {
                    const double vk = 0.7;
                    double v[4] = {vg1, vk, vg2, vp};
                    double analytic[4];
                    law.derivatives(v, analytic);
                    for (int k = 0; k < 4; ++k) {
                        // The step grows with the voltage, 1e-5 at vk = 0.7 and 4.8e-3 at 480 V,
                        // so that the difference of two currents does not drown in rounding.
                        const double h = 1e-5 * std::max(1.0, std::fabs(v[k]));
                        double up[4] = {v[0], v[1], v[2], v[3]}, down[4] = {v[0], v[1], v[2], v[3]};
                        up[k] += h;
                        down[k] -= h;
                        // A central difference cancels the first error term, leaving an error of
                        // order h * h.
                        const double fd = (law.current(up) - law.current(down)) / (2 * h);
                        SCOPED_TRACE(law.name + " k=" + std::to_string(k) + " vg1=" + std::to_string(vg1) +
                                     " vg2=" + std::to_string(vg2) + " vp=" + std::to_string(vp));
                        // The fixed 1e-11 matters in cut-off, where the slope is zero or tiny and
                        // a relative bound alone would allow almost nothing.
                        EXPECT_NEAR(analytic[k], fd, 1e-5 * std::fabs(fd) + 1e-11);
                    }
                    // Each current depends only on differences to the cathode.
                    EXPECT_NEAR(analytic[1], -(analytic[0] + analytic[2] + analytic[3]),
                                1e-12 + 1e-12 * std::fabs(analytic[1]));
                    double i, combined[4];
                    law.combined(v, i, combined);
                    // Exact equality ties the combined call to the single ones: rearranging the
                    // arithmetic in one of them can fail here even when the result is equally
                    // accurate.
                    EXPECT_EQ(i, law.current(v));
                    for (int k = 0; k < 4; ++k)
                        EXPECT_EQ(combined[k], analytic[k]);
                }
}

TEST(PentodeCurrentModelsTest, CutOffAndBoundaryCases)
{
    // Screen at the cathode: no plate current, no slopes.
    EXPECT_EQ(plate.getCurrent(-10.0, 0.0, 0.0, 300.0), 0.0);
    // The slopes are asked for as well as the current because their formulas must also give a
    // plain zero, not a NaN, when the screen voltage is zero.
    EXPECT_EQ(plate.getDerivativeVp(-10.0, 0.0, 0.0, 300.0), 0.0);
    EXPECT_EQ(plate.getDerivativeVg2(-10.0, 0.0, 0.0, 300.0), 0.0);
    // Plate at the cathode: no current, but a positive slope towards the plate.
    EXPECT_EQ(plate.getCurrent(-10.0, 0.0, 400.0, 0.0), 0.0);
    EXPECT_GT(plate.getDerivativeVp(-10.0, 0.0, 400.0, 0.0), 0.0);
    // Screen far below cut-off, then just above it rising as s^Ex.
    EXPECT_EQ(screen.getCurrent(-100.0, 0.0, 400.0, 300.0), 0.0);
    // The drive is -100 + 400 / 8.7, about -54, so both current and slope are exactly zero.
    EXPECT_EQ(screen.getDerivativeVg1(-100.0, 0.0, 400.0, 300.0), 0.0);
    const double s = 0.01;
    // Cut-off lies at -400 / 8.7 = -45.977 V, so this bias leaves a drive of 0.01. The current is
    // then 0.01^1.35 / 4500, about 4.4e-7.
    const double vg1 = s - 400.0 / 8.7;
    EXPECT_NEAR(screen.getCurrent(vg1, 0.0, 400.0, 300.0), std::pow(s, 1.35) / 4500.0, 1e-9 * std::pow(s, 1.35));
    // Grid current at zero bias and deep negative bias.
    EXPECT_NEAR(grid.getCurrent(1.0, 1.0, 400.0, 300.0), 0.0003263 * std::pow(std::log(2.0) / 11.99, 1.156), 1e-18);
    // An upper bound rather than zero, since the grid law fades out smoothly instead of switching
    // off at a threshold.
    EXPECT_LT(grid.getCurrent(-30.0, 0.0, 400.0, 300.0), 1e-30);
}

} // namespace
