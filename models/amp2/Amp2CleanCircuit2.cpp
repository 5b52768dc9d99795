/*
 * Fills the second clean circuit from constant tables: the base class takes the resting voltages
 * first, then the constructor loads the components by index.
 */
#include "models/amp2/Amp2CleanCircuit2.h"

#include "models/amp2/Amp2TubeModels.h"

namespace Vantor {

namespace {

// Must stay in Component order, since the constructor uses the position as the index. The
// attenuator, 200000 ohms into 7900, passes about 7900 / 207900 = 0.038 before the next stage
// loads it.
constexpr std::array<double, Amp2CleanCircuit2Netlist::componentCount> components{
    255.0,  312.0, 100000.0, 8e-11,   2.4e-12,  4.7e-8, 1500.0, 4.7e-5, 1e6,    200000.0,
    7900.0, 1e-7,  470000.0, 2.4e-12, 100000.0, 8e-11,  2.2e-8, 1500.0, 2.2e-8, 250000.0};

// In Node order; Amp2CleanChannel reads entry vg2 to preload its high-pass.
constexpr Amp2CleanCircuit2::NodeVoltages operatingPoint{166.47329254208,   1.327900611872006, -2.392466e-11,
                                                         -9.091069e-13,     -1.958873e-16,     203.72629915229626,
                                                         1.624105512715557, -1.920135e-13};

} // namespace

Amp2CleanCircuit2::Amp2CleanCircuit2() noexcept : Amp2CleanCircuit(Amp2TubeModels::amp2Triode, operatingPoint)
{
    for (int c = 0; c < Netlist::componentCount; ++c)
        setComponent(c, components[static_cast<std::size_t>(c)]);
}

const std::array<double, Amp2CleanCircuit2Netlist::componentCount>& Amp2CleanCircuit2::storedComponents() noexcept
{
    return components;
}

const Amp2CleanCircuit2::NodeVoltages& Amp2CleanCircuit2::storedOperatingPoint() noexcept
{
    return operatingPoint;
}

} // namespace Vantor
