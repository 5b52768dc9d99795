#pragma once

#include "dsp/BasePentodeStage.h"
#include "dsp/PushPullTableSet.h"

#include <array>
#include <string>

namespace Vantor {

class ParametricPushPullPentodeCoupledStages;

/** Amp 3's output tubes for its two supply settings: the stage records, the grids on which the static characteristics
    are tabulated, and the stored tables that replace the stages' computed ones.

    The tables are the library's loaded-stage solves of the selected tube set (variant 1) along a 0.1 V grid: table A
    the screen current, B the plate voltage, C the grid current from one step below the first conducting input. The
    grids are fixed here rather than found by the stages' own limit walk, so that stored and regenerated data agree.
    Everything here runs on the thread that builds the amplifier; compute, stored and install allocate.
*/
namespace Amp3PushPullTables {

/** The two supply settings: the reduced one is the nominal one with both supplies and the bias scaled by 0.9. */
enum class Supply
{
    nominal,
    reduced
};

/** The second tube's drive relative to the first. */
inline constexpr double phaseGain = -1.06;
/** The tube set of the push-pull stages whose stages carry the stored tables; the only one ever run. */
inline constexpr int selectedVariant = 1;

/** Grid bias of both tubes (V): -51 nominal, -45.9 reduced. */
double bias(Supply supply) noexcept;

/** One tube's stage record: plate and screen supplies (460/454 V nominal, 414/408.6 V reduced), Rg 1500, Rs 1000,
    Rp 2200, Rk 1 ohm, both load resistors open (1e50), no extra grid-plate capacitance. No computation reads the two
    spare values; the stage stores each with its reciprocal, so the first is 1 and the second 0. */
PentodeStageParameters stageParameters(Supply supply) noexcept;

/** Both tubes' records (identical). */
std::array<PentodeStageParameters, 2> bothStageParameters(Supply supply) noexcept;

/** Grid of side 0 (first tube) or 1 (second tube): tables A and B over -256 .. 119 V and -280 .. 109 V (nominal),
    -231 .. 119 V and -252 .. 109 V (reduced); table C from -1.9 and -2.1 V (nominal), -1.9 and -2.2 V (reduced),
    which is where the procedure itself puts them. */
PushPullTableGrid grid(Supply supply, int side) noexcept;

/** Everything a supply's tables depend on: both records, the tube set, bias, phase gain and the two grids. */
PushPullTableRecipe recipe(Supply supply) noexcept;

/** The names the supply's generated header uses. */
PushPullHeaderNames headerNames(Supply supply);

/** The checked-in header of a supply's tables, relative to the repository root. */
const char* dataHeaderPath(Supply supply) noexcept;

/** One table: x ascending at 0.1 V as accumulated by the solve walk, y the solved quantity. */
using Table = PushPullTableSet::Table;

/** The six tables of one supply in installation order: C side 0, C side 1, A side 0, A side 1, B side 0, B side 1. */
using TableSet = std::array<Table, PushPullTableSet::tableCount>;

/** Runs the table procedure for both sides of the selected tube set on their grids. Slow (about fifteen thousand
    Newton solves); allocates. */
TableSet compute(Supply supply);

/** The stored tables (the checked-in data). Allocates. */
TableSet stored(Supply supply);

/** The C++ header text that holds a supply's tables; every value round-trips bit for bit. */
std::string emitHeader(Supply supply, const TableSet& tables);

/** Installs the supply's stored tables in the selected tube set's two stages (C side 0, C side 1, A side 0, A side 1,
    B side 0, B side 1) and primes the stage set's output blockers. Allocates. */
void install(Supply supply, ParametricPushPullPentodeCoupledStages& stages);

} // namespace Amp3PushPullTables

} // namespace Vantor
