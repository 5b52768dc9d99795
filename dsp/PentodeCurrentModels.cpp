/*
 * Computes the plate, screen and grid currents of a pentode together with their partial
 * derivatives with respect to the electrode voltages. Three helper functions hold the equations
 * and return current and slopes in one PentodeTerms. The model classes keep their parameters and
 * pass on single terms or the full set. Because every current depends on voltage differences only,
 * a common shift of all electrodes changes nothing and the derivatives of each current sum to
 * zero.
 */
#include "dsp/PentodeCurrentModels.h"

#include <cmath>

namespace Vantor {

namespace {

// The zero defaults double as the cut-off result: returning an empty object means no current and
// no slope. Terms a helper does not set also stay 0.
struct PentodeTerms
{
    double current = 0.0;
    double dVg1 = 0.0;
    double dVk = 0.0;
    double dVg2 = 0.0;
    double dVp = 0.0;
};

PentodeTerms plateTerms(const KorenPentodePlateParameters& p, double vg1, double vk, double vg2, double vp) noexcept
{
    const double u = vg1 - vk + p.gridOffset;
    const double w = vg2 - vk;
    // For mu 11, kp 60, a grid at -30 V and a screen at 400 V against the cathode, and no grid
    // offset, z is about 0.95, l about 1.28 and e1 about 8.5.
    const double z = p.kp * (1.0 / p.mu + u / w);
    const double ez = std::exp(z);
    const double l = std::log(1.0 + ez);
    const double e1 = (w / p.kp) * l;
    // The negated test also catches NaN, which arises when screen and cathode voltages are equal
    // and u / w is not finite. It further covers a screen below the cathode and a grid so negative
    // that l rounds to 0. The powers below therefore see a positive base.
    if (!(e1 > 0.0))
        return {};
    const double tOverKvb = (vp - vk) / p.kvb;
    const double a = std::atan(tOverKvb);
    const double e1PowEx = std::pow(e1, p.ex);
    // sigma is the derivative of l with respect to z, and also that of e1 with respect to vg1,
    // since the factors w / kp and kp / w cancel.
    const double sigma = ez / (1.0 + ez);
    // Slope of the current with respect to e1, shared by the vg1 and vg2 derivatives through the
    // chain rule.
    const double common = 2.0 * p.ex * a * std::pow(e1, p.ex - 1.0) / p.kg1;
    PentodeTerms terms;
    terms.current = 2.0 * e1PowEx / p.kg1 * a;
    terms.dVp = 2.0 * e1PowEx / (p.kg1 * p.kvb * (1.0 + tOverKvb * tOverKvb));
    terms.dVg1 = common * sigma;
    // vg2 acts on e1 twice: through the leading factor w, giving l / kp, and through u / w inside
    // z, giving the subtracted part.
    terms.dVg2 = common * (l / p.kp - (u / w) * sigma);
    // The current depends only on differences to vk, so this slope is the negative sum of the
    // others. It must be computed after them.
    terms.dVk = -(terms.dVg1 + terms.dVg2 + terms.dVp);
    return terms;
}

PentodeTerms screenTerms(const KorenPentodeScreenParameters& p, double vg1, double vk, double vg2) noexcept
{
    // With mu 10 and a screen 300 V above the cathode, a grid at -20 V gives s = 10; the current
    // stops at -30 V.
    const double s = (vg2 - vk) / p.mu + (vg1 - vk);
    if (!(s > 0.0))
        return {};
    const double slope = p.ex * std::pow(s, p.ex - 1.0) / p.kg2;
    PentodeTerms terms;
    // Equals s to the power ex; the logarithm relies on the test above having excluded s <= 0.
    terms.current = std::exp(p.ex * std::log(s)) / p.kg2;
    terms.dVg1 = slope;
    terms.dVg2 = slope / p.mu;
    // Raising vk lowers both parts of s, hence the factor 1 + 1 / mu and the minus sign.
    terms.dVk = -p.ex * std::pow(s, p.ex - 1.0) * (1.0 + 1.0 / p.mu) / p.kg2;
    return terms;
}

PentodeTerms gridTerms(const ZoelzerPentodeGridParameters& p, double vg1, double vk) noexcept
{
    const double e = std::exp(p.c * (vg1 - vk));
    const double l = std::log(1.0 + e);
    PentodeTerms terms;
    terms.current = p.g * std::pow(l / p.c, p.e) + p.i0;
    // The powers of c and l together form (l / c) to the power p.e - 1. An exponent p.e above 1
    // keeps this at 0 when l has rounded to 0. The local e is the exponential, not p.e.
    terms.dVg1 = p.g * p.e * std::pow(p.c, 1.0 - p.e) * std::pow(l, p.e - 1.0) * e / (1.0 + e);
    terms.dVk = -terms.dVg1;
    return terms;
}

} // namespace

KorenPentodePlateCurrentModel::KorenPentodePlateCurrentModel(const KorenPentodePlateParameters& parameters) noexcept
    : p(parameters), values{parameters.mu, parameters.ex,  parameters.kg1,       parameters.kg2,
                            parameters.kp, parameters.kvb, parameters.gridOffset}
{}

double KorenPentodePlateCurrentModel::getCurrent(double vg1, double vk, double vg2, double vp) const noexcept
{
    // Each single getter evaluates the whole set of terms, so getCurrentAndDerivatives is cheaper
    // when several are needed at one point.
    return plateTerms(p, vg1, vk, vg2, vp).current;
}

double KorenPentodePlateCurrentModel::getDerivativeVp(double vg1, double vk, double vg2, double vp) const noexcept
{
    return plateTerms(p, vg1, vk, vg2, vp).dVp;
}

double KorenPentodePlateCurrentModel::getDerivativeVg2(double vg1, double vk, double vg2, double vp) const noexcept
{
    return plateTerms(p, vg1, vk, vg2, vp).dVg2;
}

double KorenPentodePlateCurrentModel::getDerivativeVg1(double vg1, double vk, double vg2, double vp) const noexcept
{
    return plateTerms(p, vg1, vk, vg2, vp).dVg1;
}

double KorenPentodePlateCurrentModel::getDerivativeVk(double vg1, double vk, double vg2, double vp) const noexcept
{
    return plateTerms(p, vg1, vk, vg2, vp).dVk;
}

// Takes vp before vg2, and returns their slopes in that order too, unlike getCurrent and the
// screen model's method. All arguments are double, so the compiler does not notice a swap.
void KorenPentodePlateCurrentModel::getCurrentAndDerivatives(double vg1, double vk, double vp, double vg2,
                                                             double& current, double& derivativeVg1,
                                                             double& derivativeVk, double& derivativeVp,
                                                             double& derivativeVg2) const noexcept
{
    const PentodeTerms terms = plateTerms(p, vg1, vk, vg2, vp);
    current = terms.current;
    derivativeVg1 = terms.dVg1;
    derivativeVk = terms.dVk;
    derivativeVp = terms.dVp;
    derivativeVg2 = terms.dVg2;
}

KorenPentodeScreenCurrentModel::KorenPentodeScreenCurrentModel(const KorenPentodeScreenParameters& parameters) noexcept
    : p(parameters), values{parameters.mu, parameters.ex, parameters.kg2}
{}

double KorenPentodeScreenCurrentModel::getCurrent(double vg1, double vk, double vg2, double) const noexcept
{
    return screenTerms(p, vg1, vk, vg2).current;
}

double KorenPentodeScreenCurrentModel::getDerivativeVp(double, double, double, double) const noexcept
{
    // The screen law contains no plate voltage, so this slope is exactly 0.
    return 0.0;
}

double KorenPentodeScreenCurrentModel::getDerivativeVg2(double vg1, double vk, double vg2, double) const noexcept
{
    return screenTerms(p, vg1, vk, vg2).dVg2;
}

double KorenPentodeScreenCurrentModel::getDerivativeVk(double vg1, double vk, double vg2, double) const noexcept
{
    return screenTerms(p, vg1, vk, vg2).dVk;
}

double KorenPentodeScreenCurrentModel::getDerivativeVg1(double vg1, double vk, double vg2, double) const noexcept
{
    return screenTerms(p, vg1, vk, vg2).dVg1;
}

void KorenPentodeScreenCurrentModel::getCurrentAndDerivatives(double vg1, double vk, double vg2, double,
                                                              double& current, double& derivativeVg1,
                                                              double& derivativeVk, double& derivativeVg2,
                                                              double& derivativeVp) const noexcept
{
    const PentodeTerms terms = screenTerms(p, vg1, vk, vg2);
    current = terms.current;
    derivativeVg1 = terms.dVg1;
    derivativeVk = terms.dVk;
    derivativeVg2 = terms.dVg2;
    derivativeVp = 0.0;
}

ZoelzerPentodeGridCurrentModel::ZoelzerPentodeGridCurrentModel(const ZoelzerPentodeGridParameters& parameters) noexcept
    : p(parameters), values{parameters.g, parameters.c, parameters.e, parameters.i0}
{}

double ZoelzerPentodeGridCurrentModel::getCurrent(double vg1, double vk, double, double) const noexcept
{
    return gridTerms(p, vg1, vk).current;
}

double ZoelzerPentodeGridCurrentModel::getDerivativeVp(double, double, double, double) const noexcept
{
    return 0.0;
}

double ZoelzerPentodeGridCurrentModel::getDerivativeVg2(double, double, double, double) const noexcept
{
    return 0.0;
}

double ZoelzerPentodeGridCurrentModel::getDerivativeVg1(double vg1, double vk, double, double) const noexcept
{
    return gridTerms(p, vg1, vk).dVg1;
}

double ZoelzerPentodeGridCurrentModel::getDerivativeVk(double vg1, double vk, double, double) const noexcept
{
    return gridTerms(p, vg1, vk).dVk;
}

void ZoelzerPentodeGridCurrentModel::getCurrentAndDerivatives(double vg1, double vk, double, double, double& current,
                                                              double& derivativeVg1, double& derivativeVk,
                                                              double& derivativeVg2,
                                                              double& derivativeVp) const noexcept
{
    // The grid current depends on vg1 and vk alone; the screen and plate slopes are written as 0
    // so that every output is set.
    const PentodeTerms terms = gridTerms(p, vg1, vk);
    current = terms.current;
    derivativeVg1 = terms.dVg1;
    derivativeVk = terms.dVk;
    derivativeVg2 = 0.0;
    derivativeVp = 0.0;
}

} // namespace Vantor
