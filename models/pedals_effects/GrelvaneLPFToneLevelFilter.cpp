/*
 * Maps the two pot positions through their tapers to three resistances and evaluates the tone
 * network's analog polynomials from them. updateCoefficients fills the inherited analog arrays
 * before it asks the base for the digital coefficients, so the order of its two calls matters.
 */
#include "models/pedals_effects/GrelvaneLPFToneLevelFilter.h"

namespace Vantor {

GrelvaneLPFToneLevelFilter::GrelvaneLPFToneLevelFilter(float sampleRateHz)
    : ParametricIIRFilter<double, 5, 3, TDFII, 0>(sampleRateHz)
{
    updateCoefficients();
}

void GrelvaneLPFToneLevelFilter::updateCoefficients()
{
    evaluatePolynomials(resistancesFor(parameters[0], parameters[2]), analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

float GrelvaneLPFToneLevelFilter::levelTaper(float x) noexcept
{
    return x <= 0.5f ? 0.2f * x : 0.1f + 1.8f * (x - 0.5f);
}

float GrelvaneLPFToneLevelFilter::lowPassTaper(float x) noexcept
{
    // 0.39999998 is (1 - 0.8) / 0.5 as formed in single precision; the pot positions were laid out with it.
    return x <= 0.5f ? 1.6f * x : 0.8f + 0.39999998f * (x - 0.5f);
}

GrelvaneLPFToneLevelFilter::Resistances GrelvaneLPFToneLevelFilter::resistancesFor(float lowPass, float level) noexcept
{
    const double tF = lowPassTaper(lowPass);
    const double tL = levelTaper(level);
    // Travel lowers this resistance, and the extra ohm keeps it above zero. At lowPass 0.5 the
    // taper gives 0.8, so rF is about 10001 and rp about 3197 ohms.
    const double rF = 1.0 + 50000.0 * (1.0 - tF);
    Resistances r{};
    r.rp = rF * 4700.0 / (rF + 4700.0);
    r.r1 = 1.0 + 100000.0 * tL;
    // The two legs share one track: level 0.5 tapers to 0.1, which gives about 10001 ohms below
    // and 90001 above.
    r.r2 = 1.0 + 100000.0 * (1.0 - tL);
    return r;
}

void GrelvaneLPFToneLevelFilter::evaluatePolynomials(const Resistances& r, Coefficients& den,
                                                     Coefficients& num) noexcept
{
    const double rp = r.rp, r1 = r.r1, r2 = r.r2;
    den[0] = 2.2275e8 + 20250.0 * rp;
    den[1] = 1.049272565e7 + 222.75 * r2 + 245.025 * r1 + 976.69965 * rp + 0.02025 * rp * r2 + 0.022275 * rp * r1;
    den[2] = 1103.36012622 + 10.49272565 * r2 + 10.495073215 * r1 + 2.2275e-5 * r1 * r2 + 1.17498569122 * rp +
             9.7669965e-4 * rp * r2 + 9.79194615e-4 * rp * r1 + 2.025e-9 * rp * r1 * r2;
    den[3] = 2.1508234e-4 + 1.10336012622e-3 * r2 + 1.10336058384e-3 * r1 + 2.347565e-9 * r1 * r2 +
             1.10551094962e-4 * rp + 1.17498569122e-6 * rp * r2 + 1.17522090534e-6 * rp * r1 +
             2.494965e-12 * rp * r1 * r2;
    den[4] = 2.1508234e-10 * r2 + 2.1508234e-10 * r1 + 4.57622e-16 * r1 * r2 + 2.1508234e-11 * rp +
             1.10551094962e-10 * rp * r2 + 1.10551140724e-10 * rp * r1 + 2.35214122e-16 * rp * r1 * r2;
    den[5] = 2.1508234e-17 * rp * r2 + 2.1508234e-17 * rp * r1 + 4.57622e-23 * rp * r1 * r2;
    num[0] = 0.0;
    num[1] = 0.0;
    // With num[0] and num[5] at zero the response vanishes towards DC and towards high
    // frequencies. r1 is still 1 ohm at level 0, so a trace of signal passes.
    num[2] = 9.5175 * r1;
    num[3] = 3.045647e-3 * r1;
    num[4] = 0.0;
    num[5] = 0.0;
}

} // namespace Vantor
