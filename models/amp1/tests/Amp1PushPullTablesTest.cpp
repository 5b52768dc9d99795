/*
 * Checks the six push-pull transfer tables from four sides: fixed values on their grids, their
 * shape, bit equality with the computing procedure and the generated header text, and behaviour
 * once installed in a pair of coupled stages. The table cases read one shared set through
 * storedTables(), picked by Index, so a changed table can show up in several of them at once. A
 * last case pins the stage parameters.
 */
#include "models/amp1/Amp1PushPullTables.h"

#include "dsp/ParametricPushPullPentodeCoupledStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace Tables = Vantor::Amp1PushPullTables;

// The order must match the order inside TableSet, since these values index it directly: FirstC
// reads element 0 and SecondB element 5.
enum Index
{
    FirstC,
    SecondC,
    FirstA,
    SecondA,
    FirstB,
    SecondB
};

// Builds one set on the first call and hands out the same object afterwards, so references into it
// stay valid between tests.
const Tables::TableSet& storedTables()
{
    static const Tables::TableSet tables = Tables::stored();
    return tables;
}

// Scans the whole grid for the closest x; on a tie the earlier entry wins, as the comparison is
// strict. Grid points carry rounding remainders, so no x need equal 0 or 50 exactly. For FirstC, 0
// lies 19 steps of 0.1 above -1.9, which gives index 19.
std::size_t nearest(const Tables::Table& t, double x)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < t.xs.size(); ++i)
        if (std::abs(t.xs[i] - x) < std::abs(t.xs[best] - x))
            best = i;
    return best;
}

TEST(Amp1PushPullTablesTest, TablesHaveTheirGridsAndPrintedValues)
{
    struct Row
    {
        Index table;
        std::size_t count;
        double firstX, lastX, firstY, nearZeroY, atFiftyY, lastY;
    };
    // A zero marks a value that is not fixed (table B's at 50 V).
    const Row rows[] = {
        {FirstC, 1490, -1.900000000004162, 146.99999999999176, 0.0, 2.8566267586278437e-07, 0.012756950667586796,
         0.040558650284211045},
        {SecondC, 1342, -2.099999999998472, 131.9999999999983, 0.0, 5.418474728889151e-07, 0.011565985903465314,
         0.032367944002637226},
        {FirstA, 4301, -283.0, 146.99999999999176, 0.0, 0.05537847179701487, 0.0, 0.14756438381195267},
        {SecondA, 4401, -308.0, 131.9999999999983, 0.0, 0.04757308161239223, 0.0, 0.12111170304644248},
        {FirstB, 4301, -283.0, 146.99999999999176, 501.99999999999636, 9.723050553452808, 0.0, 3.543304446661056},
        {SecondB, 4401, -308.0, 131.9999999999983, 501.9999999999956, 11.384099964802642, 0.0, 4.039821137743802},
    };
    for (const auto& row : rows) {
        const auto& t = storedTables()[row.table];
        SCOPED_TRACE(row.table);
        // The count has to agree with the ends and the 0.1 spacing: FirstC runs from -1.9 to
        // 147.0, which is 1489 steps and so 1490 points.
        ASSERT_EQ(t.xs.size(), row.count);
        ASSERT_EQ(t.ys.size(), row.count);
        EXPECT_EQ(t.xs.front(), row.firstX);
        EXPECT_EQ(t.xs.back(), row.lastX);
        EXPECT_DOUBLE_EQ(t.ys.front(), row.firstY);
        EXPECT_DOUBLE_EQ(t.ys.back(), row.lastY);
        EXPECT_NEAR(t.ys[nearest(t, 0.0)], row.nearZeroY, 1e-6 * row.nearZeroY);
        // Runs for the two C rows alone, as the A and B rows carry 0 here.
        if (row.atFiftyY != 0.0) {
            EXPECT_EQ(t.ys[nearest(t, 50.0)], row.atFiftyY);
        }
        for (std::size_t i = 1; i < t.xs.size(); ++i)
            ASSERT_NEAR(t.xs[i] - t.xs[i - 1], 0.1, 1e-9) << i;
    }
    // The printed near-zero values are rounded for table C.
    EXPECT_NEAR(storedTables()[FirstC].ys[nearest(storedTables()[FirstC], 0.0)], 2.856627e-07, 5e-14);
    EXPECT_NEAR(storedTables()[SecondC].ys[nearest(storedTables()[SecondC], 0.0)], 5.418475e-07, 5e-14);
}

TEST(Amp1PushPullTablesTest, ScreenCurrentIsZeroUpToCutOffAndTablesAreMonotonic)
{
    struct Row
    {
        Index table;
        double lastZeroX;
    };
    const Row rows[] = {{FirstA, -55.9}, {SecondA, -58.7}, {FirstC, -1.9}, {SecondC, -2.1}};
    for (const auto& row : rows) {
        const auto& t = storedTables()[row.table];
        SCOPED_TRACE(row.table);
        for (std::size_t i = 0; i < t.xs.size(); ++i) {
            // The added 0.05 is half a grid step, so rounding in x cannot move the boundary: for
            // FirstA the point at -55.9 must be zero and the one at -55.8 positive. The first
            // point of each row falls in this branch, which keeps the i - 1 below from reaching
            // before the array.
            if (t.xs[i] < row.lastZeroX + 0.05)
                ASSERT_EQ(t.ys[i], 0.0) << t.xs[i];
            else
                ASSERT_GT(t.ys[i], t.ys[i - 1]) << t.xs[i];
        }
    }
    for (Index b : {FirstB, SecondB}) {
        const auto& t = storedTables()[b];
        for (std::size_t i = 1; i < t.ys.size(); ++i)
            ASSERT_LT(t.ys[i], t.ys[i - 1]) << b << " " << t.xs[i];
    }
}

TEST(Amp1PushPullTablesTest, StoredTablesEqualTheProcedureBitForBit)
{
    const Tables::TableSet computed = Tables::compute();
    for (std::size_t t = 0; t < computed.size(); ++t) {
        const auto& a = computed[t];
        const auto& b = storedTables()[t];
        ASSERT_EQ(a.xs.size(), b.xs.size()) << t;
        // memcmp is stricter than == here, as it also tells 0.0 from -0.0.
        EXPECT_EQ(std::memcmp(a.xs.data(), b.xs.data(), a.xs.size() * sizeof(double)), 0) << t;
        EXPECT_EQ(std::memcmp(a.ys.data(), b.ys.data(), a.ys.size() * sizeof(double)), 0) << t;
    }
    // Binary mode keeps the line endings as they are on disk, so the text is compared byte for
    // byte.
    std::ifstream file(std::string(VANTOR_SOURCE_DIR) + "/models/amp1/Amp1PushPullTableData.h", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(Tables::emitHeader(computed), text.str());
}

TEST(Amp1PushPullTablesTest, InstalledStagesGiveSilenceAtRest)
{
    Vantor::ParametricPushPullPentodeCoupledStages stages(Tables::bothStageParameters(), Tables::selectedVariant,
                                                          Tables::bias, Tables::phaseGain, 44100.0, false);
    Tables::install(stages);
    auto& variant = stages.getVariant(Tables::selectedVariant);
    EXPECT_EQ(variant.getFirstStage().getTransferTableB()->getInterpolator().getY().front(), 501.99999999999636);
    EXPECT_EQ(variant.getSecondStage().getTransferTableC()->getInterpolator().getCount(), 1342);
    double block[256] = {};
    // Input and output are the same buffer, so the stages are exercised in place.
    stages.processBlock(block, block, 256);
    for (double v : block)
        ASSERT_EQ(v, 0.0);
    // A drive moves the output; resetting returns the primed rest.
    for (int i = 0; i < 256; ++i)
        block[i] = 20.0 * std::sin(0.05 * i);
    stages.processBlock(block, block, 256);
    double energy = 0.0;
    for (double v : block)
        energy += v * v;
    EXPECT_GT(energy, 1.0);
    stages.reset();
    double silence[16] = {};
    stages.processBlock(silence, silence, 16);
    for (double v : silence)
        EXPECT_EQ(v, 0.0);
}

TEST(Amp1PushPullTablesTest, StageRecordsAreDefinedThroughout)
{
    const auto p = Tables::stageParameters();
    const double expected[11] = {502.0, 498.0, 2200.0, 100.0, 2200.0, 1.0, 1e50, 1e50, 0.0, 0.0, 0.0};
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
        EXPECT_EQ(actual[i], expected[i]) << i;
}

} // namespace
