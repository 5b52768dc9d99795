/*
 * Evaluates the current through a symmetric and an asymmetric antiparallel diode pair, with its
 * slopes, from u = vb - va alone. The single-value getters call the math library for each term,
 * while the combined calls derive current and both slopes from one exponential. No call changes
 * the object, so they may come in any order.
 */
#include "dsp/DiodeCurrentModel.h"

#include <cmath>

namespace Vantor {

double ShockleySymmetricAntiparallelDiodesCurrentModel::getCurrent(double va, double vb) const noexcept
{
    const double u = vb - va;
    return 2.0 * (p.saturationCurrent * std::sinh(p.exponentFactor * u) + p.parallelConductance * u);
}

double ShockleySymmetricAntiparallelDiodesCurrentModel::getDerivativeVa(double va, double vb) const noexcept
{
    // The current depends only on vb - va, so raising va acts exactly like lowering vb.
    return -getDerivativeVb(va, vb);
}

double ShockleySymmetricAntiparallelDiodesCurrentModel::getDerivativeVb(double va, double vb) const noexcept
{
    const double u = vb - va;
    return 2.0 * (p.saturationCurrent * p.exponentFactor * std::cosh(p.exponentFactor * u) + p.parallelConductance);
}

void ShockleySymmetricAntiparallelDiodesCurrentModel::getCurrentAndDerivatives(double va, double vb, double& current,
                                                                               double& derivativeVa,
                                                                               double& derivativeVb) const noexcept
{
    // Uses e and 1/e instead of sinh and cosh, so results can differ from the separate getters in
    // the last bits.
    evaluate(p, vb - va, current, derivativeVb);
    derivativeVa = -derivativeVb;
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::getCurrent(double va, double vb) const noexcept
{
    const double u = vb - va;
    return p.saturationCurrent * (std::exp(p.exponentFactor * u) - std::exp(-halfExponentFactor * u)) +
           seriesConductance * u;
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::getDerivativeVa(double va, double vb) const noexcept
{
    return -getDerivativeVb(va, vb);
}

double ShockleyAsymmetricAntiparallelDiodesCurrentModel::getDerivativeVb(double va, double vb) const noexcept
{
    const double u = vb - va;
    // Differentiating -e^(-k u / 2) gives +k/2 times the exponential, hence the plus sign and the
    // 0.5.
    return p.saturationCurrent * p.exponentFactor *
               (std::exp(p.exponentFactor * u) + 0.5 * std::exp(-halfExponentFactor * u)) +
           seriesConductance;
}

void ShockleyAsymmetricAntiparallelDiodesCurrentModel::getCurrentAndDerivatives(double va, double vb, double& current,
                                                                                double& derivativeVa,
                                                                                double& derivativeVb) const noexcept
{
    const double u = vb - va;
    // Half the exponent suffices: squaring gives e^(k u), the reciprocal e^(-k u / 2). With c = 2,
    // forward is 4 and reverse 0.5, so the current factor is 3.5 and the slope factor 4.25.
    const double c = std::exp(halfExponentFactor * u);
    const double forward = c * c;
    const double reverse = 1.0 / c;
    current = p.saturationCurrent * (forward - reverse) + seriesConductance * u;
    derivativeVb = p.saturationCurrent * p.exponentFactor * (forward + 0.5 * reverse) + seriesConductance;
    derivativeVa = -derivativeVb;
}

} // namespace Vantor
