/*
 * Holds the component records and resting voltages of the four rhythm lanes and loads both into
 * the solver when the stages are built. The second triode of lanes 0 to 2 repeats the first triode
 * of the lane after it, so a stage is solved together with the load it drives. A change to the
 * first triode of lanes 1 to 3 therefore has to be made in the record before it too, and the rest
 * voltages solved again.
 */
#include "models/amp1/Amp1RhythmStages.h"

#include "models/amp1/Amp1TubeModels.h"

namespace Vantor {

namespace {

constexpr double pF = 1e-12, nF = 1e-9, uF = 1e-6, k = 1e3, M = 1e6;
// Stands for a resistor that is not fitted. With 1 ohm for RA and RB it leaves X1 to X3
// practically one node, so lane 1 is a plain 470k/180k divider passing 180/650, about 0.28, of the
// voltage at X3.
constexpr double open = 9.99e8;

// Lanes 0 to 2 end in the next stage's divider (RLOAD = its RU + RL); lane 3 ends in the first shared stage.
constexpr std::array<Amp1RhythmStageValues, 4> laneValues{{
    {309,   220 * k, 1.8 * k, 40 * pF, 2.4 * pF, 1 * uF,   22 * nF,  1 * M,    470 * k,
     1 * M, 900 * k, 100 * k, 39 * k,  270 * pF, 470 * pF, 180 * pF, 100 * nF, 470 * k,
     309,   100 * k, 1.8 * k, 40 * pF, 2.4 * pF, 23 * uF,  22 * nF,  650 * k},
    {309, 100 * k, 1.8 * k, 40 * pF, 2.4 * pF, 23 * uF, 22 * nF, open,   1,      1,        470 * k, 180 * k, 1 * M,
     0,   0,       0,       0,       1,        309,     100 * k, 39 * k, 1 * nF, 2.4 * pF, 0,       22 * nF, 330 * k},
    {309, 100 * k, 39 * k, 1 * nF, 2.4 * pF, 0,   22 * nF, open,    1,       1,        1,      330 * k, 1 * M,
     0,   0,       0,      0,      220 * k,  326, 220 * k, 1.8 * k, 40 * pF, 2.4 * pF, 1 * uF, 22 * nF, 1.1 * M},
    {326, 220 * k, 1.8 * k, 40 * pF, 2.4 * pF, 1 * uF, 22 * nF, open,    1,       1,        1 * M, 100 * k, 1 * M,
     0,   0,       0,       0,       1,        326,    220 * k, 2.2 * k, 40 * pF, 2.4 * pF, 0,     22 * nF, 1 * M},
}};

// Operating points of the plate and cathode nodes; every other node rests at 0 V.
constexpr std::array<std::array<double, 11>, 4> restVoltages{{
    {160.14077960061553, 1.217939075995232, 0, 0, 0, 0, 0, 0, 217.43801753774363, 1.64811568431871, 0},
    {217.43801753774915, 1.64811568431875, 0, 0, 0, 0, 0, 0, 300.83127191825554, 3.185803951871602, 0},
    {300.83127191825923, 3.185803951871642, 0, 0, 0, 0, 0, 0, 168.99971982013403, 1.284547746926145, 0},
    {168.99971982013497, 1.284547746926158, 0, 0, 0, 0, 0, 0, 181.50514004097565, 1.44494859959022, 0},
}};

} // namespace

Amp1RhythmStages::Amp1RhythmStages() noexcept
{
    solver.setModelSet(0, &Amp1TubeModels::rhythmTriode1);
    solver.setModelSet(1, &Amp1TubeModels::rhythmTriode2);
    for (int lane = 0; lane < laneCount; ++lane) {
        setLaneValues(lane, laneValues[static_cast<std::size_t>(lane)]);
        // The rest voltages belong to exactly these records: in lane 0 the drop of (309 - 160.14)
        // V over 220k and the 1.218 V over 1.8k both give 0.677 mA.
        setLaneRestVoltages(lane, restVoltages[static_cast<std::size_t>(lane)].data(), true);
    }
}

const Amp1RhythmStageValues& Amp1RhythmStages::storedLaneValues(int lane) noexcept
{
    return laneValues[static_cast<std::size_t>(lane)];
}

const std::array<double, Amp1RhythmCircuit::nodeCount>& Amp1RhythmStages::storedRestVoltages(int lane) noexcept
{
    return restVoltages[static_cast<std::size_t>(lane)];
}

} // namespace Vantor
