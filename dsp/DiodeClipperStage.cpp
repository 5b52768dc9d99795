#include "dsp/DiodeClipperStage.h"

#include <cmath>
#include <limits>

namespace Vantor {

namespace {

constexpr int maxNewtonSteps = 100;
constexpr double stepTolerance = 1e-6;

} // namespace

void DiodeClipperStage::init(const AntiparallelDiodesCurrentModel* diodeModel, double feedbackResistance,
                             double groundedResistance, double groundedCapacitance, double feedbackCapacitance,
                             double sampleRate) noexcept
{
    diodes = diodeModel;
    shockleyPair = dynamic_cast<const ShockleyAntiparallelDiodesCurrentModel*>(diodeModel) != nullptr;
    if (shockleyPair)
        pairParameters = diodeModel->getParameters();
    r1 = feedbackResistance;
    inverseR1 = 1.0 / r1;
    r2 = groundedResistance;
    inverseR2 = 1.0 / r2;
    c1 = groundedCapacitance;
    c2 = feedbackCapacitance;
    fs = sampleRate;
    failedSolves.store(0, std::memory_order_relaxed);
    statistics.clear();
    reset();
    updateConductances();
}

void DiodeClipperStage::updateConductances() noexcept
{
    k1 = 2.0 * fs * c1;
    k2 = 2.0 * fs * c2;
    g1 = 1.0 / (k1 + inverseR2);
}

void DiodeClipperStage::setResistance(double feedbackResistance) noexcept
{
    r1 = feedbackResistance;
    inverseR1 = 1.0 / r1;
}

void DiodeClipperStage::setSampleRate(double sampleRate) noexcept
{
    fs = sampleRate;
    updateConductances();
}

void DiodeClipperStage::reset() noexcept
{
    vcPrev = xPrev = vPrev = iC2 = iC1 = vPrev2 = 0.0;
}

bool DiodeClipperStage::solveOutput(double vc, double x, double& v) const noexcept
{
    std::uint32_t steps = 0;
    return solveOutputCounted(vc, x, v, steps, false);
}

template <bool inlinePair>
inline void DiodeClipperStage::diodeCurrent(double x, double v, double& current, double& derivativeVb) const noexcept
{
    if constexpr (inlinePair) {
        ShockleySymmetricAntiparallelDiodesCurrentModel::evaluate(pairParameters, v - x, current, derivativeVb);
    } else {
        double derivativeVa;
        diodes->getSymmetricCurrentAndDerivatives(x, v, current, derivativeVa, derivativeVb);
    }
}

template <bool inlinePair>
bool DiodeClipperStage::solveFullSteps(double vc, double x, double& v, std::uint32_t& steps,
                                       bool poisoned) const noexcept
{
    const double previousDrop = vPrev - xPrev;
    for (int step = 0; step < maxNewtonSteps; ++step) {
        ++steps;
        double current, derivativeVb;
        diodeCurrent<inlinePair>(x, v, current, derivativeVb);
        const double drop = v - x;
        const double f = drop * inverseR1 + k2 * (drop - previousDrop) - iC2 + current + (vc - x) * inverseR2;
        const double slope = inverseR1 + k2 + derivativeVb;
        const double delta = poisoned ? std::numeric_limits<double>::quiet_NaN() : f / slope;
        v -= delta;
        // A step that is not a number also ends the iteration; the caller sees the non-finite v.
        if (!(std::fabs(delta) > stepTolerance))
            return std::isfinite(v);
    }
    return false;
}

template <bool inlinePair>
bool DiodeClipperStage::solveLimitedSteps(double vc, double x, double& v, std::uint32_t& steps,
                                          bool poisoned) const noexcept
{
    // Junction limiting: above the critical voltage, where the diode current grows by orders of magnitude per step,
    // a Newton step of the drop is compressed to vt ln(1 + |step|/vt), which keeps the exponential finite while the
    // iteration still moves towards the root; small steps near convergence are untouched.
    const ShockleyDiodeParameters& p = diodes->getParameters();
    const double vt = 1.0 / p.exponentFactor;
    const double criticalVoltage = vt * std::log(vt / (std::sqrt(2.0) * p.saturationCurrent));
    const double previousDrop = vPrev - xPrev;
    for (int step = 0; step < maxNewtonSteps; ++step) {
        ++steps;
        double current, derivativeVb;
        diodeCurrent<inlinePair>(x, v, current, derivativeVb);
        const double drop = v - x;
        const double f = drop * inverseR1 + k2 * (drop - previousDrop) - iC2 + current + (vc - x) * inverseR2;
        double delta = poisoned ? std::numeric_limits<double>::quiet_NaN() : f / (inverseR1 + k2 + derivativeVb);
        if (std::fabs(drop - delta) > criticalVoltage && std::fabs(delta) > 2.0 * vt)
            delta = std::copysign(vt * std::log(1.0 + std::fabs(delta) / vt), delta);
        v -= delta;
        if (!(std::fabs(delta) > stepTolerance))
            return std::isfinite(v);
    }
    return false;
}

bool DiodeClipperStage::solveOutputCounted(double vc, double x, double& v, std::uint32_t& steps,
                                           bool poisoned) const noexcept
{
    return shockleyPair ? solveFullSteps<true>(vc, x, v, steps, poisoned)
                        : solveFullSteps<false>(vc, x, v, steps, poisoned);
}

bool DiodeClipperStage::solveOutputLimited(double vc, double x, double& v, std::uint32_t& steps,
                                           bool poisoned) const noexcept
{
    return shockleyPair ? solveLimitedSteps<true>(vc, x, v, steps, poisoned)
                        : solveLimitedSteps<false>(vc, x, v, steps, poisoned);
}

double DiodeClipperStage::processSample(double x) noexcept
{
    if (!std::isfinite(x)) {
        reset();
        return 0.0;
    }

    const double vc = (x * inverseR2 + k1 * vcPrev + iC1) * g1;
    const double start = 2.0 * vPrev - vPrev2;
    double v = start;
    const bool poisoned = faultPending.load(std::memory_order_relaxed) && faultPending.exchange(false);
    std::uint32_t steps = 0;
    const bool solved =
        solveOutputCounted(vc, x, v, steps, poisoned) || solveOutputLimited(vc, x, v = start, steps, poisoned);
    statistics.record(steps, solved, !solved);
    if (!solved) {
        failedSolves.store(failedSolves.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return vPrev;
    }

    iC2 = k2 * ((v - x) - (vPrev - xPrev)) - iC2;
    iC1 = k1 * (vc - vcPrev) - iC1;
    vPrev2 = vPrev;
    vcPrev = vc;
    xPrev = x;
    vPrev = v;
    return v;
}

} // namespace Vantor
