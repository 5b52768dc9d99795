/*
 * Pins the tube models and control tapers to fixed numbers and checks that their formulas agree
 * with each other. The constants are compared first, then the grid law is probed on both sides of
 * its knee. The four-lane plate law is checked against a scalar version written out here, and the
 * four-lane grid law against the scalar grid model. Taper lookups are compared with expected
 * levels last.
 */
#include "models/amp3/Amp3TubeModels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Vantor;
using namespace Vantor::Amp3TubeModels;

TEST(Amp3TubeModelsTest, ModelsHoldTheirConstants)
{
    const double scalarPlate[] = {105.334984, 2.202666576e-7, 0.42, 1.6743249e-6, 14.645};
    // The first entry is the square-law factor a and the last the knee voltage, 5. Slope and knee
    // current below follow from them: 2 * a * 5 = 0.002152 and a * 25 = 0.005380.
    const double gridLaw[] = {0.0002152147111422227, 0.0, 0.0, 5.0};
    const double vectorPlate[] = {89.5544, 4.171717e-8, 4.2, 1.09433e-6, 50.5, 0.16};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(triodePlateModel.getParameters()[static_cast<std::size_t>(i)], scalarPlate[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(triodeGridModel.getParameters()[static_cast<std::size_t>(i)], gridLaw[i]) << i;
    // All four lanes must hold the same set, so a lane's result depends on its voltages and not on
    // its position.
    for (int lane = 0; lane < 4; ++lane) {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(vectorTriodePlateModel.getParameters(lane)[static_cast<std::size_t>(i)], vectorPlate[i]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(vectorTriodeGridModel.getParameters(lane)[static_cast<std::size_t>(i)], gridLaw[i]);
    }
    EXPECT_DOUBLE_EQ(triodeGridModel.getSlope(), 0.002152147111422227);
    EXPECT_DOUBLE_EQ(triodeGridModel.getKneeCurrent(), 0.005380367778555568);
    // Pointers are compared, not values: the four sets have to share one grid model and one plate
    // model.
    for (const VectorizedTriodeModelSet* set : {&channel2TubeA, &channel2TubeB, &channel3TubeA, &channel3TubeB}) {
        EXPECT_EQ(set->gridCurrentModel, &vectorTriodeGridModel);
        EXPECT_EQ(set->plateCurrentModel, &vectorTriodePlateModel);
        EXPECT_EQ(set->lanes[3].capacitance2, 2.4e-12);
    }
    EXPECT_EQ(triodeStage.plateCurrentModel, &triodePlateModel);
    EXPECT_EQ(triodeStage.tubeData.plateResistance, 62500.0);
}

TEST(Amp3TubeModelsTest, GridLawBranchesMeetAtTheKnee)
{
    const double a = 0.0002152147111422227, knee = 5.0;
    double current = 0, dg = 0, dk = 0, dp = 0;
    // Grid 6 and cathode 1 put the difference exactly on the knee of 5, while the second call uses
    // the largest double below 5. Both must give a * 25 and slope 2 * a * 5, since a jump in
    // either would make current or derivative discontinuous there.
    triodeGridModel.getCurrentAndDerivatives(1.0 + knee, 1.0, 100.0, current, dg, dk, dp);
    EXPECT_NEAR(current, a * knee * knee, 1e-15);
    EXPECT_DOUBLE_EQ(dg, 2.0 * a * knee);
    const double below = std::nextafter(knee, 0.0);
    triodeGridModel.getCurrentAndDerivatives(below, 0.0, 100.0, current, dg, dk, dp);
    EXPECT_NEAR(current, a * knee * knee, 1e-15);
    EXPECT_NEAR(dg, 2.0 * a * knee, 1e-15);
    // The current depends only on grid minus cathode, so raising the cathode acts like lowering
    // the grid by the same amount.
    EXPECT_EQ(dk, -dg);
}

// The six-parameter plate law lane by lane, written out here as the reference.
void referencePlate(double vg, double vk, double vp, double& current, double& dg, double& dk, double& dp)
{
    // Same values as vectorPlate in the first test, in the order mu, k1, vk0, k0, off, a2. A
    // change to the model's constants has to be repeated here.
    const double mu = 89.5544, k1 = 4.171717e-8, vk0 = 4.2, k0 = 1.09433e-6, off = 50.5, a2 = 0.16;
    const double u = vg - vk, t = vp - vk;
    const double d = a2 * u * u + mu * u + off + t;
    // Cut-off returns zeros before any square root is taken. For example, grid -6, cathode 0 and
    // plate 100 give d = 5.76 - 537.33 + 50.5 + 100, about -381.
    if (d <= 0.0) {
        current = dg = dk = dp = 0.0;
        return;
    }
    const double knee = t / (t + vk0), drive = k1 * u + k0, power = d * std::sqrt(d);
    current = knee * drive * power;
    const double dKneeDt = vk0 / ((t + vk0) * (t + vk0));
    const double dPowerDd = 1.5 * std::sqrt(d);
    // Product rule with knee held fixed, because the grid voltage enters through u only. The plate
    // voltage enters through t, which moves both knee and d.
    dg = knee * (k1 * power + drive * dPowerDd * (2.0 * a2 * u + mu));
    dp = dKneeDt * drive * power + knee * drive * dPowerDd;
    // A rise in vk lowers u and t equally, so this derivative is minus the sum of the other two.
    // Shifting all three voltages together leaves the current unchanged.
    dk = -(dg + dp);
}

TEST(Amp3TubeModelsTest, FourLanePlateAndGridLawsEqualTheirPerLaneEvaluation)
{
    struct Row
    {
        double vg, vk, vp;
    };
    // Conducting, near cut-off, beyond cut-off and positive-grid points, one per lane.
    const Row rows[][4] = {
        {{0.0, 1.7, 200.0}, {-2.0, 0.0, 300.0}, {-6.0, 0.0, 100.0}, {3.0, 0.0, 150.0}},
        {{-20.0, 0.0, 400.0}, {8.0, 1.0, 60.0}, {0.0, 4.6, 394.0}, {203.0, 204.4, 415.0}},
    };
    for (const auto& set : rows) {
        // Sixteen-byte alignment is what aligned 128-bit loads and stores require.
        alignas(16) double vg[4], vk[4], vp[4], i[4], g[4], k[4], p[4];
        for (int l = 0; l < 4; ++l) {
            vg[l] = set[l].vg;
            vk[l] = set[l].vk;
            vp[l] = set[l].vp;
        }
        vectorTriodePlateModel.getCurrentAndDerivatives(vg, vk, vp, i, g, k, p);
        for (int l = 0; l < 4; ++l) {
            double ri, rg, rk, rp;
            referencePlate(vg[l], vk[l], vp[l], ri, rg, rk, rp);
            // The tolerance is relative, with 1e-12 added so that it does not vanish at zero
            // current. In a cut-off lane it shrinks to 1e-24, which in effect demands zero.
            const double scale = std::abs(ri) + 1e-12;
            EXPECT_NEAR(i[l], ri, 1e-12 * scale) << "lane " << l;
            EXPECT_NEAR(g[l], rg, 1e-9 * (std::abs(rg) + 1e-12)) << "lane " << l;
            EXPECT_NEAR(k[l], rk, 1e-9 * (std::abs(rk) + 1e-12)) << "lane " << l;
            EXPECT_NEAR(p[l], rp, 1e-9 * (std::abs(rp) + 1e-12)) << "lane " << l;
        }
        // Reuses the output arrays, so the plate results must be checked before this call. The
        // rows reach both sides of the grid knee: 3 - 0 = 3 lies below 5 and 8 - 1 = 7 above it.
        vectorTriodeGridModel.getCurrentAndDerivatives(vg, vk, vp, i, g, k, p);
        for (int l = 0; l < 4; ++l) {
            double si, sg, sk, sp;
            triodeGridModel.getCurrentAndDerivatives(vg[l], vk[l], vp[l], si, sg, sk, sp);
            EXPECT_DOUBLE_EQ(i[l], si) << "lane " << l;
            EXPECT_DOUBLE_EQ(g[l], sg) << "lane " << l;
            EXPECT_DOUBLE_EQ(k[l], sk) << "lane " << l;
            // The grid law ignores the plate voltage, so its plate derivative is exactly zero.
            EXPECT_EQ(p[l], 0.0);
        }
    }
}

TEST(Amp3TubeModelsTest, TaperTablesGiveTheControlLevels)
{
    struct Row
    {
        const TaperTable<5>* table;
        float v, expected;
    };
    const Row fiveRows[] = {
        {&channel1GainTaper, 0.0f, 0.0f},    {&channel1GainTaper, 0.5f, 0.2f},   {&channel1GainTaper, 1.0f, 1.0f},
        {&channel1GainTaper, 0.625f, 0.35f}, {&channel23GainTaper, 0.5f, 0.05f}, {&channel23GainTaper, 0.875f, 0.65f},
    };
    for (const Row& row : fiveRows)
        EXPECT_NEAR(row.table->lookup(row.v), row.expected, 1e-6f) << row.v;
    // This taper falls as the control rises, from 1 down to 0.01 rather than to zero. The value at
    // 0.25 is 6/7 rounded to float and compared exactly, so even a change in the order of the
    // lookup's arithmetic can fail here.
    EXPECT_EQ(masterTaper.lookup(0.0f), 1.0f);
    EXPECT_EQ(masterTaper.lookup(0.8f), 0.02f);
    EXPECT_EQ(masterTaper.lookup(1.0f), 0.01f);
    EXPECT_EQ(masterTaper.lookup(0.25f), 0.8571428656578064f);
    EXPECT_EQ(fivePointTaper.firstMatchOffset, 0);
    EXPECT_EQ(sixPointTaper.lastMatchOffset, 0);
}

} // namespace
