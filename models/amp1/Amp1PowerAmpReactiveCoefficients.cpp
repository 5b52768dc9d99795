/*
 * Turns the controls and the speaker load into the two coefficient arrays of one section. The load
 * is first reduced to a polynomial fraction Nz / Dz, the taper functions give two resistances, and
 * the generated network polynomials for the stage are then multiplied with Nz and Dz and summed.
 */
#include "models/amp1/Amp1PowerAmpReactiveCoefficients.h"

namespace Vantor::Amp1PowerAmpReactiveCoefficients {

double presenceResistance(float presence) noexcept
{
    // The products are spelt out so that the single-precision roundings match the control's stored tapers.
    const float t = presence <= 0.5f ? (presence + presence) * 0.3f : (presence - 0.5f) * 1.4f + 0.3f;
    // Example: presence 0.75 gives t = 0.25 * 1.4 + 0.3 = 0.65, so about 3501 ohms. The added 1
    // keeps the branch from reaching 0 ohms at full presence.
    return static_cast<double>(1.0f - t) * 10000.0 + 1.0;
}

double resonanceResistance(float resonance) noexcept
{
    // Both pieces meet at t = 0.05 for 0.5. Example: 0.75 gives 0.25 * 1.9 + 0.05 = 0.525, about
    // 525001 ohms.
    const float t = resonance <= 0.5f ? (resonance + resonance) * 0.05f : (resonance - 0.5f) * 1.9f + 0.05f;
    return static_cast<double>(t) * 1000000.0 + 1.0;
}

namespace {

/** The speaker load Z = Nz / Dz: a series voice-coil resistance L1, a resistor-inductor pair M2 || L8, a resonance
    M3 || L9 || L7 and a resistor-inductor pair L4 || L10, each written without division. */
void loadPolynomials(double m2, double m3, const double (&load)[11], double (&nz)[5], double (&dz)[5]) noexcept
{
    const double l1 = load[1], l4 = load[4], l7 = load[7], l8 = load[8], l9 = load[9], l10 = load[10];
    const double sa[2] = {m2, l8};
    // The three-way parallel group is s·M3·L9 / (M3 + s·L9 + s²·M3·L9·L7); its denominator is
    // stored here in ascending powers of s, as sa and sb are for the two pairs.
    const double sr[3] = {m3, l9, m3 * l9 * l7};
    const double sb[2] = {l4, l10};

    double rb[4] = {}; // Sr * Sb
    double ab[3] = {}; // Sa * Sb
    double ar[4] = {}; // Sa * Sr
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            rb[i + j] += sr[i] * sb[j];
            ar[i + j] += sr[i] * sa[j];
        }
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            ab[i + j] += sa[i] * sb[j];

    for (int k = 0; k < 5; ++k)
        dz[k] = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            dz[i + j] += sa[i] * rb[j];

    // Nz = L1·Dz + s·M2·L8·Sr·Sb + s·M3·L9·Sa·Sb + s·L4·L10·Sa·Sr.
    const double k2 = m2 * l8, k3 = m3 * l9, k4 = l4 * l10;
    for (int k = 0; k < 5; ++k)
        nz[k] = l1 * dz[k];
    // Each group's numerator carries one factor s, hence the index j + 1; with j at most 3 the
    // highest entry written is nz[4].
    for (int j = 0; j < 4; ++j)
        nz[j + 1] += k2 * rb[j] + k4 * ar[j];
    for (int j = 0; j < 3; ++j)
        nz[j + 1] += k3 * ab[j];
}

// Writes out = p·Nz + q·Dz, clearing out first, so the previous contents do not matter. Degrees 5
// and 4 add up to 9, which just fills the array.
void combine(const double (&p)[6], const double (&q)[6], const double (&nz)[5], const double (&dz)[5],
             double (&out)[order + 1]) noexcept
{
    for (int k = 0; k <= order; ++k)
        out[k] = 0.0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5 && i + j <= order; ++j)
            out[i + j] += p[i] * nz[j] + q[i] * dz[j];
}

} // namespace

void compute(int stage, float presence, float resonance, float masterScale, const double (&speakerLoad)[11],
             double circuitConstant, double (&denominator)[order + 1], double (&numerator)[order + 1]) noexcept
{
    if (stage != 0 && stage != 2)
        return;

    const double scale = static_cast<double>(masterScale);
    double nz[5];
    double dz[5];
    // Entries 2 and 3 go in as scaled arguments because loadPolynomials does not read them from
    // the array, which stays unscaled.
    loadPolynomials(scale * speakerLoad[2], scale * speakerLoad[3], speakerLoad, nz, dz);

    detail::NetworkPolynomials net;
    const double rp = presenceResistance(presence);
    const double rr = resonanceResistance(resonance);
    if (stage == 0)
        detail::networkStage0(rp, rr, circuitConstant, net);
    else
        detail::networkStage2(rp, rr, circuitConstant, net);

    combine(net.a, net.b, nz, dz, denominator);
    combine(net.c, net.d, nz, dz, numerator);
    // Has to follow combine, which rewrites the whole array; it makes the top coefficient exactly
    // zero whatever the products left there.
    numerator[order] = 0.0;
    if (stage == 2)
        denominator[order] = 0.0;
}

} // namespace Vantor::Amp1PowerAmpReactiveCoefficients
