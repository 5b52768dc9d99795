/*
 * Holds the component record and resting node voltages of channel 1's second network and starts
 * the solver base from them, with one triode model serving both tubes.
 */
#include "models/amp3/Amp3Channel1SecondNetwork.h"

#include "models/amp3/Amp3TubeModels.h"

namespace Vantor {

namespace {

// The 0.0 in second-last place is T3's cathode capacitance: that cathode has no bypass, but the
// slot stays because values are matched by position.
constexpr Channel1SecondComponents construction{394.0,  394.0,     100000.0, 8e-11,    1.8e-12,  4.7e-8,  1.8,
                                                1.6e-5, 3300000.0, 3.9e-11,  330000.0, 1.8e-12,  4.7e-11, 100000.0,
                                                8e-11,  4.7e-8,    1500.0,   0.0,      1500000.0};

// The zeros are N2, N3 and N6, which the coupling capacitors cut off from the plates' DC.
constexpr Channel1SecondNetwork::OperatingPoint operatingPoint{126.861880114, 0.00502448615795, 0.0, 0.0,
                                                               281.980020519, 1.86029969221,    0.0};

} // namespace

Channel1SecondNetwork::Channel1SecondNetwork() noexcept
    : Amp3ScalarNetwork(Amp3TubeModels::triodeStage, Amp3TubeModels::triodeStage, construction, operatingPoint)
{}

const Channel1SecondComponents& Channel1SecondNetwork::constructionComponents() noexcept
{
    return construction;
}

const Channel1SecondNetwork::OperatingPoint& Channel1SecondNetwork::constructionOperatingPoint() noexcept
{
    return operatingPoint;
}

} // namespace Vantor
