#pragma once

#include <vector>

namespace Vantor {

/** Owner of the abscissas and ordinates of an interpolated curve. Immutable after construction. */
template <typename Sample>
class Interpolator
{
public:
    /** Takes over both arrays (the caller's vectors are left empty). Allocates nothing further. */
    Interpolator(std::vector<Sample>&& xs, std::vector<Sample>&& ys) noexcept;
    virtual ~Interpolator() = default;

    /** The abscissas, ascending. */
    const std::vector<Sample>& getX() const noexcept { return x; }
    /** The ordinates, one per abscissa. */
    const std::vector<Sample>& getY() const noexcept { return y; }

protected:
    std::vector<Sample> x;
    std::vector<Sample> y;
};

/** A piecewise polynomial of degree Degree over equally spaced abscissas: per segment Degree + 1 coefficients in
    ascending powers of the normalised position t in [0, 1). The users of the table evaluate it themselves; the segment
    comes from the equal spacing, so no search is needed. */
template <typename Sample, int Degree>
class AbstractSplineInterpolator : public Interpolator<Sample>
{
public:
    static constexpr int coefficientsPerSegment = Degree + 1;

    /** Takes over the points; allocates the coefficient table, zeroed, with room for every point. */
    AbstractSplineInterpolator(std::vector<Sample>&& xs, std::vector<Sample>&& ys);

    /** Number of points. */
    int getCount() const noexcept { return count; }
    /** Coefficients of segment k start at index coefficientsPerSegment * k; the last point's entries are 0. */
    const Sample* getCoefficients() const noexcept { return coefficients.data(); }
    /** 1 / (x[1] - x[0]). */
    Sample getInverseStep() const noexcept { return inverseStep; }
    /** Index of the first abscissa the users compare with (0). */
    int getFirstIndex() const noexcept { return firstIndex; }
    /** Offset added to count - 1 for the last abscissa the users compare with (0). */
    int getLastIndexOffset() const noexcept { return lastIndexOffset; }

protected:
    int count;
    std::vector<Sample> coefficients;
    Sample inverseStep;
    int firstIndex = 0;
    int lastIndexOffset = 0;
};

/** Spline of the given degree with a boundary condition chosen by the subclass. */
template <typename Sample, int Degree, int Boundary>
class SplineInterpolator : public AbstractSplineInterpolator<Sample, Degree>
{
public:
    using AbstractSplineInterpolator<Sample, Degree>::AbstractSplineInterpolator;
};

/** Natural cubic spline (second derivative 0 at both ends) over at least two equally spaced, strictly increasing
    abscissas. Built once off the audio thread (allocates); immutable and freely shareable afterwards. */
template <typename Sample, int Boundary>
class CubicInterpolator : public SplineInterpolator<Sample, 3, Boundary>
{
public:
    /** Takes over both arrays and computes the segment coefficients c0..c3 so that segment k is
        ((c3 t + c2) t + c1) t + c0 with t = (v - x[k]) * inverseStep. */
    CubicInterpolator(std::vector<Sample>&& xs, std::vector<Sample>&& ys);
};

} // namespace Vantor
