/*
 * Loads the stored component values and rest voltages of the two shared triode stages into their
 * single lane, so the solver starts from a settled operating point.
 */
#include "models/amp1/Amp1SharedStages.h"

#include "models/amp1/Amp1TubeModels.h"

namespace Vantor {

namespace {

constexpr std::array<double, Amp1SharedCircuit::componentCount> componentValues{
    326.0, 326.0, 220e3, 40e-12, 1.4e-12, 22e-9, 2.2e3, 1e6, 1e6, 1e6, 1.4e-12, 100e3, 40e-12, 22e-9, 2.2e3, 500e3};

// In node order from PA to XB. Both triodes balance: A carries (326 - 173.02) V / 220k = 1.53 V /
// 2.2k = 0.695 mA, and B carries 0.93 mA.
constexpr std::array<double, Amp1SharedCircuit::nodeCount> restVoltages{
    173.0190550163666,  1.529809449836396, -3.100409e-11, -1.961326e-12,
    233.02866021403835, 2.045369475290987, 2.513967e-11};

} // namespace

Amp1SharedStages::Amp1SharedStages() noexcept
{
    solver.setModelSet(0, &Amp1TubeModels::sharedTriode);
    solver.setModelSet(1, &Amp1TubeModels::sharedTriode);
    setLaneComponents(0, componentValues);
    setLaneOperatingPoint(0, restVoltages, true);
}

const std::array<double, Amp1SharedCircuit::componentCount>& Amp1SharedStages::storedValues() noexcept
{
    return componentValues;
}

const std::array<double, Amp1SharedCircuit::nodeCount>& Amp1SharedStages::storedRestVoltages() noexcept
{
    return restVoltages;
}

} // namespace Vantor
