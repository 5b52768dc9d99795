#pragma once

namespace Vantor::Amp1PowerAmpReactiveCoefficients {

/** Order of both sections' analog transfer functions (the stage-2 section leaves its s^9 coefficients at 0). */
inline constexpr int order = 9;

/** Number of speaker-load entries the cabinet stage hands over. */
inline constexpr int speakerLoadSize = 11;

/** Resistance in ohms of the presence branch for a presence control in 0..1: 10001 at 0, 7000.99988 at 0.5, 1 at
    1. The taper is evaluated in single precision. Any thread; allocates nothing. */
double presenceResistance(float presence) noexcept;

/** Resistance in ohms of the resonance network for a resonance control in 0..1: 1 at 0, 50001.00075 at 0.5,
    1000001 at 1. The taper is evaluated in single precision. Any thread; allocates nothing. */
double resonanceResistance(float resonance) noexcept;

/** Computes the analog denominator and numerator (ascending powers of s, order + 1 entries each) of one section of
    the reactive power-amp network. stage 0 is the section ahead of the output stage (numerator s^9 = 0), stage 2
    the section behind it (both s^9 = 0). Reads speakerLoad entries 1, 2, 3, 4, 7, 8, 9 and 10; masterScale scales
    entries 2 and 3. circuitConstant is the driving stage's source resistance in ohms. For any other stage value
    both arrays are left untouched. Straight-line arithmetic on the caller's arrays: no allocation, any thread. */
void compute(int stage, float presence, float resonance, float masterScale, const double (&speakerLoad)[11],
             double circuitConstant, double (&denominator)[order + 1], double (&numerator)[order + 1]) noexcept;

namespace detail {

/** Coefficients (ascending powers of s) of the network polynomials that multiply the speaker load's numerator Nz
    (a, c) and denominator Dz (b, d): denominator = a·Nz + b·Dz, numerator = c·Nz + d·Dz. */
struct NetworkPolynomials
{
    double a[6];
    double b[6];
    double c[6];
    double d[6];
};

/** Generated: the network polynomials of each section for the presence, resonance and source resistances. */
void networkStage0(double rp, double rr, double v, NetworkPolynomials& out) noexcept;
void networkStage2(double rp, double rr, double v, NetworkPolynomials& out) noexcept;

} // namespace detail

} // namespace Vantor::Amp1PowerAmpReactiveCoefficients
