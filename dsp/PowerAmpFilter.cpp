/*
 * Forms the degree-4 impedance fraction of a three-section speaker load by multiplying out the
 * sections' denominators, with coefficients in ascending powers of s.
 */
#include "dsp/PowerAmpFilter.h"

namespace Vantor {

void multiplyPolynomials(const double* a, int da, const double* b, int db, double* out) noexcept
{
    for (int k = 0; k <= da + db; ++k)
        out[k] = 0.0;
    for (int i = 0; i <= da; ++i)
        for (int j = 0; j <= db; ++j)
            out[i + j] += a[i] * b[j];
}

void speakerImpedancePolynomials(double rSeries, double ra, double la, double rr, double lr, double cr, double rb,
                                 double lb, double (&nz)[5], double (&dz)[5]) noexcept
{
    const double sa[2] = {ra, la};
    const double sr[3] = {rr, lr, rr * lr * cr};
    const double sb[2] = {rb, lb};

    double srSb[4], saSb[3], saSr[4];
    multiplyPolynomials(sr, 2, sb, 1, srSb);
    multiplyPolynomials(sa, 1, sb, 1, saSb);
    multiplyPolynomials(sa, 1, sr, 2, saSr);
    multiplyPolynomials(sa, 1, srSb, 3, dz);
    for (int k = 0; k <= 4; ++k) {
        nz[k] = rSeries * dz[k];
        // The s in each R·L·s raises its product by one power, hence k - 1. saSb has three
        // entries, so at k = 4 the resonance term must drop out instead of reading saSb[3].
        if (k >= 1)
            nz[k] += ra * la * srSb[k - 1] + rb * lb * saSr[k - 1] + (k - 1 <= 2 ? rr * lr * saSb[k - 1] : 0.0);
    }
}

} // namespace Vantor
