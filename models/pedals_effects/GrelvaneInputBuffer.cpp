/*
 * Derives the input buffer's coefficients from the sample rate and runs its emitter solve for one
 * sample.
 */
#include "models/pedals_effects/GrelvaneInputBuffer.h"

#include <cmath>
#include <limits>

namespace Vantor {

GrelvaneInputBuffer::GrelvaneInputBuffer() noexcept
{
    setSampleRate(44100.0);
}

void GrelvaneInputBuffer::setSampleRate(double sampleRateHz) noexcept
{
    fs = sampleRateHz;
    ga = 2.0 * inputCapacitance * fs;
    gb = 2.0 * outputCapacitance * fs;
    baseScale = 1.0 / (g1 * ga + g2 * ga + g1 * g2);
    baseBias = biasVoltage * g2 * (ga + g1);
    emitterLoad = g3 * gb + g4 * gb + g3 * g4;
    // beginSolve subtracts this same product, which supplies the minus one of the diode law.
    junctionScale = saturationCurrent * (gb + g4);
    outputScale = 1.0 / (gb + g4);
}

void GrelvaneInputBuffer::reset() noexcept
{
    // Zero capacitor current is the rest condition; the 4.5 V across Ca is held as vN minus u1.
    qa = qb = 0.0;
    u1 = 0.0;
    vN = restNodeVoltage;
    e = restEmitterVoltage;
    o = restOutputVoltage;
}

double GrelvaneInputBuffer::processSample(double u) noexcept
{
    Solve solve = beginSolve(u);
    while (stepSolve(solve)) {
    }
    return finishSolve(solve);
}

} // namespace Vantor
