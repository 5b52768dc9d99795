#include "models/pedals_effects/GrelvaneInputBuffer.h"

#include <cmath>
#include <limits>

namespace Vantor {

namespace {

constexpr double saturationCurrent = 6.7e-15;
constexpr double exponentFactor = 38.7596899;
constexpr double biasVoltage = 4.5;
constexpr double inputCapacitance = 2.2e-8;
constexpr double g1 = 1.0 / 1000.0;
constexpr double g2 = 1.0 / 470000.0;
constexpr double g3 = 1.0 / 10000.0;
constexpr double outputCapacitance = 1e-6;
constexpr double g4 = 1.0 / 10000.0;
constexpr double r1 = 1000.0;

} // namespace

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
    junctionScale = saturationCurrent * (gb + g4);
    outputScale = 1.0 / (gb + g4);
}

void GrelvaneInputBuffer::reset() noexcept
{
    qa = qb = 0.0;
    u1 = 0.0;
    vN = restNodeVoltage;
    e = restEmitterVoltage;
    o = restOutputVoltage;
}

double GrelvaneInputBuffer::processSample(double u) noexcept
{
    const double d = (g1 * ga * (u - u1 + vN) + g1 * qa + baseBias) * baseScale;
    const double constantPart = gb * g4 * (e - o + biasVoltage) - g4 * qb - junctionScale;

    double emitter = ((-0.001072 * d + 0.01882) * d + 0.8821) * d - 0.3925;
    double step = 0.0;
    bool converged = false;
    bool failed = false;
    std::uint32_t steps = 0;
    const bool inject = faultPending.load(std::memory_order_relaxed) && faultPending.exchange(false);
    while (steps < maxSteps) {
        const double junction = junctionScale * std::exp(exponentFactor * (d - emitter));
        const double f = constantPart - emitterLoad * emitter + junction;
        const double slope = -emitterLoad - exponentFactor * junction;
        step = (inject && steps == 0) ? std::numeric_limits<double>::quiet_NaN() : f / slope;
        ++steps;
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
        return restOutputVoltage;
    }

    const double oNew = (gb * (o - e + emitter) + qb + biasVoltage * g4) * outputScale;
    const double vNNew = r1 * ((g1 + g2) * d - g2 * biasVoltage);
    qa = ga * ((vNNew - u) - (vN - u1)) - qa;
    qb = gb * ((oNew - emitter) - (o - e)) - qb;
    u1 = u;
    e = emitter;
    vN = vNNew;
    o = oNew;
    return oNew;
}

} // namespace Vantor
