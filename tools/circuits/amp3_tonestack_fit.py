#!/usr/bin/python3
"""Fits the fixed values of the Amp 3 channel-2/3 tone-stack network (amp3_tonestack.py) to its check coefficients.

The three capacitors stay at 22 nF, 22 nF and 3.3 nF. The fitted values are the slope resistor, the load's six
constants (grid leak, plate-grid capacitance, stage gain, the gain's two pole and one zero time constants) and the
overall normalisation, by least squares on the logarithms of the 27 distinct check coefficients (D0 is shared by both
settings). The normalisation is the mean log error removed at every step.

The start is found linearly. The numerator is the tone stack's wiper numerator C(s) times the load's Q(s), so with the
slope at 47 kOhm a linear solve of N = Q C for the three coefficients of Q gives the gain's poles. With Q fixed, the
denominator K (Q A + P B) is linear in K and K P, and P gives the other four load constants.

Usage: amp3_tonestack_fit.py   prints the FIXED entries and NORMALISATION for amp3_tonestack.py, then the residuals
"""
import numpy as np
import scipy.optimize as so
import sympy as sp

import amp3_tonestack as model

LOAD_KEYS = ["gridLeak", "millerCap", "stageGain", "gainPole1", "gainPole2", "gainZero"]
ROUND = {"bassCap": sp.Rational("2.2e-8"), "midCap": sp.Rational("2.2e-8"), "presenceCap": sp.Rational("3.3e-9")}


def numeric(poly, values):
    """Coefficient array (ascending powers) of a {power: {monomial: weight}} polynomial at numeric circuit values."""
    out = np.zeros(max(poly) + 1)
    for power, terms in poly.items():
        for exponents, weight in terms.items():
            term = float(weight)
            for v, e in zip(model.VARIABLES, exponents):
                term *= values[v] ** e
            out[power] += term
    return out


def tone_stack_tables():
    """A, B and C at both check settings, each as (value at slope 0, derivative in the slope): they are linear in it."""
    tables = []
    for slope in (0, 1):
        fixed = dict(ROUND, slope=sp.Integer(slope))
        polys = model.tone_stack_polynomials(fixed)
        tables.append([[numeric(p, model.circuit_values(c)) for p in polys] for c, _, _ in model.CHECKS])
    return [[(at0, at1 - at0) for at0, at1 in zip(row0, row1)] for row0, row1 in zip(tables[0], tables[1])]


TABLES = tone_stack_tables()
REFERENCE = [(np.array(den), np.array(num)) for _, den, num in model.CHECKS]


def tone_stack(slope):
    return [[base + slope * slope_part for base, slope_part in row] for row in TABLES]


def load(values):
    p, q = model.load_polynomials({k: sp.Float(v, 30) for k, v in values.items()})
    return np.array([float(c) for c in p]), np.array([float(c) for c in q])


def raw_coefficients(slope, values):
    p, q = load(values)
    out = []
    for a, b, c in tone_stack(slope):
        d = np.zeros(model.ORDER + 1)
        d[: len(a) + 2] += np.convolve(q, a)
        d[: len(b) + 3] += np.convolve(p, b)
        n = np.zeros(model.ORDER + 1)
        n[: len(c) + 2] += np.convolve(q, c)
        out.append((d, n))
    return out


def log_errors(slope, values):
    """Log errors of the 27 distinct coefficients (D0 once) before normalisation."""
    errors = []
    for i, ((d, n), (den, num)) in enumerate(zip(raw_coefficients(slope, values), REFERENCE)):
        errors += list(np.log(d[1 if i else 0 :] / den[1 if i else 0 :]))
        errors += list(np.log(n[1:7] / num))
    return np.array(errors)


def linear_start():
    tables = tone_stack(47000.0)
    rows, rhs = [], []
    for (_, _, c), (_, num) in zip(tables, REFERENCE):
        for k in range(1, 7):
            rows.append([(c[k - j] if 0 <= k - j < len(c) else 0.0) / num[k - 1] for j in range(3)])
            rhs.append(1.0)
    m = np.linalg.lstsq(np.array(rows), np.array(rhs), rcond=None)[0]
    q = m / m[0]
    disc = np.sqrt(q[1] ** 2 - 4 * q[2])
    t1, t2 = (q[1] + disc) / 2, (q[1] - disc) / 2
    rows, rhs = [], []
    for (a, b, _), (den, _) in zip(tables, REFERENCE):
        qa = np.r_[np.convolve(q, a), 0.0]
        for k in range(model.ORDER + 1):
            rows.append([qa[k] / den[k]] + [(b[k - j] if 0 <= k - j < len(b) else 0.0) / den[k] for j in range(4)])
            rhs.append(1.0)
    design = np.array(rows)
    scale = np.abs(design).max(axis=0)
    solution = np.linalg.lstsq(design / scale, np.array(rhs), rcond=None)[0] / scale
    p = solution[1:] / solution[0]
    leak = 1.0 / p[0]
    cap = p[3] / q[2]
    gain = (p[1] - q[1] / leak - cap) / cap
    zero = (p[2] - q[2] / leak - cap * q[1]) / (cap * gain)
    return 47000.0, dict(zip(LOAD_KEYS, [leak, cap, gain, t1, t2, zero]))


def fit():
    slope0, values0 = linear_start()
    x0 = np.log([slope0] + [values0[k] for k in LOAD_KEYS])

    def unpack(x):
        v = np.exp(x)
        return v[0], dict(zip(LOAD_KEYS, v[1:]))

    def residuals(x):
        e = log_errors(*unpack(x))
        return e - e.mean()

    result = so.least_squares(residuals, x0, method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15)
    slope, values = unpack(result.x)
    normalisation = np.exp(-log_errors(slope, values).mean())
    return slope, values, normalisation


def main():
    slope, values, normalisation = fit()
    print('NORMALISATION = r("%s")' % ("%.10g" % normalisation))
    print('    "slope": r("%.10g"),' % slope)
    for key in LOAD_KEYS:
        print('    "%s": r("%.10g"),' % (key, values[key]))
    errors = log_errors(slope, values) + np.log(normalisation)
    print("largest relative error %.3e" % np.max(np.abs(np.expm1(errors))))


if __name__ == "__main__":
    main()
