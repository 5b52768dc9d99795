/*
 * Turns three controls and a driving resistance into the numerator and denominator of an order-7
 * analog filter. The controls first become five resistances, with the master passing through a
 * taper on the way. Fixed polynomials then combine those resistances into coefficients in the
 * inherited analog arrays, and the digital coefficients are derived from these. The taper,
 * resistance and polynomial steps are static and keep no state, so equal inputs give equal
 * coefficients.
 */
#include "models/amp3/Amp3Ch1PresenceMaster.h"

namespace Vantor {

// The body relies on sourceResistance already being set, because each coefficient update reads it.
// The filter passes through a state with the mode switch on before it settles at controls 0, 0.5,
// 0.25.
Amp3Ch1PresenceMaster::Amp3Ch1PresenceMaster(double sourceResistanceOhms, float sampleRateHz)
    : ParametricIIRFilter<double, 7, 3, TDFII, 0>(sampleRateHz), sourceResistance(sourceResistanceOhms)
{
    // A value of exactly 0.5 on control 0 counts as on, so the first coefficient set is computed
    // with rs at 1.5 MOhm.
    presetParameters({0.5f, 0.5f, 0.25f});
    updateCoefficients();
    // Turns the mode switch off, which takes rs from 1.5 MOhm to 1 ohm while presence and master
    // keep their preset values.
    setParameter(0, 0.0f, true);
    publishPendingCoefficients();
    for (int i = 0; i < numControls; ++i)
        parameterWillChange(i, parameters[static_cast<std::size_t>(i)], true);
    // Runs after the switch has moved, so that the analog arrays match the final controls when
    // construction ends.
    updateCoefficients();
}

void Amp3Ch1PresenceMaster::updateCoefficients()
{
    // The analog arrays have to be filled first, because the digital step works from them.
    evaluatePolynomials(resistancesFor(parameters, sourceResistance), analogDenominator, analogNumerator);
    updateDigitalCoefficients();
}

// Finds the segment that holds x and interpolates linearly inside it. For x = 0.3 the segment is
// 1, giving 0.01 + 0.14 * 0.05 / 0.25 = 0.038.
float Amp3Ch1PresenceMaster::masterTaper(float x) noexcept
{
    static constexpr float xs[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    static constexpr float ys[5] = {0.0f, 0.01f, 0.15f, 0.5f, 1.0f};
    if (x == xs[0])
        return ys[0];
    if (x == xs[4])
        return ys[4];
    int segment = 0;
    // The limit of 3 keeps segment + 1 inside the tables, so an x above 1 extends the last
    // segment: 1.1 gives 1.2. A breakpoint belongs to the segment it starts, so 0.25 gives exactly
    // the table's 0.01.
    while (segment < 3 && x >= xs[segment + 1])
        ++segment;
    // Single precision throughout, so that stored master positions land on the same levels as they were set at.
    return ys[segment] + (ys[segment + 1] - ys[segment]) * (x - xs[segment]) / (xs[segment + 1] - xs[segment]);
}

// Expects controls in 0..1. A master above 1 would push the taper past 1 and make ra negative, and
// the polynomials count on positive resistances.
Amp3Ch1PresenceMaster::Resistances Amp3Ch1PresenceMaster::resistancesFor(const std::array<float, numControls>& c,
                                                                         double sourceResistanceOhms) noexcept
{
    const double t = masterTaper(c[2]);
    Resistances r{};
    r.rs = c[0] >= 0.5f ? 1500000.0 : 1.0;
    // The extra ohm here and on both master legs keeps them above zero at the ends of travel.
    // Every term of the s^7 denominator coefficient contains rp, ra and rb, so a zero in one of
    // them would lower the filter's order.
    r.rp = 250000.0 * static_cast<double>(c[1]) + 1.0;
    // The two legs always share the same track: at master 0.25 the taper gives about 0.01, so ra
    // is about 990001 ohms and rb about 10001.
    r.ra = 1000000.0 * (1.0 - t) + 1.0;
    r.rb = 1000000.0 * t + 1.0;
    r.rf = sourceResistanceOhms + 220000.0;
    return r;
}

// Each term is a positive constant times a product of distinct resistances, none of them squared.
// With positive resistances nothing cancels in the sums, and every denominator coefficient stays
// above zero.
void Amp3Ch1PresenceMaster::evaluatePolynomials(const Resistances& r, Coefficients& denominator,
                                                Coefficients& numerator) noexcept
{
    const double rs = r.rs, rp = r.rp, ra = r.ra, rb = r.rb, rf = r.rf;
    // Only rb affects the constant term, so the other four resistances leave the denominator at s
    // = 0 unchanged.
    denominator[0] = 3.43110431582e23 + 1.5483040754e17 * rb;
    denominator[1] = 8.90874996236e18 + 1.61423164746e16 * rs + 7.54842949481e14 * rp + 1.69668108417e16 * ra +
                     1.69887862329e16 * rb + 1.61261902844e16 * rf + 7284306183.51 * rs * rb + 340626896.587 * rp * rb +
                     7656363652.83 * ra * rb + 7277029154.36 * rb * rf;
    denominator[2] = 6.15429039869e13 + 418879842260.0 * rs + 19599249917.2 * rp + 440537685639.0 * ra +
                     440856769959.0 * rb + 418711248231.0 * rf + 35513096.2442 * rs * rp + 40306606.3063 * rs * ra +
                     41340369.6687 * rs * rb + 757930.943365 * rs * rf + 35666329.363 * rp * ra +
                     35714675.2236 * rp * rb + 35477618.6256 * rp * rf + 1086683.09423 * ra * rb +
                     39509166.1967 * ra * rf + 40542009.5825 * rb * rf + 16.0254736037 * rs * rp * rb +
                     18.1885705199 * rs * ra * rb + 0.342020370255 * rs * rb * rf + 16.0946208637 * rp * ra * rb +
                     16.0094641396 * rp * rb * rf + 17.8287214282 * ra * rb * rf;
    denominator[3] = 91615597.0882 + 2892794.1104 * rs + 135394.388771 * rp + 3043296.60215 * ra + 3043550.78181 * rb +
                     2892516.48738 * rf + 921.535652972 * rs * rp + 1034.17953292 * rs * ra + 1049.17722408 * rs * rb +
                     7.92391937903 * rs * rf + 926.064558587 * rp * ra + 926.766544091 * rp * rb +
                     921.164746108 * rp * rf + 15.7787196271 * ra * rb + 1025.84255817 * ra * rf +
                     1040.83952121 * rb * rf + 0.0105457221365 * rs * rp * ra + 0.0128200015339 * rs * rp * rb +
                     0.0016674480754 * rs * rp * rf + 0.0025759591411 * rs * ra * rb + 0.00185693081124 * rs * ra * rf +
                     0.00190016971427 * rs * rb * rf + 0.00228434191395 * rp * ra * rb +
                     0.0088694046564 * rp * ra * rf + 0.0111416601052 * rp * rb * rf + 0.00253046629525 * ra * rb * rf +
                     4.75881321549e-9 * rs * rp * ra * rb + 7.52444814561e-10 * rs * rp * rb * rf +
                     8.37949907124e-10 * rs * ra * rb * rf + 4.0023660349e-9 * rp * ra * rb * rf;
    denominator[4] =
        4.30593306315 * rs + 0.201554313594 * rp + 4.53039127601 * ra + 4.53060684212 * rb + 4.30593306315 * rf +
        0.00636414704288 * rs * rp + 0.00710039385209 * rs * ra + 0.00711234094899 * rs * rb +
        1.30482816141e-5 * rs * rf + 0.00639738486944 * rp * ra + 0.00639794406467 * rp * rb +
        0.00636353627225 * rp * rf + 1.25691838211e-5 * ra * rb + 0.00708666539409 * ra * rf +
        0.00709861183776 * rb * rf + 2.47816535877e-7 * rs * rp * ra + 2.80811456446e-7 * rs * rp * rb +
        1.74326226339e-8 * rs * rp * rf + 3.67785652172e-8 * rs * ra * rb + 1.94136024786e-8 * rs * ra * rf +
        1.94478243353e-8 * rs * rb * rf + 3.31688150705e-8 * rp * ra * rb + 2.30291186527e-7 * rp * ra * rf +
        2.63284505221e-7 * rp * rb * rf + 3.67425594552e-8 * ra * rb * rf + 6.63695436029e-13 * rs * rp * ra * rb +
        4.16862018851e-13 * rs * rp * ra * rf + 5.11987605517e-13 * rs * rp * rb * rf +
        1.05935312424e-13 * rs * ra * rb * rf + 5.680638622e-13 * rp * ra * rb * rf +
        1.8811120364e-19 * rs * rp * ra * rb * rf;
    denominator[5] = 9.47305273892e-9 * rs * rp + 1.05495360047e-8 * rs * ra + 1.05596676119e-8 * rs * rb +
                     9.52344131732e-9 * rp * ra + 9.52391556277e-9 * rp * rb + 9.47305273892e-9 * rp * rf +
                     1.06597441789e-11 * ra * rb + 1.05495360047e-8 * ra * rf + 1.05596676119e-8 * rb * rf +
                     1.61974298027e-12 * rs * rp * ra + 1.64602659346e-12 * rs * rp * rb +
                     2.87062195511e-14 * rs * rp * rf + 2.93010892511e-14 * rs * ra * rb +
                     3.19682899546e-14 * rs * ra * rf + 3.19989917937e-14 * rs * rb * rf +
                     2.64219748878e-14 * rp * ra * rb + 1.59088406806e-12 * rp * ra * rf +
                     1.61716624414e-12 * rp * rb * rf + 2.9268786997e-14 * ra * rb * rf +
                     8.32401822689e-18 * rs * rp * ra * rb + 4.35815565846e-18 * rs * rp * ra * rf +
                     4.4334437432e-18 * rs * rp * rb * rf + 8.38435489152e-20 * rs * ra * rb * rf +
                     8.24832967361e-18 * rp * ra * rb * rf + 2.37813966665e-23 * rs * rp * ra * rb * rf;
    denominator[6] = 2.36826318473e-18 * rs * rp * ra + 2.39055272059e-18 * rs * rp * rb +
                     2.48224376581e-20 * rs * ra * rb + 2.24080972172e-20 * rp * ra * rb +
                     2.36826318473e-18 * rp * ra * rf + 2.39055272059e-18 * rp * rb * rf +
                     2.48224376581e-20 * ra * rb * rf + 6.63844734257e-24 * rs * rp * ra * rb +
                     7.17655488777e-24 * rs * rp * ra * rf + 7.24409893378e-24 * rs * rp * rb * rf +
                     7.52195057756e-26 * rs * ra * rb * rf + 6.57054401973e-24 * rp * ra * rb * rf +
                     1.88220211851e-29 * rs * rp * ra * rb * rf;
    denominator[7] = 5.57238396407e-30 * rs * rp * ra * rb + 5.57238396407e-30 * rp * ra * rb * rf +
                     1.68860115006e-35 * rs * rp * ra * rb * rf;
    // Every numerator term carries rb as a factor, so the lower master leg scales the whole
    // numerator. The constants repeat those of the denominator terms that contain rf but neither
    // ra nor rb, with rb in place of rf; a change to one set has to be made in the other.
    numerator[1] = 1.61261902844e16 * rb;
    numerator[2] = 418711248231.0 * rb + 757930.943365 * rs * rb + 35477618.6256 * rp * rb;
    numerator[3] =
        2892516.48738 * rb + 7.92391937903 * rs * rb + 921.164746108 * rp * rb + 0.0016674480754 * rs * rp * rb;
    numerator[4] =
        4.30593306315 * rb + 1.30482816141e-5 * rs * rb + 0.00636353627225 * rp * rb + 1.74326226339e-8 * rs * rp * rb;
    numerator[5] = 9.47305273892e-9 * rp * rb + 2.87062195511e-14 * rs * rp * rb;

    // The zeros are written on each call, so nothing the caller's array held before survives. With
    // no constant term the filter blocks DC, and with s^5 as the highest power against s^7 below,
    // the response falls off at high frequencies.
    numerator[0] = 0.0;
    numerator[6] = 0.0;
    numerator[7] = 0.0;
}

} // namespace Vantor
