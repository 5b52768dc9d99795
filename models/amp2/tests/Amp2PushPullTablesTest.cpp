/*
 * Checks the stored push-pull tables from three sides: their shape and selected values, their
 * physical behaviour along the grid, and their equality with a fresh run of the procedure that
 * makes them. The tests read one shared table set, built from the stored views on first use, and
 * look values up by grid position. The last comparison also covers the text of the data header, so
 * recipe, procedure and stored file have to change together.
 */
#include "models/amp2/Amp2PushPullTables.h"

#include "dsp/ParametricPushPullPentodeCoupledStages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace Tables = Vantor::Amp2PushPullTables;
using Vantor::PushPullTableSet;

// These values index PushPullTableSet::tables and the columns of the value rows below, so their
// order must match both. The B tables must stay last, since t >= FirstB selects the plate-voltage
// tolerance.
enum Index
{
    FirstC,
    SecondC,
    FirstA,
    SecondA,
    FirstB,
    SecondB
};

const std::array<PushPullTableSet::Table, PushPullTableSet::tableCount>& storedTables()
{
    static const PushPullTableSet set = PushPullTableSet::fromViews(Tables::stored());
    return set.tables;
}

// The table's value at grid point x, when x lies on the table's grid.
std::optional<double> at(const PushPullTableSet::Table& t, double x)
{
    // For a table starting at -270, x = -45 gives 225 / 0.1 = 2250, the entry's index. For one
    // starting at -1.9, x = -60 gives -581 and so no value. The 1e-6 check rejects points between
    // grid steps yet tolerates the small drift of the stored positions.
    const double position = (x - t.xs.front()) / 0.1;
    const long k = std::lround(position);
    if (k < 0 || k >= static_cast<long>(t.xs.size()) || std::abs(t.xs[static_cast<std::size_t>(k)] - x) > 1e-6)
        return std::nullopt;
    return t.ys[static_cast<std::size_t>(k)];
}

TEST(Amp2PushPullTablesTest, TablesSpanTheirGrids)
{
    struct Row
    {
        Index table;
        std::size_t count;
        double firstX, lastX;
    };
    // The count is the span in 0.1 steps plus one: (466.0 + 1.9) / 0.1 + 1 = 4680.
    const Row rows[] = {{FirstC, 4680, -1.9, 466.0},    {SecondC, 3882, -2.1, 386.0},  {FirstA, 7361, -270.0, 466.0},
                        {SecondA, 6801, -294.0, 386.0}, {FirstB, 7361, -270.0, 466.0}, {SecondB, 6801, -294.0, 386.0}};
    for (const auto& row : rows) {
        const auto& t = storedTables()[row.table];
        SCOPED_TRACE(row.table);
        // Fatal, because the loop below takes its expected end from this size.
        ASSERT_EQ(t.xs.size(), row.count);
        ASSERT_EQ(t.ys.size(), row.count);
        // Every entry sits within 4e-11 V of its 0.1 V grid point, as the solve walk accumulates the steps.
        for (std::size_t i = 0; i < t.xs.size(); ++i)
            ASSERT_NEAR(t.xs[i], row.firstX + 0.1 * static_cast<double>(i), 4e-11) << i;
        EXPECT_NEAR(t.xs.back(), row.lastX, 4e-11);
    }
    EXPECT_EQ(storedTables()[FirstC].ys.front(), 0.0);
    EXPECT_EQ(storedTables()[SecondC].ys.front(), 0.0);
}

TEST(Amp2PushPullTablesTest, TellingRowsHaveTheirValues)
{
    struct Row
    {
        double x;
        double values[6]; // C1, C2, A1, A2, B1, B2; NaN where the table has no such row
    };
    const double none = std::nan("");
    const Row rows[] = {
        {-270.0, {none, none, 0.0, 0.0, 480.0, 480.0}},
        {-60.0, {none, none, 0.0, 0.0, 446.75184, 432.99079}},
        {-45.0, {none, none, 0.0038783, 0.0051842, 329.45034, 310.50121}},
        {-30.0, {none, none, 0.016391, 0.016188, 96.294733, 102.05328}},
        {0.0, {4.689e-7, 8.072e-7, 0.051767, 0.044609, 8.4833969, 9.7589205}},
        {100.0, {0.0084469, 0.0081892, 0.073766, 0.064545, 5.7226237, 6.2964678}},
        {386.0, {0.033664, 0.032503, 0.12814, 0.11765, 3.3801556, 3.4884205}},
        {466.0, {0.040798, none, 0.14327, none, 3.0737642, none}},
    };
    for (const auto& row : rows) {
        for (int t = 0; t < 6; ++t) {
            SCOPED_TRACE(testing::Message() << row.x << " table " << t);
            const auto value = at(storedTables()[static_cast<std::size_t>(t)], row.x);
            if (std::isnan(row.values[t])) {
                EXPECT_FALSE(value.has_value());
                continue;
            }
            ASSERT_TRUE(value.has_value());
            // The printed values carry five significant digits (eight for the plate voltages).
            EXPECT_NEAR(*value, row.values[t], (t >= FirstB ? 5e-8 : 5e-5) * std::max(1.0, std::abs(row.values[t])));
        }
    }
}

TEST(Amp2PushPullTablesTest, ScreenCurrentIsZeroUpToCutOffAndPlateVoltageNeverRises)
{
    struct Row
    {
        Index table;
        double lastZeroX;
    };
    const Row rows[] = {{FirstA, -53.2}, {SecondA, -55.9}, {FirstC, -1.9}, {SecondC, -2.1}};
    for (const auto& row : rows) {
        const auto& t = storedTables()[row.table];
        SCOPED_TRACE(row.table);
        for (std::size_t i = 0; i < t.xs.size(); ++i) {
            // The half step keeps drift from moving the last zero entry across the limit: for
            // -53.2 the limit is -53.15, so -53.1 already belongs to the rising part. The first
            // entry of each table falls in the zero branch, which keeps i - 1 valid.
            if (t.xs[i] < row.lastZeroX + 0.05)
                ASSERT_EQ(t.ys[i], 0.0) << t.xs[i];
            else
                ASSERT_GE(t.ys[i], t.ys[i - 1]) << t.xs[i];
        }
    }
    // Starts at 1 because the first entry is exactly zero; from there on the current must be truly
    // positive.
    for (std::size_t i = 1; i < storedTables()[FirstC].ys.size(); ++i)
        ASSERT_GT(storedTables()[FirstC].ys[i], 1e-18);
    for (Index b : {FirstB, SecondB}) {
        const auto& t = storedTables()[b];
        for (std::size_t i = 1; i < t.ys.size(); ++i)
            ASSERT_LE(t.ys[i], t.ys[i - 1]) << b << " " << t.xs[i];
    }
    // Dereferencing is valid because -45 lies on both grids, at index 2250 and 2490. The
    // difference is the resting input that the push-pull stage's output blocker is expected to
    // hold.
    const double difference = *at(storedTables()[FirstB], -45.0) - *at(storedTables()[SecondB], -45.0);
    EXPECT_NEAR(difference, 18.949132, 5e-7);
}

TEST(Amp2PushPullTablesTest, StoredTablesEqualTheProcedureBitForBit)
{
    const PushPullTableSet computed = PushPullTableSet::compute(Tables::recipe());
    // The grids' table C starts are where the procedure puts them.
    EXPECT_FALSE(computed.gridCurrentStartMoved[0]);
    EXPECT_FALSE(computed.gridCurrentStartMoved[1]);
    for (std::size_t t = 0; t < computed.tables.size(); ++t) {
        const auto& a = computed.tables[t];
        const auto& b = storedTables()[t];
        // The byte comparisons read as many bytes as this size gives, so a mismatch must stop the
        // test first.
        ASSERT_EQ(a.xs.size(), b.xs.size()) << t;
        // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(a.xs.data(), b.xs.data(), a.xs.size() * sizeof(double)), 0) << t;
        EXPECT_EQ(std::memcmp(a.ys.data(), b.ys.data(), a.ys.size() * sizeof(double)), 0) << t;
    }
    // Opened in binary mode so that no line ending is translated before the text is compared. A
    // change to the recipe or to emitHeader() needs a regenerated header for this to hold.
    std::ifstream file(std::string(VANTOR_SOURCE_DIR) + "/models/amp2/Amp2PushPullTableData.h", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(computed.emitHeader(Tables::headerNames()), text.str());
}

TEST(Amp2PushPullTablesTest, StageRecordsAreDefinedThroughout)
{
    const auto p = Tables::stageParameters();
    const double expected[11] = {480.0, 474.0, 10000.0, 100.0, 2500.0, 1.0, 1e50, 1e50, 0.0, 0.0, 0.0};
    // Listed in the same order as the expected values; the reserved fields are included so that
    // they too must hold a defined zero.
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
