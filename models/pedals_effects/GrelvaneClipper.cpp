/*
 * Derives the clipper's fixed capacitor conductances from the sample rate, clears its state and
 * runs one sample's Newton solve from start to finish.
 */
#include "models/pedals_effects/GrelvaneClipper.h"

#include <cmath>
#include <limits>

namespace Vantor {

void GrelvaneClipper::init(const AntiparallelDiodesCurrentModel* diodeModel, double sampleRateHz) noexcept
{
    diodes = diodeModel;
    setSampleRate(sampleRateHz);
    reset();
}

void GrelvaneClipper::setSampleRate(double sampleRateHz) noexcept
{
    fs = sampleRateHz;
    // The feedback capacitor is absent here because beginSolve forms its conductance from cF and
    // fs for every sample.
    g2 = 2.0 * couplingCapacitance * fs;
    g3 = 2.0 * groundCapacitance * fs;
}

void GrelvaneClipper::reset() noexcept
{
    x1 = a1 = a2 = b1 = b2 = c1 = c2 = i1 = i2 = i3 = 0.0;
}

double GrelvaneClipper::processSample(double x) noexcept
{
    Solve solve = beginSolve(x);
    while (stepSolve(solve)) {
    }
    return finishSolve(solve);
}

} // namespace Vantor
