/*
 * Fixes the component values and DC node voltages that channel 1's first network starts from; the
 * constructor hands both to the solver base, and the accessors return references to those same
 * constants.
 */
#include "models/amp3/Amp3Channel1FirstNetwork.h"

#include "models/amp3/Amp3TubeModels.h"

namespace Vantor {

namespace {

// The values are matched to the fields by position, so one left out shifts those after it to the
// wrong component.
constexpr Channel1FirstComponents construction{413.0,   394.0,  150000.0, 1e-9,     1.8e-12,  150000.0, 2.5e-10,
                                               1800.0,  1e-6,   125000.0, 900000.0, 125000.0, 1.2e-10,  1e-7,
                                               25000.0, 4.7e-8, 12500.0,  100000.0, 1.8e-12,  2e-11,    100000.0,
                                               8e-11,   4.7e-8, 1800.0,   1.6e-5,   1.0,      3600000.0};

// Nodes without DC (the tone-stack nodes behind capacitors) rest at 0 V.
constexpr Channel1FirstNetwork::OperatingPoint operatingPoint{
    255.527928189, 1.75766486173, 0.0, 0.0, 0.0, 255.527928189, 0.0, 0.0, 293.931481158, 2.01723333916, 0.0, 0.0};

} // namespace

Channel1FirstNetwork::Channel1FirstNetwork() noexcept
    : Amp3ScalarNetwork(Amp3TubeModels::triodeStage, Amp3TubeModels::triodeStage, construction, operatingPoint)
{}

const Channel1FirstComponents& Channel1FirstNetwork::constructionComponents() noexcept
{
    return construction;
}

// N5 repeats N0's 255.53 V because the slope resistor between them carries no DC: N5 otherwise
// meets only capacitors.
const Channel1FirstNetwork::OperatingPoint& Channel1FirstNetwork::constructionOperatingPoint() noexcept
{
    return operatingPoint;
}

} // namespace Vantor
