#pragma once

#include <cmath>

namespace Vantor {

/** Constants of Shockley's diode equation with a linear leakage conductance. */
struct ShockleyDiodeParameters
{
    double saturationCurrent;   ///< Is (A)
    double exponentFactor;      ///< k (1/V): reciprocal of emission coefficient times thermal voltage
    double parallelConductance; ///< G (S)
};

/** Current through a diode pair between nodes a and b as a function of u = vb - va. Implementations are immutable,
    shareable between threads and allocation-free. */
class DiodeCurrentModel
{
public:
    virtual ~DiodeCurrentModel() = default;

    /** The three constants. */
    virtual const ShockleyDiodeParameters& getParameters() const noexcept = 0;
    /** I (A). */
    virtual double getCurrent(double va, double vb) const noexcept = 0;
    /** dI/dva (S), exactly minus dI/dvb. */
    virtual double getDerivativeVa(double va, double vb) const noexcept = 0;
    /** dI/dvb (S). */
    virtual double getDerivativeVb(double va, double vb) const noexcept = 0;
    /** All three from one exponential. */
    virtual void getCurrentAndDerivatives(double va, double vb, double& current, double& derivativeVa,
                                          double& derivativeVb) const noexcept = 0;
};

/** Two identical antiparallel diodes: I = 2 (Is sinh(k u) + G u). */
class ShockleySymmetricAntiparallelDiodesCurrentModel final : public DiodeCurrentModel
{
public:
    /** The pair's current and dI/dvb for u = vb - va from one exponential; inline, so that a solver which knows its
        model is this one gets the very same numbers without a call per Newton step. */
    [[gnu::always_inline]] static inline void evaluate(const ShockleyDiodeParameters& p, double u, double& current,
                                                       double& derivativeVb) noexcept
    {
        const double e = std::exp(p.exponentFactor * u);
        const double inverseE = 1.0 / e;
        const double sinhKu = (e - inverseE) * 0.5;
        const double coshKu = (e + inverseE) * 0.5;
        current = 2.0 * (p.saturationCurrent * sinhKu + p.parallelConductance * u);
        derivativeVb = 2.0 * (p.saturationCurrent * p.exponentFactor * coshKu + p.parallelConductance);
    }

    explicit ShockleySymmetricAntiparallelDiodesCurrentModel(const ShockleyDiodeParameters& parameters) noexcept
        : p(parameters)
    {}

    const ShockleyDiodeParameters& getParameters() const noexcept override { return p; }
    double getCurrent(double va, double vb) const noexcept override;
    double getDerivativeVa(double va, double vb) const noexcept override;
    double getDerivativeVb(double va, double vb) const noexcept override;
    void getCurrentAndDerivatives(double va, double vb, double& current, double& derivativeVa,
                                  double& derivativeVb) const noexcept override;

private:
    ShockleyDiodeParameters p;
};

/** One diode in one direction and two in series in the other: I = Is (e^(k u) - e^(-k u / 2)) + 1.5 G u; not odd. */
class ShockleyAsymmetricAntiparallelDiodesCurrentModel final : public DiodeCurrentModel
{
public:
    explicit ShockleyAsymmetricAntiparallelDiodesCurrentModel(const ShockleyDiodeParameters& parameters) noexcept
        : p(parameters), halfExponentFactor(parameters.exponentFactor * 0.5),
          seriesConductance(parameters.parallelConductance * 1.5)
    {}

    const ShockleyDiodeParameters& getParameters() const noexcept override { return p; }
    double getCurrent(double va, double vb) const noexcept override;
    double getDerivativeVa(double va, double vb) const noexcept override;
    double getDerivativeVb(double va, double vb) const noexcept override;
    void getCurrentAndDerivatives(double va, double vb, double& current, double& derivativeVa,
                                  double& derivativeVb) const noexcept override;

private:
    ShockleyDiodeParameters p;
    double halfExponentFactor;
    double seriesConductance;
};

/** A diode clipper's choice of a symmetric or an asymmetric antiparallel pair. Immutable and shareable. */
class AntiparallelDiodesCurrentModel
{
public:
    virtual ~AntiparallelDiodesCurrentModel() = default;

    virtual const ShockleyDiodeParameters& getParameters() const noexcept = 0;
    /** The symmetric pair's current and derivatives. */
    virtual void getSymmetricCurrentAndDerivatives(double va, double vb, double& current, double& derivativeVa,
                                                   double& derivativeVb) const noexcept = 0;
    /** The asymmetric pair's current and derivatives. */
    virtual void getAsymmetricCurrentAndDerivatives(double va, double vb, double& current, double& derivativeVa,
                                                    double& derivativeVb) const noexcept = 0;
};

/** Both Shockley pairs built from one set of constants; stages keep a plain pointer to it and never own it. */
class ShockleyAntiparallelDiodesCurrentModel final : public AntiparallelDiodesCurrentModel
{
public:
    explicit ShockleyAntiparallelDiodesCurrentModel(const ShockleyDiodeParameters& parameters) noexcept
        : symmetric(parameters), asymmetric(parameters)
    {}

    const ShockleyDiodeParameters& getParameters() const noexcept override { return symmetric.getParameters(); }
    void getSymmetricCurrentAndDerivatives(double va, double vb, double& current, double& derivativeVa,
                                           double& derivativeVb) const noexcept override
    {
        symmetric.getCurrentAndDerivatives(va, vb, current, derivativeVa, derivativeVb);
    }
    void getAsymmetricCurrentAndDerivatives(double va, double vb, double& current, double& derivativeVa,
                                            double& derivativeVb) const noexcept override
    {
        asymmetric.getCurrentAndDerivatives(va, vb, current, derivativeVa, derivativeVb);
    }

private:
    ShockleySymmetricAntiparallelDiodesCurrentModel symmetric;
    ShockleyAsymmetricAntiparallelDiodesCurrentModel asymmetric;
};

} // namespace Vantor
