/*
 * Checks the triode models of Amp2 against reference currents, numerical derivatives, stored
 * constants and object addresses. Two small helpers evaluate the scalar plate and grid models, and
 * the first two tests pin down those scalar laws. The four-lane models are then held to exact
 * equality with the scalar ones, so they inherit the numbers checked before. The last two tests
 * cover identity: model sets must point at the shared model objects, and the circuits must point
 * at the shared sets.
 */
#include "models/amp2/Amp2TubeModels.h"
#include "models/amp2/Amp2CleanChannel.h"
#include "models/amp2/Amp2CrunchUltraPreamp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using namespace Vantor;
using namespace Vantor::Amp2TubeModels;

// One model result: the current, then its partial derivatives with respect to grid, cathode and
// plate voltage.
struct Evaluation
{
    double current, dg, dk, dp;
};

Evaluation plate(double vg, double vk, double vp)
{
    Evaluation e{};
    triodePlateModel.getCurrentAndDerivatives(vg, vk, vp, e.current, e.dg, e.dk, e.dp);
    return e;
}

// Holds the plate at 200 V, which suits tests of the grid law by itself; a test that varies the
// plate voltage has to call the model directly.
Evaluation grid(double vg, double vk)
{
    Evaluation e{};
    triodeGridModel.getCurrentAndDerivatives(vg, vk, 200.0, e.current, e.dg, e.dk, e.dp);
    return e;
}

// Each row gives voltages relative to the cathode, and the call adds the 1.3 V back to all three
// terminals. A law that used an absolute voltage anywhere would miss the expected current.
TEST(Amp2TubeModelsTest, PlateCurrentMatchesTheTubeAndCutsOffExactly)
{
    struct Row
    {
        double vgk, vpk, expected, tolerance;
    };
    // The cathode sits at 1.3 V so that the law is seen to work on differences.
    const Row rows[] = {
        {-1.5, 200.0, 1.25441e-3, 5e-9},
        {0.0, 200.0, 5.25424e-3, 5e-9},
        {-3.0, 100.0, 0.0, 0.0}, // mu Vgk + Vpk + 14.645 = -123.4: cut off
        {-(100.0 + 14.645) / 79.334984, 100.0, 0.0, 0.0},
        {0.0, 0.0, 0.0, 0.0},
        {2.0, 0.0, 0.0, 0.0},
    };
    // A tolerance of 0.0 turns the near check into an equality, so cut-off must give exactly zero
    // and not just a tiny current. The fourth row puts the grid at about -1.445 V, where mu Vgk +
    // Vpk + 14.645 reaches zero, to test the boundary itself.
    for (const auto& row : rows) {
        const Evaluation e = plate(1.3 + row.vgk, 1.3, 1.3 + row.vpk);
        EXPECT_NEAR(e.current, row.expected, row.tolerance) << "Vgk " << row.vgk << " Vpk " << row.vpk;
        // The derivatives must vanish too in cut-off. The rows with no plate voltage are left out
        // because there only the current is required to be zero.
        if (row.expected == 0.0 && row.vpk != 0.0) {
            EXPECT_EQ(e.current, 0.0);
            EXPECT_EQ(e.dg, 0.0);
            EXPECT_EQ(e.dp, 0.0);
        }
    }
    // The derivatives are those of the law: compare with central differences at a working point.
    const Evaluation e = plate(-1.2, 0.0, 180.0);
    // The step is tiny beside the distance to cut-off: at this point 79.335 * -1.2 + 180 + 14.645
    // is about 99.4, so both sides of each difference lie in the conducting region.
    const double h = 1e-5;
    EXPECT_NEAR(e.dg, (plate(-1.2 + h, 0, 180).current - plate(-1.2 - h, 0, 180).current) / (2 * h), 1e-9);
    EXPECT_NEAR(e.dp, (plate(-1.2, 0, 180 + h).current - plate(-1.2, 0, 180 - h).current) / (2 * h), 1e-10);
    // Only voltage differences count, so raising all three terminals together changes nothing and
    // the three derivatives must sum to zero.
    EXPECT_NEAR(e.dk, -(e.dg + e.dp), 1e-12);
}

// With coefficient a = 0.0002152147 and the knee at 5 V, the current is a * Vgk^2 up to the knee,
// giving 25a = 0.00538 A there. Above it the line has slope 2 * a * 5 = 0.002152 A/V, so 6 V gives
// 0.00538 + 0.00215 = 0.00753 A. Zero and negative grid voltages draw nothing.
TEST(Amp2TubeModelsTest, GridCurrentIsQuadraticToTheKneeThenItsTangent)
{
    struct Row
    {
        double vgk, expected, tolerance;
    };
    const Row rows[] = {{-2.0, 0.0, 0.0},
                        {0.0, 0.0, 0.0},
                        {1.0, 2.152147111e-4, 5e-14},
                        {5.0, 5.380367779e-3, 5e-13},
                        {6.0, 7.532514890e-3, 5e-13}};
    for (const auto& row : rows)
        EXPECT_NEAR(grid(0.7 + row.vgk, 0.7).current, row.expected, row.tolerance) << "Vgk " << row.vgk;
    // The slope and knee current are compared exactly because they are derived values: a changed
    // coefficient or knee voltage has to show up here.
    EXPECT_EQ(triodeGridModel.getSlope(), 0.002152147111422227);
    EXPECT_EQ(triodeGridModel.getKneeCurrent(), 0.005380367778555568);

    // Value and slope meet at the knee from both sides.
    const double eps = 1e-9;
    // At 1e-9 V from the knee the current moves by only about 2e-12 A and the slope by about 4e-13
    // A/V, both under the tolerances. A larger error therefore means a real step between the two
    // branches.
    const Evaluation below = grid(5.0 - eps, 0.0), above = grid(5.0 + eps, 0.0), at = grid(5.0, 0.0);
    EXPECT_NEAR(below.current, at.current, 1e-11);
    EXPECT_NEAR(above.current, at.current, 1e-11);
    EXPECT_NEAR(below.dg, above.dg, 1e-12);
    EXPECT_EQ(at.dg, 0.002152147111422227);
    EXPECT_EQ(at.dk, -at.dg);
    EXPECT_EQ(at.dp, 0.0);
}

// Lanes are compared with exact equality, so the vector code must round as the scalar code does;
// an algebraically equal but reordered formula can fail.
TEST(Amp2TubeModelsTest, FourLaneModelsEqualTheScalarModelsLaneByLane)
{
    struct Case
    {
        const char* name;
        double vg[4], vk[4], vp[4];
    };
    // Each case mixes regions, so a branch taken for one lane must not leak into its neighbours.
    // In the first, lane 3 has Vgk 5.5 V, above the knee, with the plate 0.5 V below the cathode.
    // In the second, lane 0 is cut off, lane 1 sits on the knee, lane 2 is all zero and lane 3
    // conducts.
    const Case cases[] = {
        {"working points", {-1.0, 0.3, -2.4, 6.5}, {1.2, 0.0, 0.1, 1.0}, {160.0, 30.0, 300.0, 0.5}},
        {"cut-off and knee", {-3.0, 5.0, 0.0, -0.2}, {0.0, 0.0, 0.0, 0.0}, {100.0, 200.0, 0.0, 250.0}},
    };
    for (const auto& c : cases) {
        alignas(32) double ip[4], pg[4], pk[4], pp[4], ig[4], gg[4], gk[4], gp[4];
        vectorTriodePlateModel.getCurrentAndDerivatives(c.vg, c.vk, c.vp, ip, pg, pk, pp);
        vectorTriodeGridModel.getCurrentAndDerivatives(c.vg, c.vk, c.vp, ig, gg, gk, gp);
        for (int l = 0; l < 4; ++l) {
            const Evaluation p = plate(c.vg[l], c.vk[l], c.vp[l]);
            EXPECT_EQ(ip[l], p.current) << c.name << " lane " << l;
            EXPECT_EQ(pg[l], p.dg) << c.name << " lane " << l;
            EXPECT_EQ(pk[l], p.dk) << c.name << " lane " << l;
            EXPECT_EQ(pp[l], p.dp) << c.name << " lane " << l;
            Evaluation g{};
            triodeGridModel.getCurrentAndDerivatives(c.vg[l], c.vk[l], c.vp[l], g.current, g.dg, g.dk, g.dp);
            EXPECT_EQ(ig[l], g.current) << c.name << " lane " << l;
            EXPECT_EQ(gg[l], g.dg) << c.name << " lane " << l;
            EXPECT_EQ(gk[l], g.dk) << c.name << " lane " << l;
        }
    }
}

TEST(Amp2TubeModelsTest, RecordsCarryTheTubeConstants)
{
    // The bit pattern fixes the perveance first, since the loop below compares the stored
    // parameter with this same constant and would not notice if both changed.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(perveance), 0x3EBC172BB23BCB57u);
    const double plateConstants[5] = {79.334984, 2.202666576e-7, 0.42, perveance, 14.645};
    const double gridConstants[4] = {0.0002152147111422227, 0.0, 0.0, 5.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(triodePlateModel.getParameters()[static_cast<std::size_t>(i)], plateConstants[i]) << i;
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(vectorTriodePlateModel.getParameters(l)[static_cast<std::size_t>(i)], plateConstants[i]) << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(triodeGridModel.getParameters()[static_cast<std::size_t>(i)], gridConstants[i]) << i;
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(vectorTriodeGridModel.getParameters(l)[static_cast<std::size_t>(i)], gridConstants[i]) << i;
    }
    // Addresses are compared, not contents, so an equal copy of a model would fail.
    EXPECT_EQ(amp2Triode.gridCurrentModel, &triodeGridModel);
    EXPECT_EQ(amp2Triode.plateCurrentModel, &triodePlateModel);
    // A sample of lanes from the four vector sets stands beside the scalar tube, so the sets are
    // held to one common set of tube data.
    const TriodeTubeData* all[] = {&amp2Triode.tubeData,    &crunchTriode1.lanes[0], &crunchTriode1.lanes[3],
                                   &crunchTriode2.lanes[1], &ultraTriode1.lanes[2],  &ultraTriode2.lanes[3]};
    for (const TriodeTubeData* data : all) {
        EXPECT_EQ(data->plateResistance, 62500.0);
        EXPECT_EQ(data->capacitance1, 2.3e-12);
        EXPECT_EQ(data->capacitance2, 2.4e-12);
        EXPECT_EQ(data->capacitance3, 9e-13);
    }
    for (const VectorizedTriodeModelSet* set : {&crunchTriode1, &crunchTriode2, &ultraTriode1, &ultraTriode2}) {
        EXPECT_EQ(set->gridCurrentModel, &vectorTriodeGridModel);
        EXPECT_EQ(set->plateCurrentModel, &vectorTriodePlateModel);
    }
}

// Building the circuits twice shows that the sets do not belong to an instance: both rounds must
// return the same addresses.
TEST(Amp2TubeModelsTest, EveryCircuitOfEveryInstancePointsToTheSameObjects)
{
    // Two sets of circuits, as two processors hold them.
    for (int instance = 0; instance < 2; ++instance) {
        const auto clean = std::make_unique<Amp2CleanChannel>();
        for (const TriodeModelSet* set :
             {clean->getCircuit1().getFirstTriodeModels(), clean->getCircuit1().getSecondTriodeModels(),
              clean->getCircuit2().getFirstTriodeModels(), clean->getCircuit2().getSecondTriodeModels()})
            EXPECT_EQ(set, &amp2Triode) << instance;
        const auto crunch = std::make_unique<Amp2CrunchUltraPreamp>(Amp2CrunchUltraPreamp::Channel::crunch);
        const auto ultra = std::make_unique<Amp2CrunchUltraPreamp>(Amp2CrunchUltraPreamp::Channel::ultra);
        EXPECT_EQ(crunch->getFirstTriodeModels(), &crunchTriode1);
        EXPECT_EQ(crunch->getSecondTriodeModels(), &crunchTriode2);
        EXPECT_EQ(ultra->getFirstTriodeModels(), &ultraTriode1);
        EXPECT_EQ(ultra->getSecondTriodeModels(), &ultraTriode2);
    }
}

} // namespace
