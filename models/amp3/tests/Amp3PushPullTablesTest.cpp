/*
 * Checks the push-pull tables of the nominal and the reduced supply, from their numbers to their
 * use in a running stage. The stored sets are tested for grid, end values and shape, then compared
 * bit for bit with a fresh computation and with the header text emitted from it. The remaining
 * tests cover the stage parameters and bias, and install the tables into real stages to see
 * silence at rest and output under drive. Tests that read stored values go through storedTables
 * and pick a table by its position in the set.
 */
#include "models/amp3/Amp3PushPullTables.h"

#include "dsp/ParametricPushPullPentodeCoupledStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace Tables = Vantor::Amp3PushPullTables;
using Supply = Tables::Supply;

// Positions inside a TableSet; the digit is the side. The order matters: A0 + side and B0 + side
// select a side's table, and table >= A0 separates the A and B tables from the C tables.
enum Index
{
    C0,
    C1,
    A0,
    A1,
    B0,
    B1
};

// Both sets are loaded on the first call, whichever supply is asked for, and live until the
// program ends, so the returned reference stays valid.
const Tables::TableSet& storedTables(Supply supply)
{
    static const Tables::TableSet nominal = Tables::stored(Supply::nominal);
    static const Tables::TableSet reduced = Tables::stored(Supply::reduced);
    return supply == Supply::nominal ? nominal : reduced;
}

// Picks the nearest grid point without interpolating. The grid comes from repeated additions of
// 0.1, so an exact lookup of x could miss through rounding. Asking for a point off the grid, such
// as -51.05, fails the distance check but still returns the nearest value. The table must not be
// empty.
double valueAt(const Tables::Table& t, double x)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < t.xs.size(); ++i)
        if (std::abs(t.xs[i] - x) < std::abs(t.xs[best] - x))
            best = i;
    EXPECT_NEAR(t.xs[best], x, 1e-6);
    return t.ys[best];
}

// Count and ends belong together: A0 runs from -256.0 to 119.0 in steps of 0.1, which is 3750
// steps and 3751 points. C1 of the reduced supply starts one step lower than the nominal one, at
// -2.2, and so has 1113 points, not 1112.
TEST(Amp3PushPullTablesTest, TablesHaveTheirGridsAndEndValues)
{
    struct Row
    {
        Supply supply;
        Index table;
        std::size_t count;
        double firstX, lastX, firstY, lastY;
    };
    const Row rows[] = {
        {Supply::nominal, C0, 1210, -1.9, 119.0, 0.0, 0.04072175813181503},
        {Supply::nominal, C1, 1112, -2.1, 109.0, 0.0, 0.032272185989139245},
        {Supply::nominal, A0, 3751, -256.0, 119.0, 0.0, 0.11846741778278028},
        {Supply::nominal, A1, 3891, -280.0, 109.0, 0.0, 0.10025903739648373},
        {Supply::nominal, B0, 3751, -256.0, 119.0, 460.0, 3.954795578636816},
        {Supply::nominal, B1, 3891, -280.0, 109.0, 460.0, 4.413544565249531},
        {Supply::reduced, C0, 1210, -1.9, 119.0, 0.0, 0.04073219020894915},
        {Supply::reduced, C1, 1113, -2.2, 109.0, 0.0, 0.03228066296626273},
        {Supply::reduced, A0, 3501, -231.0, 119.0, 0.0, 0.1111913519247193},
        {Supply::reduced, A1, 3611, -252.0, 109.0, 0.0, 0.09430359707447042},
        {Supply::reduced, B0, 3501, -231.0, 119.0, 414.0, 3.769643106390907},
        {Supply::reduced, B1, 3611, -252.0, 109.0, 414.0, 4.195725157422325},
    };
    for (const auto& row : rows) {
        const auto& t = storedTables(row.supply)[row.table];
        SCOPED_TRACE(::testing::Message() << (row.supply == Supply::nominal ? "nominal " : "reduced ") << row.table);
        // A wrong count stops the test here, before front() and back() are called, which are
        // undefined on an empty vector.
        ASSERT_EQ(t.xs.size(), row.count);
        ASSERT_EQ(t.ys.size(), row.count);
        // The x values are the walk's repeated additions of 0.1 from the integer low bound (A and B start on it).
        if (row.table >= A0) {
            EXPECT_EQ(t.xs.front(), row.firstX);
        }
        EXPECT_NEAR(t.xs.front(), row.firstX, 1e-9);
        EXPECT_NEAR(t.xs.back(), row.lastX, 1e-9);
        EXPECT_NEAR(t.ys.front(), row.firstY, 1e-9);
        // The tolerance is relative and leaves room for the last few bits only: for 3.9548 it is
        // about 1.6e-15.
        EXPECT_NEAR(t.ys.back(), row.lastY, 4e-16 * row.lastY);
        for (std::size_t i = 1; i < t.xs.size(); ++i)
            ASSERT_NEAR(t.xs[i] - t.xs[i - 1], 0.1, 1e-9) << i;
    }
    // Tables A and B of one side share one grid.
    for (Supply supply : {Supply::nominal, Supply::reduced})
        for (int side = 0; side < 2; ++side)
            EXPECT_EQ(storedTables(supply)[A0 + side].xs, storedTables(supply)[B0 + side].xs);
}

TEST(Amp3PushPullTablesTest, NominalTablesHaveTheirTellingValues)
{
    const auto& t = storedTables(Supply::nominal);
    // The tolerances are half a unit of the last digit written: 5e-4 for 401.718, 5e-5 for 12.0731
    // and 5e-8 for 0.0430868.
    EXPECT_NEAR(valueAt(t[B0], -51.0), 401.718, 5e-4);
    EXPECT_NEAR(valueAt(t[B0], 0.0), 12.0731, 5e-5);
    EXPECT_NEAR(valueAt(t[B1], -51.0), 386.634, 5e-4);
    EXPECT_NEAR(valueAt(t[A0], 0.0), 0.0430868, 5e-8);
    // Table A holds the screen current: at 0 V the plate draws (460 - B) / 2200, almost five times as much.
    const double plateCurrent = (460.0 - valueAt(t[B0], 0.0)) / 2200.0;
    // (460 - 12.0731) / 2200 is about 0.2036 A, while table A gives 0.0431 A, roughly 21 percent
    // of it. That keeps the next check below its limit of 25 percent.
    EXPECT_NEAR(plateCurrent, 0.204, 5e-4);
    EXPECT_LT(valueAt(t[A0], 0.0), 0.25 * plateCurrent);
}

TEST(Amp3PushPullTablesTest, CurrentsAreZeroUpToCutOffThenRiseAndPlateVoltagesFall)
{
    struct Row
    {
        Supply supply;
        Index table;
        double lastZeroX;
    };
    // A conducts above its cut-off; C starts with its one zero point.
    const Row rows[] = {{Supply::nominal, A0, -50.9}, {Supply::nominal, A1, -53.5}, {Supply::nominal, C0, -1.9},
                        {Supply::nominal, C1, -2.1},  {Supply::reduced, C0, -1.9},  {Supply::reduced, C1, -2.2}};
    for (const auto& row : rows) {
        const auto& t = storedTables(row.supply)[row.table];
        SCOPED_TRACE(::testing::Message() << row.table << " " << row.lastZeroX);
        for (std::size_t i = 0; i < t.xs.size(); ++i) {
            // The half step puts the limit between two grid points: for -50.9 it is -50.85, so
            // -50.9 must still be zero and -50.8 must already have risen. The first point of every
            // row's table lies at or below lastZeroX, so the other branch does not read index -1.
            if (t.xs[i] < row.lastZeroX + 0.05)
                ASSERT_EQ(t.ys[i], 0.0) << t.xs[i];
            else
                ASSERT_GT(t.ys[i], t.ys[i - 1]) << t.xs[i];
        }
    }
    // Table A is flat at zero below cut-off, so equal neighbours are allowed there; table B must
    // fall at every step. This pass also covers the A tables of the reduced supply, which have no
    // row above.
    for (Supply supply : {Supply::nominal, Supply::reduced}) {
        for (Index table : {A0, A1}) {
            const auto& t = storedTables(supply)[table];
            for (std::size_t i = 1; i < t.ys.size(); ++i)
                ASSERT_GE(t.ys[i], t.ys[i - 1]) << table << " " << t.xs[i];
        }
        for (Index table : {B0, B1}) {
            const auto& t = storedTables(supply)[table];
            for (std::size_t i = 1; i < t.ys.size(); ++i)
                ASSERT_LT(t.ys[i], t.ys[i - 1]) << table << " " << t.xs[i];
        }
    }
}

TEST(Amp3PushPullTablesTest, StoredTablesEqualTheProcedureBitForBit)
{
    for (Supply supply : {Supply::nominal, Supply::reduced}) {
        SCOPED_TRACE(Tables::dataHeaderPath(supply));
        const Tables::TableSet computed = Tables::compute(supply);
        for (std::size_t t = 0; t < computed.size(); ++t) {
            const auto& a = computed[t];
            const auto& b = storedTables(supply)[t];
            // memcmp takes its byte count from a alone, so the sizes must match before it may read
            // b. It compares bit patterns, so 0.0 and -0.0 would count as different.
            ASSERT_EQ(a.xs.size(), b.xs.size()) << t;
            ASSERT_EQ(a.ys.size(), b.ys.size()) << t;
            EXPECT_EQ(std::memcmp(a.xs.data(), b.xs.data(), a.xs.size() * sizeof(double)), 0) << t;
            EXPECT_EQ(std::memcmp(a.ys.data(), b.ys.data(), a.ys.size() * sizeof(double)), 0) << t;
        }
        // Opened in binary mode so that line endings are not translated before the comparison. If
        // the file cannot be opened, text stays empty and shows up as a mismatch with the emitted
        // header.
        std::ifstream file(std::string(VANTOR_SOURCE_DIR) + "/" + Tables::dataHeaderPath(supply), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(Tables::emitHeader(supply, computed), text.str());
    }
}

// Recomputes from the recipe, since the flags belong to the computed set; there is one for each
// side.
TEST(Amp3PushPullTablesTest, TheGridsPutTableCWhereTheProcedureDoes)
{
    for (Supply supply : {Supply::nominal, Supply::reduced}) {
        const Vantor::PushPullTableSet set = Vantor::PushPullTableSet::compute(Tables::recipe(supply));
        EXPECT_FALSE(set.gridCurrentStartMoved[0]);
        EXPECT_FALSE(set.gridCurrentStartMoved[1]);
    }
}

TEST(Amp3PushPullTablesTest, StageRecordsAndBiasesOfBothSupplies)
{
    struct Row
    {
        Supply supply;
        double expected[11];
        double bias;
    };
    const Row rows[] = {
        {Supply::nominal, {460.0, 454.0, 1500.0, 1000.0, 2200.0, 1.0, 1e50, 1e50, 0.0, 1.0, 0.0}, -51.0},
        {Supply::reduced, {414.0, 408.6, 1500.0, 1000.0, 2200.0, 1.0, 1e50, 1e50, 0.0, 1.0, 0.0}, -45.9},
    };
    for (const auto& row : rows) {
        // Both stage records are held against the same row, so the two sides must have equal
        // values. The order of actual must match the order of expected, because they are compared
        // by index.
        for (const auto& p : Tables::bothStageParameters(row.supply)) {
            const double actual[11] = {p.plateSupplyVoltage,
                                       p.screenSupplyVoltage,
                                       p.gridResistor,
                                       p.screenResistor,
                                       p.plateResistor,
                                       p.cathodeResistor,
                                       p.plateLoadResistor,
                                       p.cathodeLoadResistor,
                                       p.extraGridPlateCapacitance,
                                       p.reserved1,
                                       p.reserved2};
            for (int i = 0; i < 11; ++i)
                EXPECT_EQ(actual[i], row.expected[i]) << i;
        }
        EXPECT_EQ(Tables::bias(row.supply), row.bias);
    }
    // The reduced supply is the nominal one scaled by 0.9.
    EXPECT_DOUBLE_EQ(Tables::stageParameters(Supply::reduced).screenSupplyVoltage,
                     0.9 * Tables::stageParameters(Supply::nominal).screenSupplyVoltage);
    // 0.9 * -51.0 gives -45.9 only up to rounding, hence the comparison within a few units in the
    // last place.
    EXPECT_DOUBLE_EQ(Tables::bias(Supply::reduced), 0.9 * Tables::bias(Supply::nominal));
}

TEST(Amp3PushPullTablesTest, InstalledStagesAreSilentAtRestAndRespondToDrive)
{
    for (Supply supply : {Supply::nominal, Supply::reduced}) {
        Vantor::ParametricPushPullPentodeCoupledStages stages(Tables::bothStageParameters(supply),
                                                              Tables::selectedVariant, Tables::bias(supply),
                                                              Tables::phaseGain, 44100.0, false);
        // Must come before the first block. The count check below shows that the second stage
        // really holds side 1's table: 1112 points for the nominal supply, 1113 for the reduced
        // one.
        Tables::install(supply, stages);
        auto& variant = stages.getVariant(Tables::selectedVariant);
        EXPECT_EQ(variant.getSecondStage().getTransferTableC()->getInterpolator().getCount(),
                  static_cast<int>(storedTables(supply)[C1].xs.size()));
        double block[256] = {};
        stages.processBlock(block, block, 256);
        for (double v : block)
            ASSERT_EQ(v, 0.0);
        // The block is all zeros again at this point, so the sine replaces it completely. The
        // energy limit of 1.0 is loose: it proves that the stages respond, not how much they
        // amplify.
        for (int i = 0; i < 256; ++i)
            block[i] = 20.0 * std::sin(0.05 * i);
        stages.processBlock(block, block, 256);
        double energy = 0.0;
        for (double v : block)
            energy += v * v;
        EXPECT_GT(energy, 1.0);
    }
}

} // namespace
