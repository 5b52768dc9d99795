/*
 * Turns two control positions into the analog coefficients of an order-5 transfer function.
 * updateCoefficients passes the inherited parameters through the taper and the limit to get four
 * resistances, writes both inherited arrays from them, then has the digital set derived. The
 * static helpers keep no state, so they can be evaluated without a filter.
 */
#include "models/pedals_effects/OstrovelToneLevelOutputBuffer.h"

#include <algorithm>

namespace Vantor {

OstrovelToneLevelOutputBuffer::OstrovelToneLevelOutputBuffer(float sampleRateHz)
    : ParametricIIRFilter<double, 5, 2, TDFII, 0>(sampleRateHz)
{
    updateCoefficients();
}

void OstrovelToneLevelOutputBuffer::updateCoefficients()
{
    evaluatePolynomials(resistancesFor(parameters[0], parameters[1]), analogDenominator, analogNumerator);
    // Must follow the line above, since the digital set is derived from the arrays it writes.
    updateDigitalCoefficients();
}

float OstrovelToneLevelOutputBuffer::toneTaper(float x) noexcept
{
    // Below mid travel the divisor stays above 1; without the split it would reach zero at x =
    // 0.6. A position of 0.25 gives 0.25 / 3.5, about 0.071.
    if (x < 0.5f)
        return x / (6.0f - 10.0f * x);
    // The upper half mirrors the lower one: 0.75 gives u = 0.5 and 0.5 (1 + 3 / 3.5), about 0.929,
    // which is 1 - 0.071.
    const float u = 2.0f * x - 1.0f;
    return 0.5f * (1.0f + 6.0f * u / (5.0f * u + 1.0f));
}

float OstrovelToneLevelOutputBuffer::limitLevel(float x) noexcept
{
    return std::clamp(x, 0.005f, 0.995f);
}

OstrovelToneLevelOutputBuffer::Resistances OstrovelToneLevelOutputBuffer::resistancesFor(float tone,
                                                                                         float level) noexcept
{
    const double t = toneTaper(tone);
    const double b = limitLevel(level);
    Resistances r{};
    r.rt1 = 20000.0 * t;
    r.rt2 = 20000.0 * (1.0 - t);
    // Level 0 is limited to 0.005 and gives about 500 and 100500 ohms; level 1 gives about 99500
    // and 1500.
    r.rb1 = 100000.0 * b;
    r.rb2 = 100000.0 * (1.0 - b) + 1000.0;
    return r;
}

void OstrovelToneLevelOutputBuffer::evaluatePolynomials(const Resistances& r, Coefficients& den,
                                                        Coefficients& num) noexcept
{
    const double rt1 = r.rt1, rt2 = r.rt2, rb1 = r.rb1, rb2 = r.rb2;
    const double t12 = rt1 * rt2;
    // The tone legs add up to 20 kOhm, so this term stays at 2.2e8 for any setting.
    den[0] = 11000.0 * rt1 + 11000.0 * rt2;
    den[1] = 1631.1064 * rt1 + 1633.3064 * rt2 + 0.00242 * t12 + 0.022 * rt1 * rb1 + 0.022 * rt2 * rb1 +
             0.011 * rt1 * rb2 + 0.011 * rt2 * rb2;
    den[2] = 53.2419945816 * rt1 + 53.5676693816 * rt2 + 3.5872628e-4 * t12 + 2.1622128e-3 * rt1 * rb1 +
             2.1666128e-3 * rt2 * rb1 + 1.6311064e-3 * rt1 * rb2 + 1.6333064e-3 * rt2 * rb2 + 4.84e-9 * t12 * rb1 +
             2.42e-9 * t12 * rb2 + 1.1e-8 * rt1 * rb1 * rb2 + 1.1e-8 * rt2 * rb1 * rb2;
    den[3] = 1.31405728203e-2 * rt1 + 2.37080528203e-2 * rt2 + 1.1695876456e-5 * t12 + 5.33733491632e-5 * rt1 * rb1 +
             5.38046987632e-5 * rt2 * rb1 + 5.32419945816e-5 * rt1 * rb2 + 5.35676693816e-5 * rt2 * rb2 +
             4.7545256e-10 * t12 * rb1 + 3.5872628e-10 * t12 * rb2 + 5.311064e-10 * rt1 * rb1 * rb2 +
             5.333064e-10 * rt2 * rb1 * rb2 + 2.42e-15 * t12 * rb1 * rb2;
    den[4] = 5.11466032e-7 * rt1 + 5.11466032e-7 * rt2 + 2.3248456e-9 * t12 + 1.31456874806e-8 * rt1 * rb1 +
             2.37131674806e-8 * rt2 * rb1 + 1.31405728203e-8 * rt1 * rb2 + 2.37080528203e-8 * rt2 * rb2 +
             1.1719124912e-11 * t12 * rb1 + 1.1695876456e-11 * t12 * rb2 + 1.313545816e-13 * rt1 * rb1 * rb2 +
             2.370293816e-13 * rt2 * rb1 * rb2 + 1.1672628e-16 * t12 * rb1 * rb2;
    den[5] = 5.11466032e-13 * (rt1 * rb1 + rt2 * rb1 + rt1 * rb2 + rt2 * rb2) +
             2.3248456e-15 * (t12 * rb1 + t12 * rb2) + 5.11466032e-18 * (rt1 * rb1 * rb2 + rt2 * rb1 * rb2) +
             2.3248456e-20 * t12 * rb1 * rb2;
    // The three zero low-order terms block DC.
    num[0] = 0.0;
    num[1] = 0.0;
    num[2] = 0.0;
    // Each nonzero numerator term carries rb1, so a leg of 0 ohms would silence the output.
    num[3] = 4.7e-5 * rt1 * rb1 + 4.7e-5 * rt2 * rb1;
    num[4] = 1.26148e-8 * rt1 * rb1 + 2.2748e-9 * rt2 * rb1 + 1.034e-11 * t12 * rb1;
    num[5] = 0.0;
}

} // namespace Vantor
