#!/usr/bin/python3
"""Chooses the knot values of the first amplifier's preamp output curve and emits them as C++.

The curve is a natural cubic spline on the knots x_k = -326 + 0.1 k (k = 0 .. 6520), continued by a straight line
below -326 and above 326. Fixed are its values at 17 inputs, the four coefficients of the segment that starts at 0 V,
and value and slope continuity with both end lines; all of these are linear in the knot values.

1. The slope is built as the lower line's slope plus a cubic B-spline that starts at -2 V, chosen with the smallest
   integral of its squared second derivative under the value, slope and curvature conditions, and kept above
   0.01 everywhere (so the curve rises monotonically).
2. Its integral, sampled on the knots, is corrected by the smoothest change (least squared second differences) that
   makes the natural spline meet every condition exactly.
3. The second derivatives of the spline are stored with the knot values, those of the 0 V segment set to the exact
   fixed coefficients.

    amp1_preamp_curve.py           write models/amp1/Amp1PreampCurveData.h and the fit report
    amp1_preamp_curve.py --stdout  print the header only (the regeneration test compares it with the file)
"""
import os
import sys

import numpy as np
from scipy import interpolate

import plain_linalg as pl

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
HEADER_PATH = os.path.join(ROOT, "models", "amp1", "Amp1PreampCurveData.h")
REPORT_PATH = os.path.join(HERE, "amp1_preamp_curve_fit.md")

N = 6520
X = np.array([(-3260 + k) / 10.0 for k in range(N + 1)])

LOW_SLOPE, LOW_OFFSET = 0.03172387435182056, 2.642706988307818
HIGH_SLOPE, HIGH_OFFSET = 0.7376037315632998, 61.66078875844013

# (input, fixed value, decimals printed; None for full precision). Where a printed value lies on an end line within
# its rounding, the line's exact value is the target (the curve follows the lower line up to -2 V and meets the upper
# line's value at 326 V); see target().
TELLING = [
    (-326, -7.699276050387142, None), (-100, -0.52968, 5), (-2.5, 2.56340, 5), (-2, 2.57926, 5),
    (-1.5, 2.71752, 5), (-1, 3.16145, 5), (0, 4.079101373538549, None), (1, 5.01046, 5), (5, 8.78617, 5),
    (10, 13.55402, 5), (50, 52.18328, 5), (100, 100.84474, 5), (150, 149.48433, 5), (200, 195.60336, 5),
    (250, 239.57992, 5), (300, 281.69823, 5), (326, 302.1196, 4),
]
ZERO_SEGMENT = 3260
C0, C1, C2, C3 = 4.079101373538549, 0.09263946986263837, 6.166226775524e-05, -1.50468797812e-06


def target(x, value):
    if x in (-100, -2.5, -2):
        return LOW_SLOPE * x + LOW_OFFSET
    if x == 326:
        return HIGH_SLOPE * x + HIGH_OFFSET
    return value


def knot(x):
    return int(round((x + 326.0) * 10.0))


def slope_spline():
    """Step 1: the slope as LOW_SLOPE + a cubic B-spline on [-2, 340], fitted by bounded least curvature."""
    breaks = np.concatenate([np.arange(-2.0, 2.0, 0.1), np.arange(2.0, 10.0, 0.5), np.arange(10.0, 50.0, 2.0),
                             np.arange(50.0, 350.0, 10.0)])
    t = breaks
    count = len(t) - 4
    basis = [interpolate.BSpline.basis_element(t[j:j + 5], extrapolate=False) for j in range(count)]

    def integral(j, a, b):
        anti = basis[j].antiderivative()
        lo, hi = max(a, t[j]), min(b, t[j + 4])
        if hi <= lo:
            return 0.0
        return float(anti(hi) - anti(lo))

    def at(j, x, nu=0):
        if not (t[j] <= x < t[j + 4]):
            return 0.0
        return float(basis[j].derivative(nu)(x)) if nu else float(basis[j](x))

    rows, rhs = [], []
    spline_points = [(x, target(x, v)) for x, v, _ in TELLING if x >= -2]
    for (xa, va), (xb, vb) in zip(spline_points, spline_points[1:]):
        rows.append([integral(j, xa, xb) for j in range(count)])
        rhs.append(vb - va - LOW_SLOPE * (xb - xa))
    rows.append([at(j, 0.0) for j in range(count)])
    rhs.append(10.0 * C1 - LOW_SLOPE)
    rows.append([at(j, 0.0, 1) for j in range(count)])
    rhs.append(200.0 * C2)
    rows.append([at(j, 326.0) for j in range(count)])
    rhs.append(HIGH_SLOPE - LOW_SLOPE)
    A, b = np.array(rows), np.array(rhs)

    grid = np.linspace(-2.0, 326.0, 32801)
    second = np.array([[at(j, x, 2) for j in range(count)] for x in grid[::8]])
    gram = pl.gram(second) * (grid[8] - grid[0])
    gram += 1e-9 * np.eye(count)

    # Least curvature under the equality conditions (a KKT solve); the bound is checked afterwards.
    kkt = np.block([[2.0 * gram, A.T], [A, np.zeros((len(b), len(b)))]])
    w = pl.solve(kkt, np.concatenate([np.zeros(count), b]))[:count]

    def slope(x):
        x = np.atleast_1d(np.asarray(x, dtype=float))
        out = np.full(x.shape, LOW_SLOPE)
        for j in range(count):
            inside = (x >= t[j]) & (x < t[j + 4])
            out[inside] += w[j] * basis[j](x[inside])
        return out

    def rise(x):
        """Integral of the B-spline part from -2 to x."""
        x = np.atleast_1d(np.asarray(x, dtype=float))
        out = np.zeros(x.shape)
        for j in range(count):
            anti = basis[j].antiderivative()
            upper = np.clip(x, t[j], t[j + 4])
            part = np.where(x > t[j], np.nan_to_num(anti(np.minimum(upper, t[j + 4] - 1e-12))), 0.0)
            part = np.where(x >= t[j + 4], float(anti(t[j + 4] - 1e-12)), part)
            out += w[j] * part
        return out

    smallest = float(np.min(slope(np.linspace(-2.0, 326.0, 65601))))
    if smallest < 0.01:
        raise SystemExit("slope fit falls to %g" % smallest)
    return rise, float(np.max(np.abs(pl.matvec(A, w) - b))), smallest


def knot_values(rise):
    return -7.699276050387142 + LOW_SLOPE * (X + 326.0) + rise(X)


def tridiagonal():
    """Sub-diagonal, diagonal and super-diagonal of the natural spline's system."""
    return np.ones(N - 1), np.full(N - 1, 4.0), np.ones(N - 1)


def second_derivatives(y):
    """Natural spline second derivatives in units of the segment parameter t (knot spacing 1)."""
    rhs = 6.0 * (y[2:] - 2.0 * y[1:-1] + y[:-2])
    m = np.zeros(N + 1)
    m[1:-1] = pl.solve_tridiagonal(*tridiagonal(), rhs)
    return m


def second_derivative_row(k):
    """Row r with m_k = r . y, from m = T^-1 (6 D y) and T symmetric."""
    e = np.zeros(N - 1)
    e[k - 1] = 1.0
    z = pl.solve_tridiagonal(*tridiagonal(), e)
    row = np.zeros(N + 1)
    row[2:] += 6.0 * z
    row[1:-1] -= 12.0 * z
    row[:-2] += 6.0 * z
    return row


def conditions():
    rows, rhs = [], []
    for x, v, _ in TELLING:
        r = np.zeros(N + 1)
        r[knot(x)] = 1.0
        rows.append(r)
        rhs.append(target(x, v))
    r = np.zeros(N + 1)
    r[ZERO_SEGMENT + 1] = 1.0
    rows.append(r)
    rhs.append(C0 + C1 + C2 + C3)
    rows.append(second_derivative_row(ZERO_SEGMENT))
    rhs.append(2.0 * C2)
    rows.append(second_derivative_row(ZERO_SEGMENT + 1))
    rhs.append(2.0 * C2 + 6.0 * C3)
    # Slope 10 (y1 - y0 - m1 / 6) at the lower end and 10 (yN - yN-1 + mN-1 / 6) at the upper end.
    r = np.zeros(N + 1)
    r[1], r[0] = 10.0, -10.0
    r -= 10.0 / 6.0 * second_derivative_row(1)
    rows.append(r)
    rhs.append(LOW_SLOPE)
    r = np.zeros(N + 1)
    r[N], r[N - 1] = 10.0, -10.0
    r += 10.0 / 6.0 * second_derivative_row(N - 1)
    rows.append(r)
    rhs.append(HIGH_SLOPE)
    return np.array(rows), np.array(rhs)


def smoothest_correction(y, A, b):
    P = pl.SymmetricBandedSolver(pl.second_difference_normal_bands(N + 1, 1e-10))
    PinvAt = np.column_stack([P.solve(row) for row in A])
    lam = pl.solve(pl.matmul(A, PinvAt), b - pl.matvec(A, y))
    y = y + pl.matvec(PinvAt, lam)
    lam = pl.solve(pl.matmul(A, PinvAt), b - pl.matvec(A, y))
    return y + pl.matvec(PinvAt, lam)


def min_segment_slope(y, m):
    c1 = (y[1:] - y[:-1]) - (2.0 * m[:-1] + m[1:]) / 6.0
    c2 = m[:-1] / 2.0
    c3 = (m[1:] - m[:-1]) / 6.0
    worst = np.minimum(c1, c1 + 2.0 * c2 + 3.0 * c3)
    for tt in np.linspace(0.0, 1.0, 11):
        worst = np.minimum(worst, c1 + 2.0 * c2 * tt + 3.0 * c3 * tt * tt)
    return 10.0 * float(np.min(worst))


def build():
    rise, slope_residual, smallest_fitted = slope_spline()
    y = knot_values(rise)
    A, b = conditions()
    start_residual = float(np.max(np.abs(pl.matvec(A, y) - b)))
    y = smoothest_correction(y, A, b)
    m = second_derivatives(y)
    final_residual = float(np.max(np.abs(pl.matvec(A, y) - b)))
    y[ZERO_SEGMENT + 1] = C0 + C1 + C2 + C3
    m[ZERO_SEGMENT] = 2.0 * C2
    m[ZERO_SEGMENT + 1] = 2.0 * C2 + 6.0 * C3
    return y, m, {"slope fit residual": slope_residual, "smallest fitted slope": smallest_fitted, "residual before correction": start_residual,
                  "residual after correction": final_residual, "smallest slope": min_segment_slope(y, m)}


def emit(y, m):
    lines = ["// Generated by tools/curves/amp1_preamp_curve.py; do not edit.", "// clang-format off", "#pragma once", "",
             "#include <array>", "", "namespace Vantor::Amp1PreampCurveData {", "",
             "/** Knot values at -326 + 0.1 k V, k = 0 .. 6520. */",
             "inline constexpr std::array<double, 6521> values{"]
    lines += ["    %r," % float(v) for v in y]
    lines += ["};", "", "/** Natural-spline second derivatives at the knots, per unit of the segment parameter. */",
              "inline constexpr std::array<double, 6521> secondDerivatives{"]
    lines += ["    %r," % float(v) for v in m]
    lines += ["};", "", "} // namespace Vantor::Amp1PreampCurveData", ""]
    return "\n".join(lines)


def report(y, m, figures):
    out = ["# Amp 1 preamp output curve: fit report", "",
           "Generated by `amp1_preamp_curve.py`. Values are the natural spline's knot values.", "",
           "| input (V) | printed | curve | difference |", "|---|---|---|---|"]
    for x, v, _ in TELLING:
        out.append("| %g | %r | %r | %.3g |" % (x, v, float(y[knot(x)]), float(y[knot(x)]) - v))
    out += ["", "| figure | value |", "|---|---|"]
    out += ["| %s | %.3g |" % (k, v) for k, v in figures.items()]
    return "\n".join(out) + "\n"


def main():
    y, m, figures = build()
    if figures["smallest slope"] <= 0.0:
        raise SystemExit("the curve is not monotonic")
    text = emit(y, m)
    if "--stdout" in sys.argv:
        sys.stdout.write(text)
        return
    with open(HEADER_PATH, "w") as f:
        f.write(text)
    with open(REPORT_PATH, "w") as f:
        f.write(report(y, m, figures))


if __name__ == "__main__":
    main()
