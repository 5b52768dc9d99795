#pragma once

#include "dsp/BasePentodeStage.h"
#include "dsp/PushPullTableSet.h"

#include <array>
#include <string>
#include <vector>

namespace Vantor {

class ParametricPushPullPentodeCoupledStages;

/** Amp 1's output tubes: the two pentode stage records, the grids on which their static characteristics are
    tabulated, and the stored tables that replace the stages' computed ones.

    The tables are the library's loaded-stage solves of the selected tube set (variant 1) along a 0.1 V grid: table A
    the screen current, B the plate voltage, C the grid current from one step below the first conducting input. The
    grids are fixed here rather than found by the stages' own limit walk, so that stored and regenerated data agree.
    Everything here runs on the thread that builds the amplifier; compute and install allocate.
*/
namespace Amp1PushPullTables {

/** Grid bias of both tubes (V) and the second tube's drive relative to the first. */
inline constexpr double bias = -54.0;
inline constexpr double phaseGain = -1.06;
/** The tube set of the push-pull stages whose stages carry the stored tables. */
inline constexpr int selectedVariant = 1;

/** One tube's stage record: 502 V plate, 498 V screen, Rg 2200, Rs 100, Rp 2200, Rk 1 ohm, both load resistors
    open (1e50), no extra grid-plate capacitance. The two spare values, read by no computation, are 0. */
PentodeStageParameters stageParameters() noexcept;

/** Both tubes' records (identical). */
std::array<PentodeStageParameters, 2> bothStageParameters() noexcept;

/** Grid of stage 0 (first tube: -283 .. 147 V, table C from -1.9 V) or 1 (second tube: -308 .. 132 V, table C
    from -2.1 V). The table-C starts are where the procedure itself puts them. */
PushPullTableGrid grid(int stage) noexcept;

/** Everything the tables depend on: both records, the tube set, bias, phase gain and the two grids. */
PushPullTableRecipe recipe() noexcept;

/** One table: x ascending at 0.1 V as accumulated by the solve walk, y the solved quantity. */
using Table = PushPullTableSet::Table;

/** The six tables in the order first C, second C, first A, second A, first B, second B. */
using TableSet = std::array<Table, PushPullTableSet::tableCount>;

/** The names the generated header uses. */
PushPullHeaderNames headerNames();

/** Runs the table procedure for both stages of the selected tube set on their grids. Slow (about ten thousand
    Newton solves); allocates. */
TableSet compute();

/** The stored tables (the checked-in data). Allocates. */
TableSet stored();

/** The C++ header text that holds a table set; every value round-trips bit for bit. */
std::string emitHeader(const TableSet& tables);

/** Installs the stored tables in the selected tube set's two stages (C, then A, then B of each stage) and primes
    the stage set's output blocker. Allocates. */
void install(ParametricPushPullPentodeCoupledStages& stages);

} // namespace Amp1PushPullTables

} // namespace Vantor
