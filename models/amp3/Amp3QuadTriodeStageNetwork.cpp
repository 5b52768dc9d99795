/*
 * Holds the component values and DC voltages of the four preamp lanes and loads them into the
 * solver. Neighbouring lanes overlap: triode B of one lane is triode A of the next, so its values
 * appear twice, such as the 39000 ohm cathode resistor in lanes 1 and 2. A change to such a stage
 * has to be made in both lanes, and the operating points must then fit the new circuit.
 */
#include "models/amp3/Amp3QuadTriodeStageNetwork.h"

#include <bit>

namespace Vantor {

namespace {

constexpr double open = 9.99e8;

// Every value is its exact decimal literal (2.2 nF is the double nearest 2.2e-9, not 2.2 * 1e-9).
constexpr std::array<TriodeStageLaneComponents, 4> lanes{{
    {402.0,    220000.0, 1800.0,   8e-11,  2.4e-12, 1e-6,   2.2e-8,   open,  2200000.0,
     520000.0, 900000.0, 100000.0, 2.2e-9, 1e-9,    2e-11,  470000.0, 406.0, 100000.0,
     1800.0,   8e-11,    2.4e-12,  1e-6,   1.0,     2.2e-8, 1470000.0},
    {406.0, 100000.0, 1800.0, 8e-11, 2.4e-12,  1e-6,    2.2e-8, open,    open, 1.0, 470000.0, 1000000.0, 0.0,
     0.0,   0.0,      1.0,    406.0, 100000.0, 39000.0, 1e-9,   2.4e-12, 0.0,  1.0, 2.2e-8,   330000.0},
    {406.0, 100000.0, 39000.0,  1e-9,  2.4e-12,  0.0,    2.2e-8, open,    open, 1.0, 1.0,    330000.0, 0.0,
     0.0,   0.0,      220000.0, 415.0, 220000.0, 1800.0, 8e-11,  2.4e-12, 1e-6, 1.0, 2.2e-8, open},
    // The cathode follower: its plate sits on the supply through 1 ohm, its cathode drives the tone stack.
    {415.0, 220000.0, 1800.0, 8e-11, 2.4e-12, 1e-6,     0.0, 1.0,     open,   1.0,     1.0,    open, 0.0,
     0.0,   0.0,      1.0,    415.0, 1.0,     100000.0, 0.0, 2.4e-12, 2.2e-7, 50000.0, 2.2e-8, open},
}};

// In lane 3 the plate reaches the follower's grid through 1 ohm links, so L3 to L6 all rest at
// 203.28 V. The follower's 204.43 V across 100000 ohm means about 2.04 mA, which drops 2 mV over
// its 1 ohm plate resistor and leaves 414.998 V.
constexpr std::array<TriodeStageLaneOperatingPoint, 4> operatingPoints{{
    {196.594132207, 1.68059346376, 0.0, 0.0, 0.0, 0.0, 277.549711719, 2.31210518907, 0.0, 0.0},
    {277.549711719, 2.31210518907, 0.0, 0.0, 0.0, 0.0, 394.055830599, 4.65822606624, 0.0, 0.0},
    {394.055830599, 4.65822606624, 0.0, 0.0, 0.0, 0.0, 203.280029798, 1.73225430165, 0.0, -30.3628134479},
    {203.280029798, 1.73225430165, 203.280029798, 203.280029798, 203.280029798, 203.280029798, 414.997955706,
     204.429378371, 0.0, 63.8879055049},
}};

} // namespace

QuadTriodeStageNetwork::QuadTriodeStageNetwork(const VectorizedTriodeModelSet& tubeA,
                                               const VectorizedTriodeModelSet& tubeB) noexcept
{
    solver.setModelSet(0, &tubeA);
    solver.setModelSet(1, &tubeB);
    for (int lane = 0; lane < laneCount; ++lane)
        setLaneComponents(lane, constructionComponents(lane));
    for (int lane = 0; lane < laneCount; ++lane)
        setLaneOperatingPoint(lane, constructionOperatingPoint(lane), true);
}

void QuadTriodeStageNetwork::reset() noexcept
{
    solver.reset();
    // Lanes 0 to 2 rest with 0 V at L6, so zero inputs match that state; otherwise grid voltages
    // from before the reset would enter lanes 1 to 3 at the next sample.
    laneInputs.fill(0.0f);
}

const TriodeStageLaneComponents& QuadTriodeStageNetwork::constructionComponents(int lane) noexcept
{
    // The index is not checked, so lane must be 0 to 3.
    return lanes[static_cast<std::size_t>(lane)];
}

const TriodeStageLaneOperatingPoint& QuadTriodeStageNetwork::constructionOperatingPoint(int lane) noexcept
{
    return operatingPoints[static_cast<std::size_t>(lane)];
}

} // namespace Vantor
