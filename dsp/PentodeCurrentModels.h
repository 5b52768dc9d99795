#pragma once

#include <array>
#include <span>

namespace Vantor {

/** Plate current of a pentode from its four electrode voltages (volts): control grid vg1, cathode vk, screen grid
    vg2, plate vp. Immutable; evaluates from any thread without allocating. */
class PentodePlateCurrentModel
{
public:
    virtual ~PentodePlateCurrentModel() = default;

    /** The parameter record; its first entry is mu. */
    virtual std::span<const double> getParameters() const noexcept = 0;
    /** Ip (A). */
    virtual double getCurrent(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    /** dIp/dvp (S). */
    virtual double getDerivativeVp(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    /** dIp/dvg2 (S). */
    virtual double getDerivativeVg2(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    /** dIp/dvg1 (S). */
    virtual double getDerivativeVg1(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    /** dIp/dvk (S). */
    virtual double getDerivativeVk(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    /** All of the above; note the plate voltage comes before the screen voltage here. Equal to the single
        operations. */
    virtual void getCurrentAndDerivatives(double vg1, double vk, double vp, double vg2, double& current,
                                          double& derivativeVg1, double& derivativeVk, double& derivativeVp,
                                          double& derivativeVg2) const noexcept = 0;
};

/** Screen-grid current of a pentode; voltages as for the plate model. */
class PentodeScreenCurrentModel
{
public:
    virtual ~PentodeScreenCurrentModel() = default;

    virtual std::span<const double> getParameters() const noexcept = 0;
    /** Ig2 (A). */
    virtual double getCurrent(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVp(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVg2(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVk(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVg1(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    /** All of the above, equal to the single operations. */
    virtual void getCurrentAndDerivatives(double vg1, double vk, double vg2, double vp, double& current,
                                          double& derivativeVg1, double& derivativeVk, double& derivativeVg2,
                                          double& derivativeVp) const noexcept = 0;
};

/** Control-grid current of a pentode; voltages as for the plate model. */
class PentodeGridCurrentModel
{
public:
    virtual ~PentodeGridCurrentModel() = default;

    virtual std::span<const double> getParameters() const noexcept = 0;
    /** Ig1 (A). */
    virtual double getCurrent(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVp(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVg2(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVg1(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    virtual double getDerivativeVk(double vg1, double vk, double vg2, double vp) const noexcept = 0;
    /** All of the above, equal to the single operations. */
    virtual void getCurrentAndDerivatives(double vg1, double vk, double vg2, double vp, double& current,
                                          double& derivativeVg1, double& derivativeVk, double& derivativeVg2,
                                          double& derivativeVp) const noexcept = 0;
};

/** Constants of the pentode plate equation; Kg2 is carried with the set and not used by it. */
struct KorenPentodePlateParameters
{
    double mu;
    double ex;
    double kg1;
    double kg2;
    double kp;
    double kvb;
    double gridOffset; ///< volts added to vg1 - vk
};

/** Koren's pentode plate equation: Ip = 2 E1^Ex / Kg1 atan((vp - vk)/Kvb), E1 = (w/Kp) ln(1 + e^z),
    z = Kp (1/mu + u/w), u = vg1 - vk + offset, w = vg2 - vk; 0 with zero derivatives where E1 is not positive. */
class KorenPentodePlateCurrentModel final : public PentodePlateCurrentModel
{
public:
    explicit KorenPentodePlateCurrentModel(const KorenPentodePlateParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVp(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVg2(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVg1(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVk(double vg1, double vk, double vg2, double vp) const noexcept override;
    void getCurrentAndDerivatives(double vg1, double vk, double vp, double vg2, double& current, double& derivativeVg1,
                                  double& derivativeVk, double& derivativeVp,
                                  double& derivativeVg2) const noexcept override;

private:
    KorenPentodePlateParameters p;
    std::array<double, 7> values;
};

/** Constants of the screen-current equation. */
struct KorenPentodeScreenParameters
{
    double mu;
    double ex;
    double kg2;
};

/** Koren's screen current: Ig2 = s^Ex / Kg2 with s = (vg2 - vk)/mu + (vg1 - vk) where s > 0, else 0; independent of
    the plate voltage. */
class KorenPentodeScreenCurrentModel final : public PentodeScreenCurrentModel
{
public:
    explicit KorenPentodeScreenCurrentModel(const KorenPentodeScreenParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVp(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVg2(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVk(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVg1(double vg1, double vk, double vg2, double vp) const noexcept override;
    void getCurrentAndDerivatives(double vg1, double vk, double vg2, double vp, double& current, double& derivativeVg1,
                                  double& derivativeVk, double& derivativeVg2,
                                  double& derivativeVp) const noexcept override;

private:
    KorenPentodeScreenParameters p;
    std::array<double, 3> values;
};

/** Constants of the soft-rectifier control-grid law. */
struct ZoelzerPentodeGridParameters
{
    double g;  ///< scale (A)
    double c;  ///< sharpness (1/V)
    double e;  ///< exponent
    double i0; ///< constant current added (A)
};

/** Zoelzer control-grid current: Ig1 = G (ln(1 + e^(C u))/C)^E + I0 with u = vg1 - vk; no guard. */
class ZoelzerPentodeGridCurrentModel final : public PentodeGridCurrentModel
{
public:
    explicit ZoelzerPentodeGridCurrentModel(const ZoelzerPentodeGridParameters& parameters) noexcept;

    std::span<const double> getParameters() const noexcept override { return values; }
    double getCurrent(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVp(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVg2(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVg1(double vg1, double vk, double vg2, double vp) const noexcept override;
    double getDerivativeVk(double vg1, double vk, double vg2, double vp) const noexcept override;
    void getCurrentAndDerivatives(double vg1, double vk, double vg2, double vp, double& current, double& derivativeVg1,
                                  double& derivativeVk, double& derivativeVg2,
                                  double& derivativeVp) const noexcept override;

private:
    ZoelzerPentodeGridParameters p;
    std::array<double, 4> values;
};

} // namespace Vantor
