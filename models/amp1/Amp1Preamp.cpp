#include "models/amp1/Amp1Preamp.h"

namespace Vantor {

Amp1Preamp::Amp1Preamp() noexcept : Amp1Preamp(44100.0) {}

Amp1Preamp::Amp1Preamp(double sampleRateHz) noexcept
{
    couplingHighPass.init(10.0, sampleRateHz);
    outputHighPass.setSampleRate(sampleRateHz);
    const float rate = static_cast<float>(sampleRateHz);
    rhythm.setSampleRate(rate);
    lead.setSampleRate(rate);
    shared.setSampleRate(rate);
    reset();
}

void Amp1Preamp::setSampleRate(double rateHz) noexcept
{
    const float rate = static_cast<float>(rateHz);
    rhythm.setSampleRate(rate);
    lead.setSampleRate(rate);
    shared.setSampleRate(rate);
    couplingHighPass.setSampleRate(rateHz);
    outputHighPass.setSampleRate(rateHz);
}

void Amp1Preamp::reset() noexcept
{
    rhythm.reset();
    lead.reset();
    shared.reset();
    rhythmHandOver = {};
    leadHandOver = {};
    lastSharedInput = 0.0;
    // Both high-passes start from the resting signal, so silence leaves the preamp as 0 V from the first sample.
    couplingHighPass.setState(couplingRestInput, 0.0, true);
    outputHighPass.x1 = curveRestInput;
    outputHighPass.y1 = 0.0;
}

} // namespace Vantor
