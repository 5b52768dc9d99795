/*
 * Evaluates three closed-form laws for control-grid current with their partial derivatives, and
 * solves each model's grid node behind a series resistance. The laws depend on voltage differences
 * to the cathode, so shifting all electrodes together changes nothing and the cathode derivative
 * is the negated sum of the other two. The first two models share one fixed quadratic for the node
 * solve, while the third solves its own law region by region. The solves overwrite the source
 * voltage with the grid voltage and return the current. The objects hold constants set at
 * construction, so calls need no particular order.
 */
#include "dsp/TriodeGridCurrentModel.h"

#include <cmath>

namespace Vantor {

namespace {

// Fixed grid law a x^2 + b x with a = 7.693e-6 and b = 3.88e-4, solved in closed form and written scaled by 250000 so
// that its constants are integers; returns the numerator of the grid voltage, to be divided by 7693 R.
double fixedLawGridNumerator(double d, double vk, double resistance) noexcept
{
    // With x = vg - vk and R the resistance, d - vg = R (a x^2 + b x) becomes a R x^2 + (1 + b R)
    // x - (d - vk) = 0. This line is 1 + b R times 250000, as 250000 b = 97.
    const double linearTerm = 97.0 * resistance + 250000.0;
    // For vk = 0, R = 10000 and d = 4.95693 the linear term is 1220000 and the root of the
    // discriminant 1258465, which gives a grid voltage of 1 V and a current of 3.95693e-4 A.
    const double discriminant = linearTerm * linearTerm + 1923250.0 * resistance * (d - vk);
    // Adding the square root picks the solution that reaches x = 0 when d equals vk. The two
    // subtracted terms are 2000 times linearTerm.
    return 7693.0 * resistance * vk + 2000.0 * std::sqrt(discriminant) - 194000.0 * resistance - 500000000.0;
}

} // namespace

CohenTriodeGridCurrentModel::CohenTriodeGridCurrentModel(const CohenTriodeGridParameters& parameters) noexcept
    : p(parameters), values{parameters.q0, parameters.q1, parameters.q2, parameters.q3, parameters.q4}
{}

double CohenTriodeGridCurrentModel::getCurrent(double vg, double vk, double vp) const noexcept
{
    const double u = vg - vk;
    const double t = vp - vk;
    // The exponent is q0 (u - q4). With a positive q0, l tends to that value far above q4 and to 0
    // far below it.
    const double l = std::log(1.0 + std::exp(p.q0 * u - p.q4 * p.q0));
    const double current = std::pow(l, p.q3) * (1.0 / p.q2 + 1.0 / (p.q1 * t + 1.0));
    // The bracket can turn negative once q1 t + 1 is negative. A NaN fails the comparison as well,
    // so both cases return 0.
    return current > 0.0 ? current : 0.0;
}

double CohenTriodeGridCurrentModel::getDerivativeVp(double vg, double vk, double vp) const noexcept
{
    // Follows the clamp in getCurrent: where the current is held at 0 its slope has to be 0 too,
    // or a Newton step would use a slope the current does not have.
    if (!(getCurrent(vg, vk, vp) > 0.0))
        return 0.0;
    const double u = vg - vk;
    const double t = vp - vk;
    const double l = std::log(1.0 + std::exp(p.q0 * u - p.q4 * p.q0));
    const double denominator = p.q1 * t + 1.0;
    // The 1/q2 part of the bracket does not depend on t and drops out.
    return -p.q1 * std::pow(l, p.q3) / (denominator * denominator);
}

double CohenTriodeGridCurrentModel::getDerivativeVg(double vg, double vk, double vp) const noexcept
{
    if (!(getCurrent(vg, vk, vp) > 0.0))
        return 0.0;
    const double u = vg - vk;
    const double t = vp - vk;
    const double e = std::exp(p.q0 * u - p.q4 * p.q0);
    const double l = std::log(1.0 + e);
    // Derivative of ln(1 + e^h) with respect to h; the factor q0 in the result is dh/du.
    const double sigma = e / (1.0 + e);
    return p.q3 * p.q0 * std::pow(l, p.q3 - 1.0) * sigma * (1.0 / p.q2 + 1.0 / (p.q1 * t + 1.0));
}

double CohenTriodeGridCurrentModel::getDerivativeVk(double vg, double vk, double vp) const noexcept
{
    return -(getDerivativeVg(vg, vk, vp) + getDerivativeVp(vg, vk, vp));
}

void CohenTriodeGridCurrentModel::getCurrentAndDerivatives(double vg, double vk, double vp, double& current,
                                                           double& derivativeVg, double& derivativeVk,
                                                           double& derivativeVp) const noexcept
{
    current = getCurrent(vg, vk, vp);
    derivativeVg = getDerivativeVg(vg, vk, vp);
    // Evaluates both other derivatives again, so one combined call computes the exponential nine
    // times.
    derivativeVk = getDerivativeVk(vg, vk, vp);
    derivativeVp = getDerivativeVp(vg, vk, vp);
}

double CohenTriodeGridCurrentModel::solveGridVoltage(double& voltage, double vk, double resistance,
                                                     double conductance) const noexcept
{
    const double d = voltage;
    // At d = vk the formula below yields voltage = vk and no current, so the two branches meet
    // without a jump.
    if (vk > d)
        return 0.0;
    // The resistance must not be 0, since numerator and denominator would both vanish.
    voltage = fixedLawGridNumerator(d, vk, resistance) / (7693.0 * resistance);
    return (d - voltage) * conductance;
}

ZoelzerTriodeGridCurrentModel::ZoelzerTriodeGridCurrentModel(const ZoelzerTriodeGridParameters& parameters) noexcept
    : p(parameters), values{parameters.e, parameters.g, parameters.c, parameters.i0}
{}

double ZoelzerTriodeGridCurrentModel::getCurrent(double vg, double vk, double) const noexcept
{
    const double l = std::log(1.0 + std::exp(p.c * (vg - vk)));
    // Dividing by a positive c makes the rectified value approach u itself for large u, so g and e
    // act on volts. i0 remains even when the grid is far below the cathode.
    return p.g * std::pow(l / p.c, p.e) + p.i0;
}

double ZoelzerTriodeGridCurrentModel::getDerivativeVp(double, double, double) const noexcept
{
    return 0.0;
}

double ZoelzerTriodeGridCurrentModel::getDerivativeVg(double vg, double vk, double) const noexcept
{
    const double e = std::exp(p.c * (vg - vk));
    const double l = std::log(1.0 + e);
    // Differentiating l brings out a factor c that cancels one 1/c, which leaves c^(1 - e); i0 is
    // constant and drops out.
    return p.g * p.e * std::pow(p.c, 1.0 - p.e) * std::pow(l, p.e - 1.0) * e / (1.0 + e);
}

double ZoelzerTriodeGridCurrentModel::getDerivativeVk(double vg, double vk, double vp) const noexcept
{
    return -getDerivativeVg(vg, vk, vp);
}

void ZoelzerTriodeGridCurrentModel::getCurrentAndDerivatives(double vg, double vk, double vp, double& current,
                                                             double& derivativeVg, double& derivativeVk,
                                                             double& derivativeVp) const noexcept
{
    current = getCurrent(vg, vk, vp);
    derivativeVg = getDerivativeVg(vg, vk, vp);
    // Reuses the value just written, so derivativeVg has to be assigned first.
    derivativeVk = -derivativeVg;
    derivativeVp = 0.0;
}

double ZoelzerTriodeGridCurrentModel::solveGridVoltage(double& voltage, double vk, double resistance,
                                                       double conductance) const noexcept
{
    const double d = voltage;
    if (vk > d)
        return 0.0;
    // Here the division by R comes from conductance, so the caller has to pass 1/resistance for
    // the solution to hold.
    voltage = fixedLawGridNumerator(d, vk, resistance) * (conductance / 7693.0);
    return (d - voltage) * conductance;
}

QuadraticToLinearTriodeGridCurrentModel::QuadraticToLinearTriodeGridCurrentModel(
    const QuadraticToLinearTriodeGridParameters& parameters) noexcept
    : p(parameters), values{parameters.quadratic, parameters.linear, parameters.constant, parameters.kneeVoltage},
      slope(2.0 * parameters.quadratic * parameters.kneeVoltage + parameters.linear),
      kneeCurrent(parameters.quadratic * parameters.kneeVoltage * parameters.kneeVoltage +
                  parameters.linear * parameters.kneeVoltage + parameters.constant)
{
    // A derived constructor cannot set a base member in its initializer list, so the flag is
    // raised here. It must stay unique to this class, because solvers use it to recognise the
    // type.
    quadraticToLinearLaw = true;
}

double QuadraticToLinearTriodeGridCurrentModel::getCurrent(double vg, double vk, double vp) const noexcept
{
    double current, derivativeVg, derivativeVk, derivativeVp;
    getCurrentAndDerivatives(vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
    return current;
}

double QuadraticToLinearTriodeGridCurrentModel::getDerivativeVp(double, double, double) const noexcept
{
    return 0.0;
}

double QuadraticToLinearTriodeGridCurrentModel::getDerivativeVg(double vg, double vk, double vp) const noexcept
{
    double current, derivativeVg, derivativeVk, derivativeVp;
    getCurrentAndDerivatives(vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
    return derivativeVg;
}

double QuadraticToLinearTriodeGridCurrentModel::getDerivativeVk(double vg, double vk, double vp) const noexcept
{
    return -getDerivativeVg(vg, vk, vp);
}

double QuadraticToLinearTriodeGridCurrentModel::solveGridVoltage(double& voltage, double vk, double resistance,
                                                                 double conductance) const noexcept
{
    const double d = voltage;
    // At or below 0 the current is the constant c, so the drop is simply R c. From the knee on,
    // the tangent makes the node equation linear in the grid voltage.
    const double x0 = d - vk;
    if (x0 <= 0.0)
        voltage = d - resistance * p.constant;
    else if (x0 >= p.kneeVoltage)
        voltage =
            (d + resistance * slope * (vk + p.kneeVoltage) - resistance * kneeCurrent) / (1.0 + resistance * slope);
    else {
        // Between the two, x = vg - vk solves a R x^2 + (1 + b R) x + c R + vk - d = 0, which
        // needs nonzero a and R.
        const double linearTerm = 1.0 + p.linear * resistance;
        const double discriminant =
            linearTerm * linearTerm - 4.0 * p.quadratic * resistance * (p.constant * resistance + vk - d);
        // With a = 0.001, b = c = 0, R = 1000, vk = 0, d = 2 and a knee of 5, the discriminant is
        // 9 and the voltage (3 - 1) / 2 = 1.
        voltage = vk + (std::sqrt(discriminant) - linearTerm) / (2.0 * p.quadratic * resistance);
    }
    return (d - voltage) * conductance;
}

} // namespace Vantor
