#include "models/amp1/Amp1PowerAmp.h"

#include "models/amp1/Amp1PushPullTables.h"

namespace Vantor {

Amp1PowerAmp::Amp1PowerAmp(double sampleRateHz)
    : pushPull(std::make_unique<ParametricPushPullPentodeCoupledStages>(
          Amp1PushPullTables::bothStageParameters(), Amp1PushPullTables::selectedVariant, Amp1PushPullTables::bias,
          Amp1PushPullTables::phaseGain, sampleRateHz, false))
{
    // The stored tables replace the stages' own limit walk, which would take thousands of solves per tube here;
    // installing them also primes the output blocker at the resting grid voltage.
    Amp1PushPullTables::install(*pushPull);
    inputHighPass.setSampleRate(sampleRateHz);
    reset();
}

void Amp1PowerAmp::setSampleRate(double rateHz) noexcept
{
    inputHighPass.setSampleRate(rateHz);
    pushPull->setSampleRate(rateHz);
}

void Amp1PowerAmp::reset() noexcept
{
    // Starting from the curve's resting value, silence leaves the input stage as 0 V from the first sample.
    inputHighPass.x1 = curveRestInput;
    inputHighPass.y1 = 0.0;
    pushPull->reset();
}

} // namespace Vantor
