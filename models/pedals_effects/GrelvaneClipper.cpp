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
    g2 = 2.0 * couplingCapacitance * fs;
    g3 = 2.0 * groundCapacitance * fs;
}

void GrelvaneClipper::reset() noexcept
{
    x1 = a1 = a2 = b1 = b2 = c1 = c2 = i1 = i2 = i3 = 0.0;
}

double GrelvaneClipper::processSample(double x) noexcept
{
    constexpr double gB = groundLegConductance;
    const double gFeedback = gD.load(std::memory_order_relaxed);
    const double gHighPass = gH.load(std::memory_order_relaxed);
    const double g1 = 2.0 * static_cast<double>(cF.load(std::memory_order_relaxed)) * fs;
    // Nodes a and b form a linear two-node network; its Jacobian is the same at every iteration.
    const double legA = gB + g2 + g3;
    const double legB = g2 + gHighPass;
    const double inverseDeterminant = 1.0 / (legA * legB - g2 * g2);

    double a = 2.0 * a1 - a2;
    double b = 2.0 * b1 - b2;
    double c = 2.0 * c1 - c2;
    const bool inject = faultPending.load(std::memory_order_relaxed) && faultPending.exchange(false);
    bool converged = false;
    bool failed = false;
    std::uint32_t iterations = 0;
    while (iterations < maxIterations) {
        double current, derivativeX, slope;
        diodes->getSymmetricCurrentAndDerivatives(x, c, current, derivativeX, slope);
        const double f1 = g1 * ((c - x) - (c1 - x1)) - i1 + gFeedback * (c - x) + current - gB * (x - a);
        const double iC2 = g2 * ((a - b) - (a1 - b1)) - i2;
        const double f2 = gB * (x - a) - iC2 - (g3 * (a - a1) - i3);
        const double f3 = iC2 - gHighPass * b;
        const double stepA = (-legB * f2 - g2 * f3) * inverseDeterminant;
        const double stepB = (-legA * f3 - g2 * f2) * inverseDeterminant;
        const double stepC = (inject && iterations == 0) ? std::numeric_limits<double>::quiet_NaN()
                                                         : (f1 - gB * stepA) / (g1 + gFeedback + slope);
        ++iterations;
        // A NaN step compares false with the tolerance and would otherwise run the loop to its limit on NaN.
        if (!std::isfinite(stepA + stepB + stepC)) {
            failed = true;
            break;
        }
        a -= stepA;
        b -= stepB;
        c -= stepC;
        if (std::fabs(stepA) <= stepTolerance && std::fabs(stepB) <= stepTolerance &&
            std::fabs(stepC) <= stepTolerance) {
            converged = true;
            break;
        }
    }
    failed = failed || !std::isfinite(a + b + c);
    statistics.record(iterations, converged && !failed, failed);
    if (failed || !converged) {
        reset();
        return 0.0;
    }

    i1 = g1 * ((c - x) - (c1 - x1)) - i1;
    i2 = g2 * ((a - b) - (a1 - b1)) - i2;
    i3 = g3 * (a - a1) - i3;
    a2 = a1;
    a1 = a;
    b2 = b1;
    b1 = b;
    c2 = c1;
    c1 = c;
    x1 = x;
    return c;
}

} // namespace Vantor
