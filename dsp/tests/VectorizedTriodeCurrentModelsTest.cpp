/*
 * Compares four-lane current models with their scalar counterparts, and with numerical slopes
 * where the plate law has an extra quadratic grid term. Each lane has its own parameters and, in
 * the lane-by-lane tests, its own voltages, so mixed-up lanes or a branch decided for all lanes at
 * once would show. Those comparisons are exact, so the vector code must round just as the scalar
 * code does.
 */
#include "dsp/VectorizedTriodeCurrentModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Vantor;

const std::array<VantorTriodePlateParameters, 4> plateLanes{{{79.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645},
                                                             {92.0, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645},
                                                             {100.0, 3e-7, 0.6, 1.2e-6, 10.0},
                                                             {60.0, 1e-7, 0.3, 2e-6, 20.0}}};
const std::array<QuadraticToLinearTriodeGridParameters, 4> gridLanes{{{0.0002152147111422227, 0.0, 0.0, 5.0},
                                                                      {0.0002152147111422227, 1e-5, 2e-9, 5.0},
                                                                      {3e-4, 2e-5, 0.0, 3.0},
                                                                      {1e-4, 0.0, 1e-9, 8.0}}};

// Four different operating points per call, including cut-off, the knee and the region below the cathode.
struct LaneVoltages
{
    alignas(16) double vg[4];
    alignas(16) double vk[4];
    alignas(16) double vp[4];
};

std::vector<LaneVoltages> voltageGrid()
{
    // Gives 69 grid steps times 13 plate steps. The first entry, vg = -8 and vp = -1, puts the
    // grids at -9, -7.5, +6 and -2.9 V relative to their cathodes, so one call mixes a conducting
    // lane with lanes that are far negative.
    std::vector<LaneVoltages> grid;
    for (double vg = -8.0; vg <= 9.0; vg += 0.25)
        for (double vp = -1.0; vp <= 400.0; vp += 33.0)
            grid.push_back({{vg, vg + 0.5, -vg, vg * 0.3}, {1.0, 0.0, 2.0, 0.5}, {vp, 300.0 - vp, vp * 0.5, 150.0}});
    return grid;
}

TEST(VectorizedTriodeCurrentModelsTest, FourLaneV2PlateEqualsScalarModelLaneByLane)
{
    VectorizedVantorTriodePlateCurrentModelV2<double, 2> vectorModel(plateLanes);
    for (const LaneVoltages& v : voltageGrid()) {
        alignas(16) double i[4], dg[4], dk[4], dp[4];
        vectorModel.getCurrentAndDerivatives(v.vg, v.vk, v.vp, i, dg, dk, dp);
        for (int lane = 0; lane < 4; ++lane) {
            VantorTriodePlateCurrentModelV2 scalar(plateLanes[lane]);
            double si, sdg, sdk, sdp;
            scalar.getCurrentAndDerivatives(v.vg[lane], v.vk[lane], v.vp[lane], si, sdg, sdk, sdp);
            ASSERT_EQ(i[lane], si) << lane;
            ASSERT_EQ(dg[lane], sdg) << lane;
            ASSERT_EQ(dk[lane], sdk) << lane;
            ASSERT_EQ(dp[lane], sdp) << lane;
        }
    }
    // Reads back the first value of lane 2 and the last of lane 3, which shows that parameters are
    // stored per lane and in order.
    EXPECT_EQ(vectorModel.getParameters(2)[0], 100.0);
    EXPECT_EQ(vectorModel.getParameters(3)[4], 20.0);
}

TEST(VectorizedTriodeCurrentModelsTest, FourLaneQuadraticToLinearGridEqualsScalarModelLaneByLane)
{
    VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> vectorModel(gridLanes);
    for (const LaneVoltages& v : voltageGrid()) {
        alignas(16) double i[4], dg[4], dk[4], dp[4];
        vectorModel.getCurrentAndDerivatives(v.vg, v.vk, v.vp, i, dg, dk, dp);
        for (int lane = 0; lane < 4; ++lane) {
            QuadraticToLinearTriodeGridCurrentModel scalar(gridLanes[lane]);
            double si, sdg, sdk, sdp;
            scalar.getCurrentAndDerivatives(v.vg[lane], v.vk[lane], v.vp[lane], si, sdg, sdk, sdp);
            ASSERT_EQ(i[lane], si) << lane << " u=" << v.vg[lane] - v.vk[lane];
            ASSERT_EQ(dg[lane], sdg) << lane;
            ASSERT_EQ(dk[lane], sdk) << lane;
            ASSERT_EQ(dp[lane], sdp) << lane;
        }
    }
}

TEST(VectorizedTriodeCurrentModelsTest, QuadraticGridTermEntersCurrentAndDerivatives)
{
    std::array<VantorTriodePlateQuadraticParameters, 4> lanes;
    for (int lane = 0; lane < 4; ++lane) {
        const auto& p = plateLanes[lane];
        // The quadratic factor is 0, 0.4, 0.8 and 1.2 across the lanes, so lane 0 covers the law
        // without that term.
        lanes[lane] = {p.mu, p.perveanceSlope, p.kneeVoltage, p.perveance, p.offsetVoltage, 0.4 * lane};
    }
    VectorizedVantorTriodePlateCurrentModel<double, 2> model(lanes);
    const auto current = [&](const double* vg, const double* vk, const double* vp, double* out) {
        alignas(16) double dg[4], dk[4], dp[4];
        model.getCurrentAndDerivatives(vg, vk, vp, out, dg, dk, dp);
    };
    for (double vg = -3.0; vg <= 2.0; vg += 0.5) {
        alignas(16) double g[4] = {vg, vg, vg, vg}, k[4] = {1, 1, 1, 1}, p[4] = {200, 200, 200, 200};
        alignas(16) double i[4], dg[4], dk[4], dp[4];
        model.getCurrentAndDerivatives(g, k, p, i, dg, dk, dp);
        // Central differences: each lane is evaluated a small step above and below, first in grid
        // voltage and then in plate voltage, with the other voltages held.
        const double h = 1e-5;
        alignas(16) double gp[4], gm[4], pp[4], pm[4], ip[4], im[4], jp[4], jm[4];
        for (int lane = 0; lane < 4; ++lane) {
            gp[lane] = g[lane] + h;
            gm[lane] = g[lane] - h;
            pp[lane] = p[lane] + h;
            pm[lane] = p[lane] - h;
        }
        current(gp, k, p, ip);
        current(gm, k, p, im);
        current(g, k, pp, jp);
        current(g, k, pm, jm);
        for (int lane = 0; lane < 4; ++lane) {
            // The drive voltage with the cathode at 1 V and the plate at 200 V, hence vg - 1 and
            // 199. In lane 0, vg = -3 gives about -103.7, which is cut off, and vg = -1.5 gives
            // about 15.3, which conducts.
            const double w =
                0.4 * lane * (vg - 1) * (vg - 1) + lanes[lane].mu * (vg - 1) + lanes[lane].offsetVoltage + 199;
            // The law changes branch at w = 0, where a difference across the bend matches neither
            // side. A step of 1e-5 moves w by about 1e-3 at most, so this margin keeps both points
            // on one side.
            if (std::fabs(w) < 1e-2)
                continue;
            SCOPED_TRACE(lane);
            const double fdG = (ip[lane] - im[lane]) / (2 * h);
            const double fdP = (jp[lane] - jm[lane]) / (2 * h);
            EXPECT_NEAR(dg[lane], fdG, 1e-5 * std::fabs(fdG) + 1e-12);
            EXPECT_NEAR(dp[lane], fdP, 1e-5 * std::fabs(fdP) + 1e-12);
            // Raising all three voltages together changes nothing, because the current depends
            // only on differences to the cathode. The three slopes therefore sum to zero.
            EXPECT_NEAR(dk[lane], -(fdG + fdP), 1e-5 * (std::fabs(fdG) + std::fabs(fdP)) + 1e-12);
            if (w <= 0.0)
            {
                EXPECT_EQ(i[lane], 0.0);
            }
        }
    }
}

TEST(VectorizedTriodeCurrentModelsTest, LaneBelowCathodeHasConstantCurrentAndNoSlopeEvenWithLinearTerm)
{
    VectorizedQuadraticToLinearTriodeGridCurrentModel<double, 2> model(gridLanes);
    // Lane 1 lies 1 V below its cathode, lane 2 conducts at 2 V and lane 3 sits exactly at 0 V,
    // where no slope is expected either. Lane 0 is filled but not checked.
    alignas(16) double vg[4] = {-1.0, -1.0, 2.0, 0.0}, vk[4] = {0.0, 0.0, 0.0, 0.0}, vp[4] = {};
    alignas(16) double i[4], dg[4], dk[4], dp[4];
    model.getCurrentAndDerivatives(vg, vk, vp, i, dg, dk, dp);
    EXPECT_EQ(i[1], gridLanes[1].constant);
    EXPECT_EQ(dg[1], 0.0);
    EXPECT_EQ(dk[1], 0.0);
    EXPECT_GT(dg[2], 0.0);
    EXPECT_EQ(dg[3], 0.0);
}

} // namespace
