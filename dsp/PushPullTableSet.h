#pragma once

#include "dsp/BasePentodeStage.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace Vantor {

class ParametricPushPullPentodeCoupledStages;

/** Where one output tube's static characteristics are tabulated: tables A (screen current) and B (plate voltage)
    over low .. high (V) in 0.1 V steps, table C (grid current) from gridCurrentStart (V) up to high. */
struct PushPullTableGrid
{
    double low = 0.0;
    double high = 0.0;
    /** Where table C begins; NaN leaves it where the procedure puts it (one step below the first input that draws
        grid current). */
    double gridCurrentStart = 0.0;
};

/** Everything a push-pull table set depends on: the two stage records (first and second tube), the tube set whose
    two stages are tabulated, the grid bias and phase gain the push-pull stages are built with, and one grid per
    tube. */
struct PushPullTableRecipe
{
    std::array<PentodeStageParameters, 2> stages{};
    int variant = 1;
    double bias = 0.0;
    double phaseGain = -1.0;
    std::array<PushPullTableGrid, 2> grids{};
};

/** A stored table: x and y arrays of count points each (checked-in constant data, not owned). */
struct PushPullTableView
{
    const double* xs = nullptr;
    const double* ys = nullptr;
    std::size_t count = 0;
};

/** How a generated header names itself: the generator named in its first line, the namespace that holds the arrays
    and a prefix for the array names (the names are prefix + "firstGridCurrentX" and so on). */
struct PushPullHeaderNames
{
    std::string generator;
    std::string nameSpace;
    std::string arrayPrefix;
};

/** The six lookup tables of a push-pull pair's two pentode stages, as the amplifiers store them instead of letting
    the stages compute them at construction: table A the screen current, B the plate voltage, C the grid current, of
    the loaded stage solved along a 0.1 V input grid. The grids are fixed by the model rather than found by the
    stages' own limit walk, so that stored and regenerated data agree.

    Order of the tables: first C, second C, first A, second A, first B, second B (Index). Everything here runs on the
    thread that builds an amplifier or in a generator tool; all of it allocates.
*/
class PushPullTableSet
{
public:
    enum Index
    {
        firstGridCurrent,
        secondGridCurrent,
        firstScreenCurrent,
        secondScreenCurrent,
        firstPlateVoltage,
        secondPlateVoltage
    };
    static constexpr int tableCount = 6;

    /** One table: x ascending at 0.1 V as accumulated by the solve walk, y the solved quantity. */
    struct Table
    {
        std::vector<double> xs;
        std::vector<double> ys;
    };

    std::array<Table, tableCount> tables;

    /** Per tube: true when the grid's gridCurrentStart moved table C away from where the procedure put it (leading
        points with no grid current added as 0, or dropped). */
    std::array<bool, 2> gridCurrentStartMoved{};

    /** Runs the table procedure for both stages of recipe.variant on their grids. Slow (one Newton solve per grid
        point); allocates. */
    static PushPullTableSet compute(const PushPullTableRecipe& recipe);

    /** Copies stored tables (in Index order). Allocates. */
    static PushPullTableSet fromViews(const std::array<PushPullTableView, tableCount>& views);

    /** The C++ header text that holds the set as std::array constants; every value round-trips bit for bit. */
    std::string emitHeader(const PushPullHeaderNames& names) const;

    /** Installs stored tables (in Index order) in the two stages of the given tube set (C, then A, then B, first
        tube before second) and primes the output blockers (updateOperatingPoints). Allocates. */
    static void install(ParametricPushPullPentodeCoupledStages& stages, int variant,
                        const std::array<PushPullTableView, tableCount>& views);

    /** The body of a generator tool: computes the set, writes its header to argv[1] (standard output without an
        argument) and notes a moved table-C start on standard error. Returns the process exit code. */
    static int runGenerator(const PushPullTableRecipe& recipe, const PushPullHeaderNames& names, int argc, char** argv);

    /** The base name of table t (without the prefix and the "X" / "Y" ending). */
    static const char* tableName(int t) noexcept;
};

/** A view of a pair of stored arrays of equal length. */
template <std::size_t N>
PushPullTableView viewOf(const std::array<double, N>& xs, const std::array<double, N>& ys) noexcept
{
    return {xs.data(), ys.data(), N};
}

} // namespace Vantor
