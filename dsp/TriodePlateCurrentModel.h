#pragma once

#include <array>
#include <cmath>
#include <span>

namespace Vantor {

/** Plate current of a triode as a closed-form function of its electrode voltages, with the partial derivatives a
    Newton solver needs for its Jacobian.

    Every operation takes the voltages in the order grid vg, cathode vk, plate vp (volts to ground) and returns amperes
    or siemens. Implementations are immutable after construction, so one object may be evaluated from any number of
    threads at once; no operation allocates, locks or throws.
*/
class TriodePlateCurrentModel
{
public:
    virtual ~TriodePlateCurrentModel() = default;

    /** The model's constants in the order of its parameter record. */
    virtual std::span<const double> getParameters() const noexcept = 0;

    /** Plate current Ip (A). */
    virtual double getCurrent(double vg, double vk, double vp) const noexcept = 0;

    /** dIp/dvp (S). */
    virtual double getDerivativeVp(double vg, double vk, double vp) const noexcept = 0;

    /** dIp/dvg (S). */
    virtual double getDerivativeVg(double vg, double vk, double vp) const noexcept = 0;

    /** dIp/dvk (S). */
    virtual double getDerivativeVk(double vg, double vk, double vp) const noexcept = 0;

    /** Current and its three derivatives in one evaluation; equal to the single operations unless a model says
        otherwise. */
    virtual void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& derivativeVg,
                                          double& derivativeVk, double& derivativeVp) const noexcept = 0;

    /** True when this is a VantorTriodePlateCurrentModelV2, which the nodal solvers then evaluate inline. */
    bool isVantorV2Law() const noexcept { return vantorV2Law; }

protected:
    bool vantorV2Law = false;
};

/** Constants of the classic triode plate equation; voltages in volts. */
struct KorenTriodePlateParameters
{
    double mu;
    double ex;
    double kg1;
    double kp;
    double kvb;
    double vct;
};

/** Koren's triode equation: Ip = 2 E1^Ex / Kg1 with E1 = (t/Kp) ln(1 + e^h), h = Kp (1/mu + (u + Vct)/sqrt(Kvb + t^2)),
    u = vg - vk, t = vp - vk; zero wherever E1 is not positive.

    The combined operation replaces e^h by a guarded exponential that grows linearly beyond |h| = 400, so it stays
    finite where the single operations overflow.
*/
class KorenTriodePlateCurrentModel final : public TriodePlateCurrentModel
{
public:
    explicit KorenTriodePlateCurrentModel(const KorenTriodePlateParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVp(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVg(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVk(double vg, double vk, double vp) const noexcept override;
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& derivativeVg,
                                  double& derivativeVk, double& derivativeVp) const noexcept override;

private:
    struct Terms;
    Terms evaluate(double vg, double vk, double vp, bool guardedExponential) const noexcept;

    KorenTriodePlateParameters p;
    std::array<double, 6> values;
    double inverseMu;
    double inverseKg1;
    double inverseKp;
};

/** Constants of the extended triode plate equation (Koren's with a linear term Kvb2 under the square root). */
struct CohenTriodePlateParameters
{
    double mu;
    double ex;
    double kg1;
    double kp;
    double kvb;
    double vct;
    double kvb2;
};

/** The Cohen-Helie triode plate model: Koren's equation with s = sqrt(Kvb + Kvb2 t + t^2); no guarded exponential. */
class CohenTriodePlateCurrentModel final : public TriodePlateCurrentModel
{
public:
    explicit CohenTriodePlateCurrentModel(const CohenTriodePlateParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVp(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVg(double vg, double vk, double vp) const noexcept override;
    double getDerivativeVk(double vg, double vk, double vp) const noexcept override;
    /** Built from the four single operations, so it overflows where they do. */
    void getCurrentAndDerivatives(double vg, double vk, double vp, double& current, double& derivativeVg,
                                  double& derivativeVk, double& derivativeVp) const noexcept override;

private:
    CohenTriodePlateParameters p;
    std::array<double, 7> values;
};

/** Constants of the in-house plate law, in record order p0..p4. */
struct VantorTriodePlateParameters
{
    double mu;             ///< p0: weight of the grid voltage in the drive term
    double perveanceSlope; ///< p1 (A/V^2.5)
    double kneeVoltage;    ///< p2 (V): plate voltage of the low-voltage knee
    double perveance;      ///< p3 (A/V^1.5)
    double offsetVoltage;  ///< p4 (V)
};

/** In-house plate law: Ip = t/(t + p2) (p1 u + p3) w^1.5 with w = p0 u + p4 + t; current and derivatives are 0 where
    w is not positive. */
class VantorTriodePlateCurrentModelV2 final : public TriodePlateCurrentModel
{
public:
    explicit VantorTriodePlateCurrentModelV2(const VantorTriodePlateParameters& parameters) noexcept;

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
    [[gnu::always_inline]] void evaluate(double vg, double vk, double vp, double& current, double& derivativeVg,
                                         double& derivativeVk, double& derivativeVp) const noexcept
    {
        const double u = vg - vk;
        const double t = vp - vk;
        const double w = p.mu * u + (p.offsetVoltage + t);
        if (!(w > 0.0)) {
            current = derivativeVg = derivativeVk = derivativeVp = 0.0;
            return;
        }
        // w^1.5 as w * sqrt(w): the four-lane form computes it the same way, so both give identical numbers.
        const double rootW = std::sqrt(w);
        const double w15 = w * rootW;
        // One division shared by the three quotients; the four-lane form uses the same expressions.
        const double inverseKnee = 1.0 / (t + p.kneeVoltage);
        const double plateFactor = t * inverseKnee;
        const double drive = p.perveanceSlope * u + p.perveance;
        // Every factor that does not wait for the square root is formed beside it, so each result is one product and
        // one sum after w^1.5: the Newton steps wait on these values.
        const double currentFactor = plateFactor * drive;
        const double gridW15Factor = plateFactor * p.perveanceSlope;
        const double gridRootFactor = plateFactor * (1.5 * p.mu * drive);
        const double plateW15Factor = drive * (p.kneeVoltage * inverseKnee * inverseKnee);
        const double plateRootFactor = drive * (1.5 * t * inverseKnee);
        current = currentFactor * w15;
        derivativeVg = gridW15Factor * w15 + gridRootFactor * rootW;
        derivativeVp = plateW15Factor * w15 + plateRootFactor * rootW;
        derivativeVk = -(derivativeVg + derivativeVp);
    }

private:
    VantorTriodePlateParameters p;
    std::array<double, 5> values;
};

} // namespace Vantor
