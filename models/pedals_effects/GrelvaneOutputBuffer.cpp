/*
 * Solves the output follower one sample at a time: processSample finds the emitter voltage by
 * Newton's method, derives the output and node p from it and advances the capacitor state for the
 * next sample.
 */
#include "models/pedals_effects/GrelvaneOutputBuffer.h"

#include <cmath>
#include <limits>

namespace Vantor {

namespace {

constexpr double saturationCurrent = 6.7e-15;
constexpr double exponentFactor = 38.7596899;
constexpr double gE = 1.0 / 10000.0;
constexpr double gS = 1.0 / 100.0;
constexpr double capacitance = 1e-6;
constexpr double gL = 1.0 / 10000.0;

} // namespace

GrelvaneOutputBuffer::GrelvaneOutputBuffer() noexcept
{
    setSampleRate(44100.0);
}

void GrelvaneOutputBuffer::setSampleRate(double sampleRateHz) noexcept
{
    fs = sampleRateHz;
    gc = 2.0 * capacitance * fs;
    den = gS * gL + gc * gL + gc * gS;
    // The emitter equation is multiplied through by den, which keeps a division by it out of the
    // Newton loop.
    emitterLoad = gE * den + gc * gS * gL;
    junctionScale = saturationCurrent * den;
    outputScale = gS / den;
}

void GrelvaneOutputBuffer::reset() noexcept
{
    o1 = 0.0;
    ic = 0.0;
    p = restNodeVoltage;
}

double GrelvaneOutputBuffer::processSample(double y) noexcept
{
    const double constantPart = gc * gS * gL * (p - o1) + gS * gL * ic - junctionScale;

    // At a base voltage of 4.5 V the cubic gives 3.86073 V, within 0.03 mV of restNodeVoltage.
    double emitter = ((-0.001114 * y + 0.01836) * y + 0.8893) * y - 0.4114;
    bool converged = false;
    bool failed = false;
    std::uint32_t steps = 0;
    const bool inject = faultPending.load(std::memory_order_relaxed) && faultPending.exchange(false);
    while (steps < maxSteps) {
        const double junction = junctionScale * std::exp(exponentFactor * (y - emitter));
        const double f = constantPart - emitterLoad * emitter + junction;
        const double slope = -emitterLoad - exponentFactor * junction;
        const double step = (inject && steps == 0) ? std::numeric_limits<double>::quiet_NaN() : f / slope;
        ++steps;
        // An overflowing exponential makes f and slope infinite and their quotient NaN, which
        // could not meet the tolerance.
        if (!std::isfinite(step)) {
            failed = true;
            break;
        }
        emitter -= step;
        if (std::fabs(step) <= stepTolerance) {
            converged = true;
            break;
        }
    }
    statistics.record(steps, converged, failed);
    if (failed) {
        reset();
        return 0.0;
    }

    const double o = (gc * (emitter - p + o1) - ic) * outputScale;
    const double pNew = emitter - (gL / gS) * o;
    // The old p and o1 enter here, so the current is updated before they are overwritten.
    ic = gc * ((pNew - o) - (p - o1)) - ic;
    p = pNew;
    o1 = o;
    return o;
}

} // namespace Vantor
