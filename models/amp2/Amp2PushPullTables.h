#pragma once

#include "dsp/PushPullTableSet.h"

#include <array>

namespace Vantor {

/** Amp 2's output tubes: the two pentode stage records, the grids on which their static characteristics are
    tabulated, and the stored tables that the push-pull stages play instead of solving the pentodes at run time.
    The tables come from the library's push-pull table procedure (PushPullTableSet) for the selected tube set.
    Everything here runs on the thread that builds the amplifier or in the generator tool.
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

/** Records, tube set, bias, phase gain and grids: first tube -270..466 V with table C from -1.9 V, second tube
    -294..386 V with table C from -2.1 V. */
PushPullTableRecipe recipe() noexcept;

/** How the generated header names itself (generator, namespace, array prefix). */
PushPullHeaderNames headerNames();

/** The checked-in tables in PushPullTableSet order (first C, second C, first A, second A, first B, second B). */
std::array<PushPullTableView, PushPullTableSet::tableCount> stored() noexcept;

/** Installs the stored tables in the selected tube set's two stages and primes the output blocker. Allocates. */
void install(ParametricPushPullPentodeCoupledStages& stages);

} // namespace Amp2PushPullTables

} // namespace Vantor
