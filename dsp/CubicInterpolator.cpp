/*
 * Turns points into the coefficient table of a natural cubic spline. Construction runs up the
 * class chain: the base takes the vectors, the next level sizes the zeroed table, and the last
 * solves for the second derivative at each point and writes four coefficients per segment.
 */
#include "dsp/CubicInterpolator.h"

#include <utility>

namespace Vantor {

template <typename Sample>
Interpolator<Sample>::Interpolator(std::vector<Sample>&& xs, std::vector<Sample>&& ys) noexcept
    : x(std::move(xs)), y(std::move(ys))
{}

// Sizes are read from this->x because xs has already been moved from here. At least two points are
// required, since x[1] is read unconditionally.
template <typename Sample, int Degree>
AbstractSplineInterpolator<Sample, Degree>::AbstractSplineInterpolator(std::vector<Sample>&& xs,
                                                                       std::vector<Sample>&& ys)
    : Interpolator<Sample>(std::move(xs), std::move(ys)), count(static_cast<int>(this->x.size())),
      coefficients(static_cast<std::size_t>(coefficientsPerSegment) * this->x.size(), Sample(0)),
      inverseStep(Sample(1) / (this->x[1] - this->x[0]))
{}

template <typename Sample, int Boundary>
CubicInterpolator<Sample, Boundary>::CubicInterpolator(std::vector<Sample>&& xs, std::vector<Sample>&& ys)
    : SplineInterpolator<Sample, 3, Boundary>(std::move(xs), std::move(ys))
{
    const std::vector<Sample>& x = this->x;
    const std::vector<Sample>& y = this->y;
    const int n = this->count;

    // Tridiagonal elimination for the second derivatives M of the natural spline.
    std::vector<Sample> q(static_cast<std::size_t>(n), Sample(0));
    std::vector<Sample> r(static_cast<std::size_t>(n), Sample(0));
    std::vector<Sample> m(static_cast<std::size_t>(n), Sample(0));
    // Only inner points are swept, so q[0] and r[0] stay 0 and the back substitution ends with
    // m[0] = 0, the left natural end. With two points the loop never runs and the spline is a
    // straight line.
    for (int i = 1; i < n - 1; ++i) {
        const Sample sigma = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const Sample p = sigma * q[i - 1] + Sample(2);
        q[i] = (sigma - Sample(1)) / p;
        r[i] = (Sample(6) * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                    (x[i + 1] - x[i - 1]) -
                sigma * r[i - 1]) /
               p;
    }
    m[static_cast<std::size_t>(n - 1)] = Sample(0);
    for (int i = n - 2; i >= 0; --i)
        m[i] = q[i] * m[i + 1] + r[i];

    // For the points (0, 0), (1, 1), (2, 0) the middle m is -3, so segment 0 gets 0, 1.5, 0, -0.5;
    // these sum to 1, the ordinate at t = 1.
    Sample* c = this->coefficients.data();
    for (int k = 0; k < n - 1; ++k) {
        const Sample h = x[k + 1] - x[k];
        const Sample h2 = h * h;
        c[4 * k] = y[k];
        c[4 * k + 1] = -h2 * m[k] / Sample(3) - y[k] + y[k + 1] - h2 * m[k + 1] / Sample(6);
        c[4 * k + 2] = h2 * m[k] / Sample(2);
        c[4 * k + 3] = h2 * (m[k + 1] - m[k]) / Sample(6);
    }
}

template class Interpolator<float>;
template class Interpolator<double>;
template class AbstractSplineInterpolator<float, 3>;
template class AbstractSplineInterpolator<double, 3>;
template class SplineInterpolator<float, 3, 2>;
template class SplineInterpolator<double, 3, 2>;
template class CubicInterpolator<float, 2>;
template class CubicInterpolator<double, 2>;

} // namespace Vantor
