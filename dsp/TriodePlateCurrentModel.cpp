/*
 * Evaluates three plate-current laws and their derivatives for Newton solvers. The two Koren-type
 * models compute their own root term s and its slope, then pass them to korenTerms for the common
 * current and chain-rule work; the third delegates to an evaluation defined inline with its class.
 * As the laws see only voltages relative to the cathode, the cathode derivative is the negated sum
 * of the grid and plate ones. Nothing is cached between calls, so each single operation performs a
 * full evaluation.
 */
#include "dsp/TriodePlateCurrentModel.h"

#include <cmath>

namespace Vantor {

namespace {

// e^h continued linearly above 400 and by a reciprocal below -400, so the combined Koren evaluation stays finite for
// any drive and its logarithm never sees infinity.
double guardedExponential(double h) noexcept
{
    // This is e^400. At h = 400 the line (h - 399) e^400 has the value and the slope of the
    // exponential, so the join is smooth; h = 402 gives 3 e^400. A plain exp overflows a double
    // near h = 710.
    constexpr double e400 = 5.221469689764144e173;
    constexpr double eMinus401 = 7.04551520987685e-175;
    if (h > 400.0)
        return (h - 399.0) * e400;
    // The result stays positive and shrinks toward 0 as h falls; at h = -401 it is exactly the
    // constant.
    if (h < -400.0)
        return eMinus401 * (-1.0 / (h + 400.0));
    return std::exp(h);
}

// The zero defaults are the cut-off result, which korenTerms returns as an empty initializer.
struct PlateTerms
{
    double current = 0.0;
    double derivativeVg = 0.0;
    double derivativeVp = 0.0;
};

// Shared by the two Koren-type laws: s and ds/dt are the only difference between them.
PlateTerms korenTerms(double u, double t, double s, double dsdt, double eh, double ex, double kp, double kg1,
                      double vct) noexcept
{
    // Below about h = -37, 1 + eh rounds to 1 and l becomes exactly 0, which leads to the cut-off
    // return.
    const double l = std::log(1.0 + eh);
    const double e1 = (t / kp) * l;
    // Written as a negated comparison so that NaN is caught too. It keeps pow from a negative base
    // and, for positive kp, guarantees t > 0 for the division by t further down.
    if (!(e1 > 0.0))
        return {};
    PlateTerms terms;
    terms.current = 2.0 * std::pow(e1, ex) / kg1;
    // Derivative of l with respect to h. An infinite eh would make this inf / inf, hence NaN,
    // while a guarded eh keeps it finite.
    const double sigma = eh / (1.0 + eh);
    // Slope of the current through h alone, with t / kp held fixed.
    const double dIdh = 2.0 * ex * std::pow(t / kp, ex) * std::pow(l, ex - 1.0) * sigma / kg1;
    terms.derivativeVg = dIdh * kp / s;
    // The plate voltage acts twice: directly through the factor t / kp, which gives ex I / t, and
    // through s inside h, which gives the second term.
    terms.derivativeVp = ex * terms.current / t - dIdh * kp * (u + vct) * dsdt / (s * s);
    return terms;
}

} // namespace

// Completes the type that the header only declares, so the header need not know PlateTerms. It has
// to stand before evaluate, which returns it by value, and must remain an aggregate for the braced
// return there.
struct KorenTriodePlateCurrentModel::Terms : PlateTerms
{};

KorenTriodePlateCurrentModel::KorenTriodePlateCurrentModel(const KorenTriodePlateParameters& parameters) noexcept
    : p(parameters), values{parameters.mu, parameters.ex,  parameters.kg1,
                            parameters.kp, parameters.kvb, parameters.vct},
      inverseMu(1.0 / parameters.mu), inverseKg1(1.0 / parameters.kg1), inverseKp(1.0 / parameters.kp)
{}

KorenTriodePlateCurrentModel::Terms KorenTriodePlateCurrentModel::evaluate(double vg, double vk, double vp,
                                                                           bool guarded) const noexcept
{
    const double u = vg - vk;
    const double t = vp - vk;
    // A positive kvb keeps s above 0 when plate and cathode are at the same voltage, so the
    // division in h is defined.
    const double s = std::sqrt(p.kvb + t * t);
    const double h = p.kp * (inverseMu + (u + p.vct) / s);
    // Both choices call the same exp for h from -400 to 400, so the single and combined operations
    // agree there and differ only outside that range.
    const double eh = guarded ? guardedExponential(h) : std::exp(h);
    return {korenTerms(u, t, s, t / s, eh, p.ex, p.kp, p.kg1, p.vct)};
}

double KorenTriodePlateCurrentModel::getCurrent(double vg, double vk, double vp) const noexcept
{
    return evaluate(vg, vk, vp, false).current;
}

double KorenTriodePlateCurrentModel::getDerivativeVp(double vg, double vk, double vp) const noexcept
{
    return evaluate(vg, vk, vp, false).derivativeVp;
}

double KorenTriodePlateCurrentModel::getDerivativeVg(double vg, double vk, double vp) const noexcept
{
    return evaluate(vg, vk, vp, false).derivativeVg;
}

double KorenTriodePlateCurrentModel::getDerivativeVk(double vg, double vk, double vp) const noexcept
{
    // One evaluation supplies both terms, so the sum is consistent.
    const Terms terms = evaluate(vg, vk, vp, false);
    return -(terms.derivativeVg + terms.derivativeVp);
}

void KorenTriodePlateCurrentModel::getCurrentAndDerivatives(double vg, double vk, double vp, double& current,
                                                            double& derivativeVg, double& derivativeVk,
                                                            double& derivativeVp) const noexcept
{
    const Terms terms = evaluate(vg, vk, vp, true);
    current = terms.current;
    derivativeVg = terms.derivativeVg;
    derivativeVk = -(terms.derivativeVg + terms.derivativeVp);
    derivativeVp = terms.derivativeVp;
}

namespace {

PlateTerms cohenTerms(const CohenTriodePlateParameters& p, double vg, double vk, double vp) noexcept
{
    const double u = vg - vk;
    const double t = vp - vk;
    // The radicand is positive for every t when kvb2^2 < 4 kvb. A negative one gives NaN, which
    // korenTerms turns into zero current and slopes.
    const double s = std::sqrt(p.kvb + p.kvb2 * t + t * t);
    const double h = p.kp * (1.0 / p.mu + (u + p.vct) / s);
    // The slope argument is ds/dt of the extended root; with kvb2 = 0 it reduces to t / s, the
    // plain Koren case.
    return korenTerms(u, t, s, (2.0 * t + p.kvb2) / (2.0 * s), std::exp(h), p.ex, p.kp, p.kg1, p.vct);
}

} // namespace

CohenTriodePlateCurrentModel::CohenTriodePlateCurrentModel(const CohenTriodePlateParameters& parameters) noexcept
    : p(parameters), values{parameters.mu,  parameters.ex,  parameters.kg1, parameters.kp,
                            parameters.kvb, parameters.vct, parameters.kvb2}
{}

double CohenTriodePlateCurrentModel::getCurrent(double vg, double vk, double vp) const noexcept
{
    return cohenTerms(p, vg, vk, vp).current;
}

double CohenTriodePlateCurrentModel::getDerivativeVp(double vg, double vk, double vp) const noexcept
{
    return cohenTerms(p, vg, vk, vp).derivativeVp;
}

double CohenTriodePlateCurrentModel::getDerivativeVg(double vg, double vk, double vp) const noexcept
{
    return cohenTerms(p, vg, vk, vp).derivativeVg;
}

double CohenTriodePlateCurrentModel::getDerivativeVk(double vg, double vk, double vp) const noexcept
{
    const PlateTerms terms = cohenTerms(p, vg, vk, vp);
    return -(terms.derivativeVg + terms.derivativeVp);
}

void CohenTriodePlateCurrentModel::getCurrentAndDerivatives(double vg, double vk, double vp, double& current,
                                                            double& derivativeVg, double& derivativeVk,
                                                            double& derivativeVp) const noexcept
{
    // Each of the four calls runs cohenTerms afresh with the same inputs, so the results equal the
    // single operations at four times the work.
    current = getCurrent(vg, vk, vp);
    derivativeVg = getDerivativeVg(vg, vk, vp);
    derivativeVk = getDerivativeVk(vg, vk, vp);
    derivativeVp = getDerivativeVp(vg, vk, vp);
}

VantorTriodePlateCurrentModelV2::VantorTriodePlateCurrentModelV2(const VantorTriodePlateParameters& parameters) noexcept
    : p(parameters), values{parameters.mu, parameters.perveanceSlope, parameters.kneeVoltage, parameters.perveance,
                            parameters.offsetVoltage}
{
    // Marks the concrete type for isVantorV2Law(). Another model raising this flag would be taken
    // for this class by the solvers.
    vantorV2Law = true;
}

double VantorTriodePlateCurrentModelV2::getCurrent(double vg, double vk, double vp) const noexcept
{
    // Each single operation runs the combined evaluation and keeps one output, so the cut-off test
    // and the formulas exist once and the results match bit for bit.
    double current, derivativeVg, derivativeVk, derivativeVp;
    getCurrentAndDerivatives(vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
    return current;
}

double VantorTriodePlateCurrentModelV2::getDerivativeVp(double vg, double vk, double vp) const noexcept
{
    double current, derivativeVg, derivativeVk, derivativeVp;
    getCurrentAndDerivatives(vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
    return derivativeVp;
}

double VantorTriodePlateCurrentModelV2::getDerivativeVg(double vg, double vk, double vp) const noexcept
{
    double current, derivativeVg, derivativeVk, derivativeVp;
    getCurrentAndDerivatives(vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
    return derivativeVg;
}

double VantorTriodePlateCurrentModelV2::getDerivativeVk(double vg, double vk, double vp) const noexcept
{
    double current, derivativeVg, derivativeVk, derivativeVp;
    getCurrentAndDerivatives(vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
    return derivativeVk;
}

} // namespace Vantor
