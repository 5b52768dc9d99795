/*
 * Holds the component tables and resting voltages of the crunch and ultra preamps and loads them
 * into the four-lane solver. Construction picks the channel's triode models, fills in the
 * components of every lane, then stores the operating points and resets. The tables are static
 * constants reached through per-channel pointer arrays. A changed component that carries direct
 * current also needs new resting voltages, because the two are stored separately.
 */
#include "models/amp2/Amp2CrunchUltraPreamp.h"

#include "models/amp2/Amp2TubeModels.h"

#include <bit>

namespace Vantor {

namespace {

using LaneComponents = Amp2CrunchUltraPreamp::LaneComponents;

// Lies above the 1e8 ohm bound from which a resistance counts as an open branch.
constexpr double open = 9.99e8;

// Every value is written as its exact decimal literal (2.2 nF is the double nearest 2.2e-9, not 2.2 * 1e-9).

// Stage 1 of the crunch channel: R24 open, so C24 alone couples node 2 to node 4.
constexpr LaneComponents crunchLane0{255.0,    150000.0, 1500.0,   8e-11,    2.4e-12, 2.2e-5, 4.7e-8,
                                     100000.0, open,     220000.0, 220000.0, 50000.0, 1e6,    1.0,
                                     2.2e-9,   0.0,      0.0,      4.7e-10,  4.7e-8,  open,   255.0,
                                     100000.0, 1500.0,   8e-11,    2.4e-12,  4.7e-5,  1e-9,   470000.0};

// Stage 1 of the ultra channel: 220 kOhm across C24.
constexpr LaneComponents ultraLane0{255.0,    150000.0, 1500.0,   8e-11,    2.4e-12, 2.2e-5, 4.7e-8,
                                    100000.0, 220000.0, 220000.0, 220000.0, 50000.0, 1e6,    1.0,
                                    2.2e-9,   0.0,      0.0,      4.7e-10,  4.7e-8,  open,   255.0,
                                    100000.0, 1500.0,   8e-11,    2.4e-12,  4.7e-5,  1e-9,   470000.0};

// The first triode's values repeat the second triode's in lane 0 (100 kOhm, 1.5 kOhm, 47 uF, 1
// nF), since both describe the same stage; change them together. The 367 kOhm load is close to
// lane 2's 470 kOhm in parallel with 680 kOhm + 1 MOhm.
constexpr LaneComponents lane1{255.0,    100000.0, 1500.0, 8e-11, 2.4e-12, 4.7e-5, 1e-9,    open,    1.0, open,
                               470000.0, 470000.0, 1e7,    1e6,   0.0,     4.7e-8, 4.7e-10, 0.0,     0.0, 1.0,
                               255.0,    150000.0, 1500.0, 8e-11, 2.4e-12, 2.2e-5, 2.2e-8,  367000.0};

// R23 of 1 ohm ties the 1 nF C3 almost directly to node 2.
constexpr LaneComponents lane2{255.0,    150000.0, 1500.0, 8e-11, 2.4e-12, 2.2e-5, 2.2e-8, 470000.0, 1.0, 1e7,
                               680000.0, 1e6,      1e7,    1.0,   0.0,     1e-9,   0.0,    0.0,      0.0, 1.0,
                               312.0,    100000.0, 1500.0, 8e-11, 2.4e-12, 2.2e-5, 2.2e-8, 97000.0};

// Both channels point at the same lane1 and lane2, so an edit there changes crunch and ultra
// alike.
constexpr std::array<const LaneComponents*, 4> crunchLanes{&crunchLane0, &lane1, &lane2, &lane2};
constexpr std::array<const LaneComponents*, 4> ultraLanes{&ultraLane0, &lane1, &lane2, &lane2};

// The DC solution of each lane with a 0 V grid input and these tube models.
constexpr std::array<Amp2CrunchUltraPreamp::NodeVoltages, 3> initialVoltages{{
    {141.8365653109602, 1.131634346892145, -1.755714e-11, -1.755714e-11, -6.236549e-12, -1.155148e-12, 4.122603e-15,
     166.47329254207037, 1.327900611871939, 8.298507e-13},
    {166.47329254206136, 1.327900611871778, 1.810316e-13, 1.366276e-13, 1.824107e-13, 9.626221e-14, 9.764149e-14,
     141.83656531088104, 1.131634346891126, -1.557665e-12},
    {141.8365653108826, 1.131634346891142, -1.193783e-12, -1.193772e-12, -1.193782e-12, -5.859696e-13, -5.859693e-13,
     203.7262991523232, 1.624105512715604, 2.59536e-11},
}};

} // namespace

Amp2CrunchUltraPreamp::Amp2CrunchUltraPreamp(Channel channel) noexcept
{
    const bool crunch = channel == Channel::crunch;
    firstTriode = crunch ? &Amp2TubeModels::crunchTriode1 : &Amp2TubeModels::ultraTriode1;
    secondTriode = crunch ? &Amp2TubeModels::crunchTriode2 : &Amp2TubeModels::ultraTriode2;
    solver.setModelSet(0, firstTriode);
    solver.setModelSet(1, secondTriode);
    // Every lane has its components before the first operating point goes in, because passing true
    // below resets the whole preamp each time; the reset after lane 3 is the first to see all four
    // operating points.
    for (int lane = 0; lane < laneCount; ++lane)
        setLaneComponents(lane, storedLaneComponents(channel, lane));
    for (int lane = 0; lane < laneCount; ++lane)
        setLaneInitialState(lane, storedInitialVoltages(lane), true);
}

void Amp2CrunchUltraPreamp::setLaneInitialState(int lane, const NodeVoltages& voltages, bool resetNow) noexcept
{
    setLaneOperatingPoint(lane, voltages, resetNow);
}

void Amp2CrunchUltraPreamp::reset() noexcept
{
    solver.reset();
    // Without this, lanes 1 and 2 would start from grid voltages handed over before the reset.
    staging.fill(0.0);
}

const LaneComponents& Amp2CrunchUltraPreamp::storedLaneComponents(Channel channel, int lane) noexcept
{
    const auto& lanes = channel == Channel::crunch ? crunchLanes : ultraLanes;
    return *lanes[static_cast<std::size_t>(lane)];
}

const Amp2CrunchUltraPreamp::NodeVoltages& Amp2CrunchUltraPreamp::storedInitialVoltages(int lane) noexcept
{
    // Lane 3 shares entry 2, as it shares lane 2's components.
    return initialVoltages[static_cast<std::size_t>(lane < 3 ? lane : 2)];
}

} // namespace Vantor
