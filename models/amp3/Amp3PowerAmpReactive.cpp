/*
 * Computes the ninth-order analog transfer function of the reactive circuit from four controls and
 * a speaker load. The controls become two scaled load values and two circuit quantities, g and e.
 * These turn fixed tables into four fifth-degree polynomials, which are multiplied by two
 * fourth-degree load polynomials and summed into denominator and numerator. The variant picks the
 * tables for the position ahead of or behind the push-pull stages.
 */
#include "models/amp3/Amp3PowerAmpReactive.h"

#include <algorithm>
#include <cmath>

namespace Vantor {

namespace {

// One row per power of s; the columns weigh 1, E, G and E·G.
using Row = std::array<double, 4>;

// The top row is the constant term. Tables a and b feed the denominator, c and d the numerator; a
// and c are multiplied by the first load polynomial, b and d by the second.
constexpr Row variant0a[6] = {{2.26871073661356e+17, 0.0, 0.0, 0.0},
                              {3.56341744583302e+16, 22687107366.1355, 22687107366.1355, 0.0},
                              {766206591145130.0, 3555739652.87543, 3523396728.99933, 2268.71073661355},
                              {129478959.221683, 75270147.6395088, 1352156.99996306, 351.571893604176},
                              {4.5662632033357, 10.6125291491599, 0.304991716103848, 0.000165706887216977},
                              {2.3061875411223e-07, -1.7035290071555e-08, 1.53383259318936e-08, 1.63431583444894e-11}};
constexpr Row variant0b[6] = {{1.70607047393339e+18, 0.0, 0.0, 0.0},
                              {2.65536804051161e+17, 170607047393.339, 170607047393.339, 0.0},
                              {203239801215257.0, 26495943402.0751, 26495943402.0751, 17060.7047393339},
                              {45858464.0469437, 10168220.6397223, 10168220.6397222, 2643.8206399034},
                              {2.30688422015679, 2.29353770510094, 2.29353770510094, 0.00124611579187167},
                              {0.0, 1.1534421100784e-07, 1.1534421100784e-07, 1.2290055075056e-10}};
constexpr Row variant0c[6] = {{4.33669302961577e+17, 0.0, 0.0, 0.0},
                              {7.44032865277894e+17, 43366930296.1577, 43366930296.1577, 0.0},
                              {697168777570000.0, 74384436921.1947, 74384371717.0291, 4336.69302961577},
                              {624511472.222036, 34920177.3225574, 34808365.3547184, 7436.55221104345},
                              {76.0441178239902, 5.07523362046015, 5.05765226630292, 0.00116932615227197},
                              {0.0, 1.93304699338714e-10, 0.0, 1.28565887628592e-11}};
constexpr Row variant0d[6] = {{3.26119315827106e+18, 0.0, 0.0, 0.0},
                              {5.59512224353651e+18, 326119315827.106, 326119315827.106, 0.0},
                              {5.23429881608316e+15, 559370475312.061, 559370475312.061, 32611.9315827106},
                              {760661232.697208, 261758907.467483, 261758907.467483, 55922.8726270467},
                              {0.0, 38.0335450425979, 38.0335450425979, 0.0087933326650852},
                              {0.0, 0.0, 0.0, 9.66815474967011e-11}};
// This variant has no d table, since its numerator takes no part from the second load polynomial;
// circuitPolynomials writes zeros instead.
constexpr Row variant2a[6] = {{7.70638019021425e+21, 0.0, 0.0, 0.0},
                              {1.62823470136429e+21, 770638019021425.0, 770638019021425.0, 0.0},
                              {1.32871750646203e+18, 162560019418811.0, 162558860729259.0, 77063801.9021425},
                              {1125017276474.19, 66566793551.5529, 66322774970.769, 16229541.0011641},
                              {96095.759921845, 6418.66146732068, 6391.27590480763, 1.8213986337342},
                              {0.0, 2.3061875411223e-07, 0.0, 1.53383259318936e-08}};
constexpr Row variant2b[6] = {{5.79519790304112e+22, 0.0, 0.0, 0.0},
                              {1.22442378208052e+22, 5.79519790304112e+15, 5.79519790304112e+15, 0.0},
                              {9.97357566383109e+18, 1.22244263268404e+15, 1.22244263268404e+15, 579519790.304112},
                              {961236361661.967, 498747267780.181, 498747267780.181, 122046148.328754},
                              {0.0, 48062.3948041533, 48062.3948041533, 13.6969177256812},
                              {0.0, 0.0, 0.0, 1.1534421100784e-07}};
constexpr Row variant2c[6] = {{1.15903958060822e+22, 0.0, 0.0, 0.0},
                              {2.44884760625065e+21, 1.15903958060822e+15, 1.15903958060822e+15, 0.0},
                              {1.9947193941178e+18, 244488530745767.0, 244488526536806.0, 115903958.060822},
                              {192264505835.443, 99749879691.1947, 99749453556.037, 24409229.6657508},
                              {1.63096714365085, 9614.20231113564, 9612.47896083067, 2.73938354513623},
                              {0.0, 1.63096714365085e-07, 0.0, 2.30688422015679e-08}};

// g comes before e in the arguments, but column 1 of a row belongs to e and column 2 to g;
// swapping them would still compile. Powers without a row are set to 0, so out gets six values
// even from a shorter table.
template <std::size_t N>
void evaluate(const Row (&rows)[N], double g, double e, double* out) noexcept
{
    for (std::size_t k = 0; k < 6; ++k)
        out[k] = k < N ? rows[k][0] + rows[k][1] * e + rows[k][2] * g + rows[k][3] * e * g : 0.0;
}

} // namespace

Amp3PowerAmpReactive::Amp3PowerAmpReactive(double value, Variant filterVariant, float sampleRateHz)
    : PowerAmpFilter<double, 9, 4, TDFII, 0>(static_cast<std::int32_t>(filterVariant), sampleRateHz),
      constructionValue(value)
{
    updateCoefficients();
}

void Amp3PowerAmpReactive::computeNetwork(AnalogCoefficients& denominator, AnalogCoefficients& numerator) const noexcept
{
    // The function called reads nothing but its arguments, so the current controls and load are
    // passed in here.
    computeCoefficients(getVariant(), parameters, speakerLoad, denominator, numerator);
}

Amp3PowerAmpReactive::Quantities Amp3PowerAmpReactive::quantitiesFor(const std::array<float, numControls>& c, double r2,
                                                                     double r3) noexcept
{
    const float p0 = c[0], p1 = c[1], p2 = c[2], p3 = c[3];
    // The mode-2 condition: channel 2 or 3 in its third mode. An unordered P0 counts as below 0.5.
    const bool modeTwo = !(p0 >= 0.5f) && p2 >= 0.5f;
    // In mode two k reaches 1 at a master value of 0.25, and p3 = 0.1 gives 0.4; otherwise k is 1.
    const double k = modeTwo ? std::min(4.0f * p3, 1.0f) : 1.0;
    // The two slopes meet at 0.9 for p1 = 0.5. The extra digits of the second slope make up for
    // 0.9f lying just below 0.9, so p1 = 1 gives exactly 1.
    const float t = p1 <= 0.5f ? (p1 + p1) * 0.9f : (p1 - 0.5f) * 0.20000004768371582f + 0.9f;

    Quantities q{};
    // With p3 at 0 x is 0, while y drops to 0 only in mode two.
    q.x = static_cast<double>(p3) * r2;
    q.y = k * r3;
    q.g = modeTwo ? 9.99e8 : 4.7e4;
    // e falls from 25001 at p1 = 0 through about 2501 at 0.5 to 1 at p1 = 1, and the added 1 keeps
    // it above 0. P0 at 0.5 or more overrides p1 and rules out mode two, so g and e are never
    // 9.99e8 together.
    q.e = p0 >= 0.5f ? 9.99e8 : (1.0 - static_cast<double>(t)) * 2.5e4 + 1.0;
    return q;
}

void Amp3PowerAmpReactive::circuitPolynomials(Variant v, double g, double e, double* a, double* b, double* c,
                                              double* d) noexcept
{
    if (v == Variant::beforePushPull) {
        evaluate(variant0a, g, e, a);
        evaluate(variant0b, g, e, b);
        evaluate(variant0c, g, e, c);
        evaluate(variant0d, g, e, d);
    } else {
        evaluate(variant2a, g, e, a);
        evaluate(variant2b, g, e, b);
        evaluate(variant2c, g, e, c);
        // d must be cleared, because the caller's array is uninitialised and enters the numerator
        // for both variants.
        for (int k = 0; k < 6; ++k)
            d[k] = 0.0;
    }
}

void Amp3PowerAmpReactive::computeCoefficients(Variant v, const std::array<float, numControls>& controls,
                                               const SpeakerLoad& load, Coefficients& den, Coefficients& num) noexcept
{
    // Load entries 2 and 3 reach the network only in the scaled form made here; entries 0, 5 and 6
    // are not read.
    const Quantities q = quantitiesFor(controls, load[2], load[3]);

    // The master-scaled X and Y stand in the first and the resonant section.
    double az[5], bz[5];
    speakerImpedancePolynomials(load[1], q.x, load[8], q.y, load[9], load[7], load[4], load[10], az, bz);

    double a[6], b[6], c[6], d[6];
    circuitPolynomials(v, q.g, q.e, a, b, c, d);
    // Degree 5 times degree 4 gives degree 9, hence ten coefficients in each product.
    double aA[10], bB[10], cA[10], dB[10];
    multiplyPolynomials(a, 5, az, 4, aA);
    multiplyPolynomials(b, 5, bz, 4, bB);
    multiplyPolynomials(c, 5, az, 4, cA);
    multiplyPolynomials(d, 5, bz, 4, dB);
    // Both sums use the same az and bz, so a factor common to the two cancels out of the response.
    // For beforePushPull, c[0] / a[0] and d[0] / b[0] are both about 1.9115, which makes that the
    // gain at s = 0 whatever the load and controls.
    for (std::size_t k = 0; k <= 9; ++k) {
        den[k] = aA[k] + bB[k];
        num[k] = cA[k] + dB[k];
    }
}

} // namespace Vantor
