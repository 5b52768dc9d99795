#pragma once

#include <cmath>
#include <complex>
#include <vector>

namespace Vantor::testing {

/** Value of the polynomial c[0] + c[1]·x + ... + c[degree]·x^degree at a complex point (Horner). */
inline std::complex<double> evaluatePolynomial(const double* c, int degree, std::complex<double> x)
{
    std::complex<double> value = 0.0;
    for (int k = degree; k >= 0; --k)
        value = value * x + c[k];
    return value;
}

/** H(j·2π·hz) of an analog transfer function given in ascending powers of s, denominator first. */
inline std::complex<double> analogResponse(const double* denominator, const double* numerator, int order, double hz)
{
    const std::complex<double> s(0.0, 2.0 * M_PI * hz);
    return evaluatePolynomial(numerator, order, s) / evaluatePolynomial(denominator, order, s);
}

/** |H(j·2π·hz)| in dB of an analog transfer function. */
inline double analogMagnitudeDb(const double* denominator, const double* numerator, int order, double hz)
{
    return 20.0 * std::log10(std::abs(analogResponse(denominator, numerator, order, hz)));
}

/** Bilinear transform s = 2·fs·(1 − z^-1)/(1 + z^-1) without prewarping, by expanding every power of s into
    polynomials in z^-1; both digital arrays are scaled so that the denominator's constant term is 1. A local
    reference for checking analog designs digitally; allocates. */
inline void bilinearTransform(const double* denominator, const double* numerator, int order, double sampleRate,
                              double* digitalDenominator, double* digitalNumerator)
{
    const double c = 2.0 * sampleRate;
    std::vector<double> den(static_cast<std::size_t>(order) + 1, 0.0), num(den.size(), 0.0);
    for (int k = 0; k <= order; ++k) {
        // (c·(1 − z^-1))^k · (1 + z^-1)^(order − k)
        std::vector<double> term{1.0};
        auto multiply = [&term](double a0, double a1) {
            std::vector<double> next(term.size() + 1, 0.0);
            for (std::size_t i = 0; i < term.size(); ++i) {
                next[i] += a0 * term[i];
                next[i + 1] += a1 * term[i];
            }
            term = next;
        };
        for (int i = 0; i < k; ++i)
            multiply(c, -c);
        for (int i = k; i < order; ++i)
            multiply(1.0, 1.0);
        for (std::size_t i = 0; i < term.size(); ++i) {
            den[i] += denominator[k] * term[i];
            num[i] += numerator[k] * term[i];
        }
    }
    for (std::size_t i = 0; i < den.size(); ++i) {
        digitalDenominator[i] = den[i] / den[0];
        digitalNumerator[i] = num[i] / den[0];
    }
}

/** |H(e^{jω})| in dB at hz of a digital transfer function in ascending powers of z^-1. */
inline double digitalMagnitudeDb(const double* denominator, const double* numerator, int order, double hz,
                                 double sampleRate)
{
    const std::complex<double> zInverse = std::polar(1.0, -2.0 * M_PI * hz / sampleRate);
    return 20.0 * std::log10(std::abs(evaluatePolynomial(numerator, order, zInverse) /
                                      evaluatePolynomial(denominator, order, zInverse)));
}

/** Largest difference in dB between the analog response and its bilinear transform at sampleRate, over a
    logarithmic sweep from 20 Hz to maxHz. */
inline double maxBilinearDeviationDb(const double* denominator, const double* numerator, int order, double sampleRate,
                                     double maxHz)
{
    std::vector<double> dDen(static_cast<std::size_t>(order) + 1), dNum(dDen.size());
    bilinearTransform(denominator, numerator, order, sampleRate, dDen.data(), dNum.data());
    double worst = 0.0;
    for (double hz = 20.0; hz <= maxHz; hz *= 1.05) {
        const double analog = analogMagnitudeDb(denominator, numerator, order, hz);
        const double digital = digitalMagnitudeDb(dDen.data(), dNum.data(), order, hz, sampleRate);
        worst = std::max(worst, std::abs(analog - digital));
    }
    return worst;
}

} // namespace Vantor::testing
