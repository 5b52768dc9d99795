#pragma once

#include "dsp/BasePentodeStage.h"

#include <array>
#include <string>
#include <vector>

namespace Vantor {

class ParametricPushPullPentodeCoupledStages;

/** Amp 2's output tubes: the two pentode stage records, the grids on which their static characteristics are
    tabulated, and the stored tables that the push-pull stages play instead of solving the pentodes at run time.

    The tables are the library's loaded-stage solves of the selected tube set (variant 1) along a 0.1 V grid: table A
    the screen current, B the plate voltage, C the grid current from one step below the first conducting input. The
    grids are fixed here rather than found by the stages' own limit walk, so that stored and regenerated data agree.
    Everything here runs on the thread that builds the amplifier; compute and install allocate.
*/
namespace Amp2PushPullTables {

/** Grid bias of both tubes (V) and the second tube's drive relative to the first. */
inline constexpr double bias = -45.0;
inline constexpr double phaseGain = -1.06;
/** The tube set of the push-pull stages whose stages carry the stored tables. */
inline constexpr int selectedVariant = 1;

/** One tube's stage record: 480 V plate, 474 V screen, Rg 10 kOhm, Rs 100, Rp 2500, Rk 1 ohm, both load resistors
    open (1e50), no extra grid-plate capacitance; the two spare values are 0. */
PentodeStageParameters stageParameters() noexcept;

/** Both tubes' records (identical). */
std::array<PentodeStageParameters, 2> bothStageParameters() noexcept;

/** Lowest and highest grid input (V) of stage 0 (first tube) or 1 (second tube). */
struct Grid
{
    double low;
    double high;
};
Grid grid(int stage) noexcept;

/** One table: x ascending at 0.1 V as accumulated by the solve walk, y the solved quantity. */
struct Table
{
    std::vector<double> xs;
    std::vector<double> ys;
};

/** The six tables in the order first C, second C, first A, second A, first B, second B. */
using TableSet = std::array<Table, 6>;

/** Runs the table procedure for both stages of the selected tube set on their grids. Slow (about fourteen thousand
    Newton solves); allocates. */
TableSet compute();

/** The stored tables (the checked-in data). Allocates. */
TableSet stored();

/** The C++ header text that holds a table set; every value round-trips bit for bit. */
std::string emitHeader(const TableSet& tables);

/** Installs the stored tables in the selected tube set's two stages (C of both, then A of both, then B of both)
    and primes the stage set's output blocker. Allocates. */
void install(ParametricPushPullPentodeCoupledStages& stages);

} // namespace Amp2PushPullTables

} // namespace Vantor
