#pragma once

#include <array>
#include <span>

namespace Vantor {

/** Control-grid current of a triode as a closed-form function of its electrode voltages, with partial derivatives.

    Voltages in the order grid vg, cathode vk, plate vp (volts); currents in amperes. Implementations are immutable,
    evaluate from any thread, and never allocate or throw.
*/
class TriodeGridCurrentModel
{
public:
    virtual ~TriodeGridCurrentModel() = default;

    /** The model's constants in the order of its parameter record. */
    virtual std::span<const double> getParameters() const noexcept = 0;

    /** Grid current Ig (A). */
    virtual double getCurrent(double vg, double vk, double vp) const noexcept = 0;

    /** dIg/dvp (S). */
    virtual double getDerivativeVp(double vg, double vk, double vp) const noexcept = 0;

    /** dIg/dvg (S). */
    virtual double getDerivativeVg(double vg, double vk, double vp) const noexcept = 0;

    /** dIg/dvk (S). */
    virtual double getDerivativeVk(double vg, double vk, double vp) const noexcept = 0;

    /** Current and its three derivatives in one evaluation, equal to the single operations. */
    virtual void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& derivativeVg,
                                          double& derivativeVk, double& derivativeVp) const noexcept = 0;

    /** Solves the grid node driven through a series resistance: on entry voltage is the source voltage d, on return
        the grid voltage vg with d - vg = R Ig(vg - vk); returns the current (d - vg) * conductance. */
    virtual double solveGridVoltage(double& voltage, double vk, double resistance,
                                    double conductance) const noexcept = 0;

    /** True when this is a QuadraticToLinearTriodeGridCurrentModel, which the nodal solvers then evaluate inline. */
    bool isQuadraticToLinearLaw() const noexcept { return quadraticToLinearLaw; }

protected:
    bool quadraticToLinearLaw = false;
};

/** Constants of the Cohen-Helie grid law, in record order q0..q4. */
struct CohenTriodeGridParameters
{
    double q0;
    double q1;
    double q2;
    double q3;
    double q4;
};

/** Cohen-Helie grid current: Ig = L^q3 (1/q2 + 1/(q1 t + 1)) with L = ln(1 + e^(q0 u - q4 q0)); 0 where that is not
    positive. Its grid-voltage solve uses a fixed quadratic law, not these constants. */
class CohenTriodeGridCurrentModel final : public TriodeGridCurrentModel
{
public:
    explicit CohenTriodeGridCurrentModel(const CohenTriodeGridParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVp(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVg(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVk(double vg, double vk, double vp) const noexcept override;
    /** Built from the four single operations. */
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& derivativeVg,
                                  double& derivativeVk, double& derivativeVp) const noexcept override;
    /** Leaves voltage unchanged and returns 0 when vk is above the source. */
    double solveGridVoltage(double& voltage, double vk, double resistance, double conductance) const noexcept override;

private:
    CohenTriodeGridParameters p;
    std::array<double, 5> values;
};

/** Constants of the soft-rectifier grid law, in record order. */
struct ZoelzerTriodeGridParameters
{
    double e;  ///< exponent
    double g;  ///< scale (A)
    double c;  ///< sharpness (1/V)
    double i0; ///< constant current added (A)
};

/** Zoelzer grid current: Ig = G (ln(1 + e^(C u))/C)^E + I0, independent of the plate voltage, no guard. */
class ZoelzerTriodeGridCurrentModel final : public TriodeGridCurrentModel
{
public:
    explicit ZoelzerTriodeGridCurrentModel(const ZoelzerTriodeGridParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVp(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVg(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVk(double vg, double vk, double vp) const noexcept override;
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& derivativeVg,
                                  double& derivativeVk, double& derivativeVp) const noexcept override;
    /** Same fixed quadratic law as the Cohen-Helie model, scaled by the conductance. */
    double solveGridVoltage(double& voltage, double vk, double resistance, double conductance) const noexcept override;

private:
    ZoelzerTriodeGridParameters p;
    std::array<double, 4> values;
};

/** Constants of the quadratic-to-linear grid law, in record order a, b, c, knee. */
struct QuadraticToLinearTriodeGridParameters
{
    double quadratic;   ///< a (A/V^2)
    double linear;      ///< b (A/V)
    double constant;    ///< c (A)
    double kneeVoltage; ///< knee (V): above it the law continues as its tangent
};

/** Grid current c for u <= 0, a u^2 + b u + c below the knee, and the tangent line at the knee from the knee on. */
class QuadraticToLinearTriodeGridCurrentModel final : public TriodeGridCurrentModel
{
public:
    explicit QuadraticToLinearTriodeGridCurrentModel(const QuadraticToLinearTriodeGridParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVp(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVg(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVk(double vg, double vk, double vp) const noexcept override;
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& derivativeVg,
                                  double& derivativeVk, double& derivativeVp) const noexcept override
    {
        evaluate(vg, vk, vp, current, derivativeVg, derivativeVk, derivativeVp);
    }

    /** getCurrentAndDerivatives without the virtual call, for the solvers' inner loops. */
    [[gnu::always_inline]] void evaluate(double vg, double vk, double, double& current, double& derivativeVg,
                                         double& derivativeVk, double& derivativeVp) const noexcept
    {
        const double u = vg - vk;
        if (u <= 0.0) {
            current = p.constant;
            derivativeVg = 0.0;
        } else if (u >= p.kneeVoltage) {
            current = (u - p.kneeVoltage) * slope + kneeCurrent;
            derivativeVg = slope;
        } else {
            current = p.quadratic * u * u + p.linear * u + p.constant;
            derivativeVg = 2.0 * p.quadratic * u + p.linear;
        }
        derivativeVk = -derivativeVg;
        derivativeVp = 0.0;
    }

    /** Exact solve with this law; the region is chosen from the source voltage relative to the cathode. */
    double solveGridVoltage(double& voltage, double vk, double resistance, double conductance) const noexcept override;

    /** Slope of the linear part, 2 a knee + b (A/V). */
    double getSlope() const noexcept { return slope; }
    /** Current at the knee, a knee^2 + b knee + c (A). */
    double getKneeCurrent() const noexcept { return kneeCurrent; }

private:
    QuadraticToLinearTriodeGridParameters p;
    std::array<double, 4> values;
    double slope;
    double kneeCurrent;
};

} // namespace Vantor
