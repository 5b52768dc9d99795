/*
 * Loads the component values and rest voltages of the four lead stages into the four-lane solver
 * at construction. Neighbouring records overlap: a lane's second triode repeats the next lane's
 * first, resting for example at 217.438 V on the plate between lanes 0 and 1, so a change to one
 * stage must be carried into both records.
 */
#include "models/amp1/Amp1LeadStages.h"

#include "models/amp1/Amp1TubeModels.h"

namespace Vantor {

namespace {

constexpr double pF = 1e-12, nF = 1e-9, uF = 1e-6, k = 1e3, M = 1e6;
// Fills resistor slots that a lane does not use, so four different stages can share one netlist.
constexpr double open = 9.99e8;

// Lanes 0 to 2 end in the next stage's divider (RLOAD = its RU + RL); lane 3 ends in the first shared stage.
constexpr std::array<Amp1LeadStageValues, 4> laneValues{{
    {309,      220 * k, 1.8 * k, 40 * pF, 1.4 * pF, 1 * uF,  22 * nF, 1 * M,    470 * k, 474 * k, 100 * k, 1 * M,
     2.2 * nF, 1 * nF,  470 * k, 309,     100 * k,  1.8 * k, 40 * pF, 1.4 * pF, 1 * uF,  22 * nF, 1.47 * M},
    {309, 100 * k, 1.8 * k, 40 * pF, 1.4 * pF, 1 * uF, 22 * nF, open,     1, 470 * k, 1 * M,  open,
     0,   0,       1,       309,     100 * k,  39 * k, 1 * nF,  1.4 * pF, 0, 22 * nF, 330 * k},
    {309, 100 * k, 39 * k,  1 * nF, 1.4 * pF, 0,       22 * nF, open,     1,      1,       330 * k, open,
     0,   0,       220 * k, 326,    220 * k,  1.8 * k, 40 * pF, 1.4 * pF, 1 * uF, 22 * nF, 1.1 * M},
    {326, 220 * k, 1.8 * k, 40 * pF, 1.4 * pF, 1 * uF,  22 * nF, open,     1, 1 * M,   100 * k, open,
     0,   0,       1,       326,     220 * k,  2.2 * k, 40 * pF, 1.4 * pF, 0, 22 * nF, 1 * M},
}};

// Operating points of the plate and cathode nodes; every other node rests at 0 V.
constexpr std::array<std::array<double, 9>, 4> restVoltages{{
    {160.1407796006153, 1.21793907599523, 0, 0, 0, 0, 217.4380175378327, 1.648115684319173, 0},
    {217.4380175378295, 1.648115684319149, 0, 0, 0, 0, 300.831271918305, 3.185803951868377, 0},
    {300.8312719182867, 3.185803951868209, 0, 0, 0, 0, 168.99971982290865, 1.284547746903338, 0},
    {168.99971982290882, 1.284547746903341, 0, 0, 0, 0, 181.50514004104463, 1.444948599589357, 0},
}};

} // namespace

Amp1LeadStages::Amp1LeadStages() noexcept
{
    solver.setModelSet(0, &Amp1TubeModels::leadTriode1);
    solver.setModelSet(1, &Amp1TubeModels::leadTriode2);
    // Each call with resetNow true returns all lanes to rest, so only the last pass, for lane 3,
    // resets with the complete set of rest voltages in place.
    for (int lane = 0; lane < laneCount; ++lane) {
        setLaneValues(lane, laneValues[static_cast<std::size_t>(lane)]);
        setLaneRestVoltages(lane, restVoltages[static_cast<std::size_t>(lane)].data(), true);
    }
}

// The lane must be 0 to 3, as the index is unchecked; the reference is to constant data that lasts
// for the whole program.
const Amp1LeadStageValues& Amp1LeadStages::storedLaneValues(int lane) noexcept
{
    return laneValues[static_cast<std::size_t>(lane)];
}

const std::array<double, Amp1LeadCircuit::nodeCount>& Amp1LeadStages::storedRestVoltages(int lane) noexcept
{
    return restVoltages[static_cast<std::size_t>(lane)];
}

} // namespace Vantor
