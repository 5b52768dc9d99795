/*
 * Checks the constant tube models against hand-worked currents, exact bit patterns and each other.
 * The scalar grid and plate laws are tested first against numbers, then serve as the reference for
 * the four-lane versions. The last test pins the constants and the wiring of the triode sets that
 * point to these models.
 */
#include "models/amp1/Amp1TubeModels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

using namespace Vantor;
using namespace Vantor::Amp1TubeModels;

// With the cathode at 0 V, the first argument is Vgk itself; the derivatives are discarded.
double gridCurrent(double vgk)
{
    double i = 0, dg = 0, dk = 0, dp = 0;
    triodeGridModel.getCurrentAndDerivatives(vgk, 0.0, 200.0, i, dg, dk, dp);
    return i;
}

TEST(Amp1TubeModelsTest, GridCurrentFollowsQuadraticThenTangent)
{
    struct Row
    {
        double vgk, expected, tolerance;
    };
    // Up to the 5 V knee the current is slope * Vgk^2 / 10, so 1 V gives 0.000215 A. Beyond it the
    // tangent continues: at 6 V, 0.005380 + 0.002152 * 1 = 0.007533 A. A tolerance of 0.0 demands
    // the exact double.
    const Row rows[] = {{-1.0, 0.0, 0.0},
                        {0.0, 0.0, 0.0},
                        {1.0, 0.0002152147111422227, 0.0},
                        {5.0, 0.005380367778555568, 0.0},
                        {6.0, 0.00753251489, 1e-11}};
    for (const auto& row : rows)
        EXPECT_NEAR(gridCurrent(row.vgk), row.expected, row.tolerance) << "Vgk = " << row.vgk;
    EXPECT_EQ(triodeGridModel.getSlope(), 0.002152147111422227);
    EXPECT_EQ(triodeGridModel.getKneeCurrent(), 0.005380367778555568);
    // Just below the knee the quadratic's slope meets the line's.
    double i = 0, dg = 0, dk = 0, dp = 0;
    // The quadratic's derivative is slope * Vgk / 5, so 1e-9 V below the knee it falls short of
    // the slope by about 4e-13, inside the 1e-12 tolerance.
    triodeGridModel.getCurrentAndDerivatives(5.0 - 1e-9, 0.0, 0.0, i, dg, dk, dp);
    EXPECT_NEAR(dg, 0.002152147111422227, 1e-12);
}

TEST(Amp1TubeModelsTest, PlateCurrentCutsOffWhereTheDriveReachesZero)
{
    struct Row
    {
        const char* name;
        double mu, cutoffVgk;
    };
    const Row rows[] = {{"single lane", 79.334984, -2.70555}, {"four lanes", 92.0, -2.33310}};
    for (const auto& row : rows) {
        // E = mu Vgk + 14.645 + 200 reaches 0 here.
        const double exactCutoff = -(14.645 + 200.0) / row.mu;
        EXPECT_NEAR(exactCutoff, row.cutoffVgk, 5e-6) << row.name;
        // At cut-off, 0.5 V below it, 0.01 V above it (E is about 0.8 to 0.9) and at Vgk = 0,
        // where E is 214.645.
        const double vg[4] = {exactCutoff, exactCutoff - 0.5, exactCutoff + 0.01, 0.0};
        const double vk[4] = {0, 0, 0, 0}, vp[4] = {200, 200, 200, 200};
        double ip[4], g[4], k[4], p[4];
        // The exact comparison works because mu is copied unchanged from the table's literal.
        if (row.mu == 92.0) {
            vectorTriodePlateModel.getCurrentAndDerivatives(vg, vk, vp, ip, g, k, p);
        } else {
            for (int l = 0; l < 4; ++l)
                triodePlateModel.getCurrentAndDerivatives(vg[l], vk[l], vp[l], ip[l], g[l], k[l], p[l]);
        }
        EXPECT_EQ(ip[0], 0.0) << row.name;
        EXPECT_EQ(ip[1], 0.0) << row.name;
        EXPECT_GT(ip[2], 0.0) << row.name;
        if (row.mu != 92.0) {
            EXPECT_NEAR(ip[3], 0.00525424, 5e-9) << row.name;
        }
    }
}

TEST(Amp1TubeModelsTest, FourLaneModelsEqualTheScalarLawsLaneByLane)
{
    // The scalar law with the four-lane constants, to compare bit for bit.
    const VantorTriodePlateCurrentModelV2 plate92({92.0, 2.202666576e-7, 0.42, perveance, 14.645});
    // Vgk per lane is -2.2, 0.3, -2.5 and 5.5, so one call mixes grid lanes without current, on
    // the quadratic and past the knee. The last lane also has its plate below its cathode.
    const double vg[4] = {-1.0, 0.3, -2.4, 6.5}, vk[4] = {1.2, 0.0, 0.1, 1.0}, vp[4] = {160.0, 30.0, 300.0, 0.5};
    alignas(16) double ip[4], pg[4], pk[4], pp[4], ig[4], gg[4], gk[4], gp[4];
    vectorTriodePlateModel.getCurrentAndDerivatives(vg, vk, vp, ip, pg, pk, pp);
    vectorTriodeGridModel.getCurrentAndDerivatives(vg, vk, vp, ig, gg, gk, gp);
    for (int l = 0; l < 4; ++l) {
        double i, g, k, p;
        plate92.getCurrentAndDerivatives(vg[l], vk[l], vp[l], i, g, k, p);
        EXPECT_EQ(ip[l], i) << l;
        EXPECT_EQ(pg[l], g) << l;
        EXPECT_EQ(pk[l], k) << l;
        EXPECT_EQ(pp[l], p) << l;
        triodeGridModel.getCurrentAndDerivatives(vg[l], vk[l], vp[l], i, g, k, p);
        EXPECT_EQ(ig[l], i) << l;
        EXPECT_EQ(gg[l], g) << l;
    }
}

TEST(Amp1TubeModelsTest, ConstantsAndSetsAreAsBuilt)
{
    // Comparing the 64 bits makes even a change in the last digit of the constant fail.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(perveance), 0x3EBC172BB23BCB57u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(triodePlateModel.getParameters()[3]), 0x3EBC172BB23BCB57u);
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(vectorTriodePlateModel.getParameters(l)[3]), 0x3EBC172BB23BCB57u);
        EXPECT_EQ(vectorTriodePlateModel.getParameters(l)[0], 92.0);
    }
    EXPECT_EQ(triodePlateModel.getParameters()[0], 79.334984);
    // Addresses are compared, so a set holding an equal copy of a model would fail.
    EXPECT_EQ(sharedTriode.gridCurrentModel, &triodeGridModel);
    EXPECT_EQ(sharedTriode.plateCurrentModel, &triodePlateModel);
    for (const VectorizedTriodeModelSet* set : {&rhythmTriode1, &rhythmTriode2, &leadTriode1, &leadTriode2}) {
        EXPECT_EQ(set->gridCurrentModel, &vectorTriodeGridModel);
        EXPECT_EQ(set->plateCurrentModel, &vectorTriodePlateModel);
        for (const auto& lane : set->lanes) {
            EXPECT_EQ(lane.plateResistance, 62500.0);
            EXPECT_EQ(lane.capacitance2, 2.4e-12);
        }
    }
}

} // namespace
