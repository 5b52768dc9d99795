/*
 * Passes rate changes and resets on to both circuits and the high-pass; the shaper gets neither.
 */
#include "models/amp2/Amp2CleanChannel.h"

namespace Vantor {

Amp2CleanChannel::Amp2CleanChannel() noexcept
{
    highPass.init(highPassCutoffHz, 44100.0);
    // The state set here, about -2e-16 V, is what restoreState() brings back in reset().
    highPass.setState(Amp2CleanCircuit2::storedOperatingPoint()[Amp2CleanCircuit2::Netlist::vg2], 0.0, true);
}

void Amp2CleanChannel::setSampleRate(double rateHz) noexcept
{
    const float rate = static_cast<float>(rateHz);
    circuit1.setSampleRate(rate);
    circuit2.setSampleRate(rate);
    highPass.setSampleRate(rateHz);
}

void Amp2CleanChannel::reset() noexcept
{
    circuit1.reset();
    circuit2.reset();
    highPass.restoreState();
}

} // namespace Vantor
