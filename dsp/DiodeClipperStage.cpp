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
    solutionTable = activeTable = nullptr;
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
    updateActiveTable();
}

void DiodeClipperStage::setSampleRate(double sampleRate) noexcept
{
    fs = sampleRate;
    updateConductances();
    updateActiveTable();
}

void DiodeClipperStage::setSolutionTable(const DiodeClipperSolutionTable* table) noexcept
{
    solutionTable = table;
    updateActiveTable();
}

void DiodeClipperStage::updateActiveTable() noexcept
{
    const bool matches = solutionTable != nullptr && shockleyPair && solutionTable->isBuilt() &&
                         solutionTable->getResistance() == r1 && solutionTable->getSampleRate() == fs;
    activeTable = matches ? solutionTable : nullptr;
}

void DiodeClipperStage::buildSolutionTable(DiodeClipperSolutionTable& table, double feedbackResistance,
                                           double sampleRate) const noexcept
{
    if (shockleyPair)
        table.build(pairParameters, feedbackResistance, c2, sampleRate);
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

namespace {

// What a Newton step needs that stays fixed within one sample, copied out of the stage so that the loop keeps it in
// registers: the solve writes its iterate through a reference that might alias the stage's members, which would
// otherwise make the compiler reload every member after every step.
struct StepConstants
{
    double x;           // the stage input, which the inverting input follows
    double conductance; // 1/R1 + k2: the linear part of the slope
    double offset;      // (vc - x)/R2 - k2 (vPrev - xPrev) - iC2: the terms of the balance that do not depend on v
    double exponentFactor;
    double saturationCurrent;
    double saturationSlope; // Is k
    double pairConductance; // 2 G
};

// The balance F = (v - x)/R1 + k2 ((v - x) - (vPrev - xPrev)) - iC2 + I + (vc - x)/R2, grouped as
// (1/R1 + k2) (v - x) + offset + I.
inline double balance(const StepConstants& c, double drop, double current) noexcept
{
    return (c.conductance * drop + c.offset) + current;
}

inline StepConstants makeStepConstants(double vc, double x, double inverseR1, double inverseR2, double k2,
                                       double previousDrop, double iC2, const ShockleyDiodeParameters& p) noexcept
{
    return {x,
            inverseR1 + k2,
            (vc - x) * inverseR2 - k2 * previousDrop - iC2,
            p.exponentFactor,
            p.saturationCurrent,
            p.saturationCurrent * p.exponentFactor,
            2.0 * p.parallelConductance};
}

// The Shockley pair in the loop: the model's combined operation, 2 (Is (e - 1/e) / 2 + G u) and
// 2 (Is k (e + 1/e) / 2 + G), with the factors of two carried into the constants. Scaling by two is exact, so these
// are the model's numbers to the bit while saving four multiplications per step.
[[gnu::always_inline]] inline void shockleyPairCurrent(const StepConstants& c, double drop, double& current,
                                                       double& slope) noexcept
{
    const double e = std::exp(c.exponentFactor * drop);
    const double inverseE = 1.0 / e;
    current = c.saturationCurrent * (e - inverseE) + c.pairConductance * drop;
    slope = c.saturationSlope * (e + inverseE) + c.pairConductance;
}

} // namespace

inline void DiodeClipperStage::diodeCurrent(double x, double v, double& current, double& derivativeVb) const noexcept
{
    double derivativeVa;
    diodes->getSymmetricCurrentAndDerivatives(x, v, current, derivativeVa, derivativeVb);
}

template <bool inlinePair>
bool DiodeClipperStage::solveFullSteps(double vc, double x, double& v, std::uint32_t& steps,
                                       bool poisoned) const noexcept
{
    const StepConstants c = makeStepConstants(vc, x, inverseR1, inverseR2, k2, vPrev - xPrev, iC2, pairParameters);
    double iterate = v;
    std::uint32_t taken = steps;
    bool converged = false;
    for (int step = 0; step < maxNewtonSteps; ++step) {
        ++taken;
        const double drop = iterate - c.x;
        double current, derivativeVb;
        if constexpr (inlinePair)
            shockleyPairCurrent(c, drop, current, derivativeVb);
        else
            diodeCurrent(c.x, iterate, current, derivativeVb);
        const double f = balance(c, drop, current);
        const double slope = c.conductance + derivativeVb;
        const double delta = poisoned ? std::numeric_limits<double>::quiet_NaN() : f / slope;
        iterate -= delta;
        // A step that is not a number also ends the iteration; the caller sees the non-finite v.
        if (!(std::fabs(delta) > stepTolerance)) {
            converged = std::isfinite(iterate);
            break;
        }
    }
    v = iterate;
    steps = taken;
    return converged;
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
    const StepConstants c = makeStepConstants(vc, x, inverseR1, inverseR2, k2, vPrev - xPrev, iC2, pairParameters);
    for (int step = 0; step < maxNewtonSteps; ++step) {
        ++steps;
        const double drop = v - c.x;
        double current, derivativeVb;
        if constexpr (inlinePair)
            shockleyPairCurrent(c, drop, current, derivativeVb);
        else
            diodeCurrent(c.x, v, current, derivativeVb);
        const double f = balance(c, drop, current);
        double delta = poisoned ? std::numeric_limits<double>::quiet_NaN() : f / (c.conductance + derivativeVb);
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
    if (activeTable != nullptr && !poisoned) {
        // The balance's terms that do not depend on v, as the Newton step groups them; the table answers
        // (1/R1 + k2) d + I(d) = -offset for the drop d = v - x.
        const double offset = (vc - x) * inverseR2 - k2 * (vPrev - xPrev) - iC2;
        double drop;
        if (activeTable->lookup(-offset, drop)) {
            statistics.record(0, true, false);
            return acceptSample(vc, x, x + drop);
        }
    }
    std::uint32_t steps = 0;
    // The common first pass is expanded here rather than called, so that the usual sample makes no call but exp.
    const bool firstPass = shockleyPair ? solveFullSteps<true>(vc, x, v, steps, poisoned)
                                        : solveFullSteps<false>(vc, x, v, steps, poisoned);
    const bool solved = firstPass || solveOutputLimited(vc, x, v = start, steps, poisoned);
    statistics.record(steps, solved, !solved);
    if (!solved) {
        failedSolves.store(failedSolves.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return vPrev;
    }

    return acceptSample(vc, x, v);
}

} // namespace Vantor
