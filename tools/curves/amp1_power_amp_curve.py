#!/usr/bin/python3
"""Chooses the knot values of the first amplifier's power-amp input curve and emits them as C++.

The curve is a natural cubic spline on the knots x_k = -4.1 + 0.1 k (k = 0 .. 3301), held at its cut-off value below
-4.1 and continued by a straight line above 326. Fixed are its values at the telling inputs, the rise inside the first
segment and its peak there, the slope at 10 V, the minimum at 40.3 V (zero slope there), the four coefficients of the segment that starts at 0 V, and value
and slope continuity with the upper line; all of these are linear in the knot values.

1. A shape-preserving cubic through the telling points gives the first knot values.
2. They are corrected by the smoothest change (least squared second differences) that makes the natural spline meet
   every condition exactly.
3. The second derivatives of the spline are stored with the knot values, those of the 0 V segment set to the exact
   fixed coefficients.

    amp1_power_amp_curve.py           write models/amp1/Amp1PowerAmpCurveData.h and the fit report
    amp1_power_amp_curve.py --stdout  print the header only (the regeneration test compares it with the file)
"""
import os
import sys

import numpy as np
from scipy import interpolate

import plain_linalg as pl

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
HEADER_PATH = os.path.join(ROOT, "models", "amp1", "Amp1PowerAmpCurveData.h")
REPORT_PATH = os.path.join(HERE, "amp1_power_amp_curve_fit.md")

N = 3301
X = np.array([(-41 + k) / 10.0 for k in range(N + 1)])

HIGH_SLOPE, HIGH_OFFSET = 0.6754007736931441, 5.852947988458743
FIRST_VALUE = 304.21861791541846
RISE_INPUT, RISE_VALUE = -4.05, 304.25199
MINIMUM_INPUT, MINIMUM_VALUE = 40.3, 39.447628648516904
SLOPE_AT_10 = -9.55

# (input, value) at knots; 326 V takes the upper line's exact value.
TELLING = [
    (-4.1, FIRST_VALUE), (-3, 297.48969), (-1, 280.91600), (0, 272.18717367338684), (1, 263.28927), (5, 226.62709),
    (10, 179.37727), (15, 136.77976), (20, 103.59366), (30, 54.36476), (MINIMUM_INPUT, MINIMUM_VALUE),
    (50, 42.61943), (100, 73.88638), (200, 140.98306), (300, 208.47434), (326, HIGH_SLOPE * 326 + HIGH_OFFSET),
]
ZERO_SEGMENT = 41
C0, C1, C2, C3 = 272.18717367338684, -0.8821811685144457, -0.00083368812815905, 8.03811985648e-06


def knot(x):
    return int(round((x + 4.1) * 10.0))


def tridiagonal():
    """Sub-diagonal, diagonal and super-diagonal of the natural spline's system."""
    return np.ones(N - 1), np.full(N - 1, 4.0), np.ones(N - 1)


def second_derivatives(y):
    """Natural spline second derivatives in units of the segment parameter t (knot spacing 1)."""
    m = np.zeros(N + 1)
    m[1:-1] = pl.solve_tridiagonal(*tridiagonal(), 6.0 * (y[2:] - 2.0 * y[1:-1] + y[:-2]))
    return m


def second_derivative_row(k):
    """Row r with m_k = r . y (m = T^-1 6 D y, T symmetric); 0 at the natural ends."""
    row = np.zeros(N + 1)
    if k in (0, N):
        return row
    e = np.zeros(N - 1)
    e[k - 1] = 1.0
    z = pl.solve_tridiagonal(*tridiagonal(), e)
    row[2:] += 6.0 * z
    row[1:-1] -= 12.0 * z
    row[:-2] += 6.0 * z
    return row


def unit(k):
    r = np.zeros(N + 1)
    r[k] = 1.0
    return r


def slope_row(k):
    """10 c1 of segment k: 10 (y[k+1] - y[k] - (2 m[k] + m[k+1]) / 6)."""
    return 10.0 * (unit(k + 1) - unit(k) - (2.0 * second_derivative_row(k) + second_derivative_row(k + 1)) / 6.0)


def conditions():
    rows, rhs = [], []
    for x, v in TELLING:
        rows.append(unit(knot(x)))
        rhs.append(v)
    rows.append(unit(ZERO_SEGMENT + 1))
    rhs.append(C0 + C1 + C2 + C3)
    rows.append(second_derivative_row(ZERO_SEGMENT))
    rhs.append(2.0 * C2)
    rows.append(second_derivative_row(ZERO_SEGMENT + 1))
    rhs.append(2.0 * C2 + 6.0 * C3)
    # Segment 0 at t = 1/2: c0 + c1/2 + c2/4 + c3/8 = (y0 + y1) / 2 - (m0 + m1) / 16.
    rows.append(0.5 * (unit(0) + unit(1)) - (second_derivative_row(0) + second_derivative_row(1)) / 16.0)
    rhs.append(RISE_VALUE)
    # ... where the rise peaks: c1 + c2 + 3/4 c3 = 0 there.
    rows.append(unit(1) - unit(0) + (second_derivative_row(0) - second_derivative_row(1)) / 24.0)
    rhs.append(0.0)
    rows.append(slope_row(knot(10)))
    rhs.append(SLOPE_AT_10)
    rows.append(slope_row(knot(MINIMUM_INPUT)))
    rhs.append(0.0)
    # Slope at the upper end: 10 (yN - yN-1 + mN-1 / 6).
    rows.append(10.0 * (unit(N) - unit(N - 1) + second_derivative_row(N - 1) / 6.0))
    rhs.append(HIGH_SLOPE)
    return np.array(rows), np.array(rhs)


def first_guess():
    points = [(x, v) for x, v in TELLING]
    points.insert(1, (RISE_INPUT, RISE_VALUE))
    xs, vs = zip(*points)
    return interpolate.PchipInterpolator(xs, vs)(X)


def smoothest_correction(y, A, b):
    P = pl.SymmetricBandedSolver(pl.second_difference_normal_bands(N + 1, 1e-10))
    PinvAt = np.column_stack([P.solve(row) for row in A])
    for _ in range(2):
        lam = pl.solve(pl.matmul(A, PinvAt), b - pl.matvec(A, y))
        y = y + pl.matvec(PinvAt, lam)
    return y


def segment_extremes(y, m):
    """Smallest curve value over all segments sampled at t = 0, 0.1, .., 1, and where it lies."""
    c1 = (y[1:] - y[:-1]) - (2.0 * m[:-1] + m[1:]) / 6.0
    c2 = m[:-1] / 2.0
    c3 = (m[1:] - m[:-1]) / 6.0
    best, where = np.inf, None
    for tt in np.linspace(0.0, 1.0, 101):
        v = ((c3 * tt + c2) * tt + c1) * tt + y[:-1]
        k = int(np.argmin(v))
        if v[k] < best:
            best, where = float(v[k]), X[k] + tt / 10.0
    return best, where


def build():
    y = first_guess()
    A, b = conditions()
    start_residual = float(np.max(np.abs(pl.matvec(A, y) - b)))
    y = smoothest_correction(y, A, b)
    final_residual = float(np.max(np.abs(pl.matvec(A, y) - b)))
    # The knot conditions hold to rounding; pin them exactly so that the telling knots give their printed values.
    for x, v in TELLING:
        y[knot(x)] = v
    m = second_derivatives(y)
    y[ZERO_SEGMENT] = C0
    y[ZERO_SEGMENT + 1] = C0 + C1 + C2 + C3
    m[ZERO_SEGMENT] = 2.0 * C2
    m[ZERO_SEGMENT + 1] = 2.0 * C2 + 6.0 * C3
    smallest, at = segment_extremes(y, m)
    return y, m, {"residual before correction": start_residual, "residual after correction": final_residual,
                  "smallest value": smallest, "smallest value at (V)": at}


def emit(y, m):
    lines = ["// Generated by tools/curves/amp1_power_amp_curve.py; do not edit.", "// clang-format off", "#pragma once",
             "", "#include <array>", "", "namespace Vantor::Amp1PowerAmpCurveData {", "",
             "/** Knot values at -4.1 + 0.1 k V, k = 0 .. 3301. */",
             "inline constexpr std::array<double, 3302> values{"]
    lines += ["    %r," % float(v) for v in y]
    lines += ["};", "", "/** Natural-spline second derivatives at the knots, per unit of the segment parameter. */",
              "inline constexpr std::array<double, 3302> secondDerivatives{"]
    lines += ["    %r," % float(v) for v in m]
    lines += ["};", "", "} // namespace Vantor::Amp1PowerAmpCurveData", ""]
    return "\n".join(lines)


def report(y, figures):
    out = ["# Amp 1 power-amp input curve: fit report", "",
           "Generated by `amp1_power_amp_curve.py`. Values are the natural spline's knot values.", "",
           "| input (V) | printed | curve | difference |", "|---|---|---|---|"]
    for x, v in TELLING:
        out.append("| %g | %r | %r | %.3g |" % (x, v, float(y[knot(x)]), float(y[knot(x)]) - v))
    out += ["", "| figure | value |", "|---|---|"]
    out += ["| %s | %.6g |" % (k, v) for k, v in figures.items()]
    return "\n".join(out) + "\n"


def main():
    y, m, figures = build()
    if abs(figures["smallest value at (V)"] - MINIMUM_INPUT) > 1e-9 or figures["smallest value"] < MINIMUM_VALUE - 1e-9:
        raise SystemExit("the minimum moved: %r" % figures)
    text = emit(y, m)
    if "--stdout" in sys.argv:
        sys.stdout.write(text)
        return
    with open(HEADER_PATH, "w") as f:
        f.write(text)
    with open(REPORT_PATH, "w") as f:
        f.write(report(y, figures))


if __name__ == "__main__":
    main()
