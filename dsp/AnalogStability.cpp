#include "dsp/AnalogStability.h"

#include <cmath>

namespace Vantor {

bool isHurwitzStable(const double* c, int degree) noexcept
{
    constexpr int maxDegree = 15;
    if (degree < 0)
        return false;
    for (int k = 0; k <= degree; ++k)
        if (!std::isfinite(c[k]))
            return false;
    int n = degree;
    while (n > 0 && c[n] == 0.0)
        --n;
    if (n > maxDegree)
        return false;

    // Routh array in descending powers; a root on or right of the imaginary axis shows as a non-positive entry in
    // the first column. All coefficients of a Hurwitz polynomial share one sign, which also rules out c[0] == 0.
    const double sign = c[n] > 0.0 ? 1.0 : -1.0;
    for (int k = 0; k <= n; ++k)
        if (!(sign * c[k] > 0.0))
            return false;
    if (n <= 2)
        return true;

    constexpr int width = maxDegree / 2 + 2;
    double upper[width] = {}, lower[width] = {};
    for (int i = 0; 2 * i <= n; ++i)
        upper[i] = sign * c[n - 2 * i];
    for (int i = 0; 2 * i + 1 <= n; ++i)
        lower[i] = sign * c[n - 2 * i - 1];

    for (int row = 2; row <= n; ++row) {
        double next[width] = {};
        for (int i = 0; i + 1 < width; ++i)
            next[i] = upper[i + 1] - upper[0] * lower[i + 1] / lower[0];
        if (!(next[0] > 0.0) || !std::isfinite(next[0]))
            return false;
        for (int i = 0; i < width; ++i) {
            upper[i] = lower[i];
            lower[i] = next[i];
        }
    }
    return true;
}

} // namespace Vantor
