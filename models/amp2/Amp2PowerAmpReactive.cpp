/*
 * Computes the order-8 analog response of a power amp network loaded by a speaker, for a position
 * before or after the stage. Master and damping become resistances, fitted tables turn these into
 * polynomials in s, and the speaker impedance enters as a ratio nz / dz. Multiplying that ratio
 * out gives numerator (pn nz + qn dz) and denominator (pd nz + qd dz). Within one position the
 * tables share a common scale, so rescaling one of them alone changes the response.
 */
#include "models/amp2/Amp2PowerAmpReactive.h"

#include <cmath>

namespace Vantor {

namespace {

// One row per power of s: alpha, beta, gamma, delta. The columns weigh (Ru + Rl), (Ru + Rl)·Rd, Ru·Rl and
// Ru·Rl·Rd; in the pre-stage numerator only alpha and beta are used, weighing Rl and Rl·Rd.
using Row = std::array<double, 4>;

constexpr Row preStagePd[5] = {{2.59540348e20, 2.3640539e16, 7.77387872e13, 3.01618681e10},
                               {1.87952014e20, 9.10576131e14, 5.36473405e13, 6.30143262e9},
                               {1.44607601e14, 1.08103335e10, 1.81369102e9, 1.64974493e5},
                               {1.64403514e8, 3.71704892e4, 3.95475176e3, 8.76393535e-1},
                               {6.11310555, 1.9452321e-3, 1.47937075e-4, 4.36371494e-8}};
constexpr Row preStageQd[5] = {{6.98645496e20, 1.77776853e17, 1.02802088e15, 2.26817248e11},
                               {2.9009559e19, 6.8475325e15, 2.21834499e14, 4.73867733e10},
                               {3.55847743e14, 8.12937081e10, 5.79527532e9, 1.24060819e6},
                               {1.27633704e9, 2.79522079e5, 3.0711271e4, 6.59047938},
                               {4.57506129e1, 1.46281454e-2, 1.10755289e-3, 3.28151363e-7}};
constexpr Row preStagePn[4] = {{1.17924652e20, 2.67064409e16, 0.0, 0.0},
                               {8.68986079e19, 1.84694865e16, 0.0, 0.0},
                               {2.64278359e13, 5.82392225e9, 0.0, 0.0},
                               {9.9070058e2, 6.58909483e1, 0.0, 0.0}};
// The s^3 row has no alpha, so that term exists only through Rd.
constexpr Row preStageQn[4] = {{8.83773775e20, 2.00832436e17, 0.0, 0.0},
                               {6.51389249e20, 1.38890539e17, 0.0, 0.0},
                               {1.98078835e14, 4.37958953e10, 0.0, 0.0},
                               {0.0, 4.95499931e2, 0.0, 0.0}};
constexpr Row postStagePd[4] = {{4.77116251e24, 1.20784664e21, 7.79723432e18, 1.72034535e15},
                                {2.38896145e23, 5.52028132e19, 2.13401277e18, 4.54144799e14},
                                {1.67507752e18, 3.64119926e14, 4.02992424e13, 8.59601468e9},
                                {6.11310555e10, 1.9452321e7, 1.47937075e6, 4.36371494e2}};
constexpr Row postStageQd[4] = {{3.57425749e25, 9.0830067e21, 5.84406884e19, 1.2936997e16},
                                {1.79025741e24, 4.15125155e20, 1.59964274e19, 3.41516889e15},
                                {1.25554131e19, 2.73818184e15, 3.02078381e14, 6.46420304e10},
                                {4.57506129e11, 1.46281454e8, 1.10755289e7, 3.28151363e3}};
// Every entry is one fifth of its counterpart in postStageQd to within 0.1 %, so the two tables
// must be changed together.
constexpr Row postStagePn[4] = {{7.14853519e24, 1.81660134e21, 1.16884348e19, 2.58739941e15},
                                {3.58051952e23, 8.30250311e19, 3.19929239e18, 6.83033778e14},
                                {2.51109183e18, 5.47636369e14, 6.04158448e13, 1.29284061e10},
                                {9.15306309e10, 2.92562907e7, 2.21581764e6, 6.56302726e2}};

// Writes five coefficients whatever the table's length: a four-row table leaves out[4] at 0, so
// the caller can multiply each result as a degree-4 polynomial.
template <std::size_t N>
void evaluateLegs(const Row (&rows)[N], double legSum, double legProduct, double rd, double* out) noexcept
{
    for (std::size_t k = 0; k < 5; ++k)
        out[k] = k < N ? legSum * (rows[k][0] + rows[k][1] * rd) + legProduct * (rows[k][2] + rows[k][3] * rd) : 0.0;
}

// The result is proportional to the lower leg, which is how the master scales the pre-stage
// output: the leg runs from 1 ohm at master 0 to 250001 ohms at master 1.
template <std::size_t N>
void evaluateLowerLeg(const Row (&rows)[N], double lowerLeg, double rd, double* out) noexcept
{
    for (std::size_t k = 0; k < 5; ++k)
        out[k] = k < N ? lowerLeg * (rows[k][0] + rows[k][1] * rd) : 0.0;
}

} // namespace

Amp2PowerAmpReactive::Amp2PowerAmpReactive(double sourceResistanceOhms, Position filterPosition, float sampleRateHz)
    : PowerAmpFilter<double, 8, 2, TDFII, 0>(static_cast<std::int32_t>(filterPosition), sampleRateHz),
      sourceResistance(sourceResistanceOhms)
{
    // Parameter 0 is the master and parameter 1 the damping. Damping is preset to 0.5, which
    // selects 150 kOhm, and then set to 0, which selects 68 kOhm.
    presetParameters({0.1f, 0.5f});
    updateCoefficients();
    setParameter(1, 0.0f, true);
    publishPendingCoefficients();
    for (int i = 0; i < numControls; ++i)
        parameterWillChange(i, parameters[static_cast<std::size_t>(i)], true);
    updateCoefficients();
}

void Amp2PowerAmpReactive::computeNetwork(AnalogCoefficients& denominator, AnalogCoefficients& numerator) const noexcept
{
    computeCoefficients(getPosition(), parameters[0], parameters[1], sourceResistance, speakerLoad, denominator,
                        numerator);
}

// Maps a control from 0 to 1 onto three switch steps by truncation: 0.2 gives 0.6, step 0, 68
// kOhm; 0.5 gives 1.5, step 1, 150 kOhm; 0.7 gives 2.1, step 2, 1068 kOhm.
double Amp2PowerAmpReactive::dampingResistance(float damping) noexcept
{
    int index = static_cast<int>(3.0f * damping);
    // The full setting 1.0 gives 3, one past the last step, and would otherwise fall through to 68
    // kOhm.
    if (index >= 3)
        index -= 1;
    return index == 2 ? 1068000.0 : index == 1 ? 150000.0 : 68000.0;
}

// Fills all five entries of each of the four outputs in either position, which the caller relies
// on because its arrays start uninitialised.
void Amp2PowerAmpReactive::circuitPolynomials(Position position, double ru, double rl, double rd, double* pd,
                                              double* qd, double* pn, double* qn) noexcept
{
    const double legSum = ru + rl;
    const double legProduct = ru * rl;
    if (position == Position::preStage) {
        evaluateLegs(preStagePd, legSum, legProduct, rd, pd);
        evaluateLegs(preStageQd, legSum, legProduct, rd, qd);
        evaluateLowerLeg(preStagePn, rl, rd, pn);
        evaluateLowerLeg(preStageQn, rl, rd, qn);
    } else {
        evaluateLegs(postStagePd, legSum, legProduct, rd, pd);
        evaluateLegs(postStageQd, legSum, legProduct, rd, qd);
        evaluateLegs(postStagePn, legSum, legProduct, rd, pn);
        // After the stage the numerator has only the part multiplied by nz, so the dz part is
        // zero.
        for (int k = 0; k < 5; ++k)
            qn[k] = 0.0;
    }
}

void Amp2PowerAmpReactive::computeCoefficients(Position position, float master, float damping, double source,
                                               const SpeakerLoad& load, Coefficients& den, Coefficients& num) noexcept
{
    // 1 − m is formed in single precision on purpose; the 1 ohm terms keep both legs above zero.
    const double upperLeg = static_cast<double>(1.0f - master) * 250000.0 + source + 1.0;
    // At master 0.1 this leg is about 25001 ohms and the upper one about 225001 ohms plus the
    // source; apart from rounding, their sum does not depend on the master.
    const double lowerLeg = static_cast<double>(master) * 250000.0 + 1.0;
    double pd[5], qd[5], pn[5], qn[5];
    circuitPolynomials(position, upperLeg, lowerLeg, dampingResistance(damping), pd, qd, pn, qn);

    double nz[5], dz[5];
    // The load entries are passed by position and not in index order; entries 0, 5 and 6 are not
    // used here.
    speakerImpedancePolynomials(load[1], load[2], load[8], load[3], load[9], load[7], load[4], load[10], nz, dz);

    // Two degree-4 factors give degree 8, hence nine coefficients.
    double pdNz[9], qdDz[9], pnNz[9], qnDz[9];
    multiplyPolynomials(pd, 4, nz, 4, pdNz);
    multiplyPolynomials(qd, 4, dz, 4, qdDz);
    multiplyPolynomials(pn, 4, nz, 4, pnNz);
    multiplyPolynomials(qn, 4, dz, 4, qnDz);
    // Both sums stay unnormalised, since a factor common to den and num cancels in their ratio.
    for (std::size_t k = 0; k <= 8; ++k) {
        den[k] = pdNz[k] + qdDz[k];
        num[k] = pnNz[k] + qnDz[k];
    }
}

} // namespace Vantor
