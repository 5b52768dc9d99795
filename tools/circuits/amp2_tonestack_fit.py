#!/usr/bin/python3
"""Fits the Amp 2 tone-stack model of amp2_tonestack.py to the reference magnitudes and writes the parameters.

Least squares on the dB error of every reference entry, plus: a small pull of every factor towards "no dependence"
(the reference rows vary one control at a time, so the pull settles what they leave open); a penalty on any pole,
over a grid of control settings, closer than 0.5 % of its modulus to the right half-plane; and a penalty on any
level above -20 dB (the loudest reference entry is -33.9 dB) over that grid from 10 Hz to 40 kHz. The table errors
weigh four times.

Usage: amp2_tonestack_fit.py [start.npy]   writes amp2_tonestack_parameters.py beside this script
"""
import itertools
import os
import sys

import numpy as np
import scipy.optimize as so
import sympy as sp

import amp2_tonestack as model

HERE = os.path.dirname(os.path.abspath(__file__))
VARS = model.VARIABLES
CLOSED = [sp.lambdify(VARS, e, "numpy") for e in model.closed_forms()]
DEN0, NUM0 = (np.array([float(c) for c in cs]) for cs in model.default_coefficients())
L0 = model.DEFAULT_LEGS
ND = 3 * len(model.DENOMINATOR_POTS) * len(model.FITTED_DENOMINATOR)
CHECK_HZ = np.logspace(1, np.log10(40000), 24)


def leg_arrays(settings):
    rows = [model.legs(c) for c in settings]
    return {v: np.array([row[v] for row in rows]) for v in VARS}


REFERENCE_LEGS = leg_arrays([c for c, _ in model.REFERENCE])
REFERENCE_DB = np.array([row for _, row in model.REFERENCE])
# A coarse grid over the whole travel, and a fine one over the corner with bass at an end and mid and treble low,
# where the fitted factors first left the poles too close to the right half-plane.
GRID_LEGS = leg_arrays(list(itertools.product(np.linspace(0.0, 1.0, 5), repeat=4))
                       + list(itertools.product([0.0, 0.05, 0.1, 0.9, 1.0], np.linspace(0.0, 0.3, 7),
                                                np.linspace(0.0, 0.5, 6), [0.0, 0.5, 1.0])))


def coefficients(values, q):
    """Numeric twin of amp2_tonestack.fitted_polynomials for arrays of settings; q holds the logarithms of the
    denominator weights. Returns (settings x 9) denominator and numerator arrays."""
    n = len(values[model.Rin])
    args = [values[v] for v in VARS]
    den, num = np.zeros((n, 9)), np.zeros((n, 9))
    den[:, 0] = CLOSED[1](*args)
    num[:, 1] = CLOSED[0](*args)
    num[:, 8] = CLOSED[2](*args)
    i = 0
    for k in model.FITTED_DENOMINATOR:
        value = DEN0[k] * values[model.Rin] / L0[model.Rin]
        for pot in model.DENOMINATOR_POTS:
            l1, l2, track = model.POTS[pot]
            w = np.exp(q[i:i + 3])
            i += 3
            factor = lambda a, b: w[0] * a / track + w[1] * b / track + w[2] * a * b / track**2  # noqa: E731
            value = value * factor(values[l1], values[l2]) / factor(L0[l1], L0[l2])
        den[:, k] = value
    for k in model.FITTED_NUMERATOR:
        value = NUM0[k] * values[model.Rv1] / L0[model.Rv1]
        for pot in model.NUMERATOR_POTS:
            l1, l2, track = model.POTS[pot]
            u, w = q[i], q[i + 1]
            i += 2
            value = value * (1 + u * (values[l1] - L0[l1]) / track
                             + w * (values[l1] * values[l2] - L0[l1] * L0[l2]) / track**2)
        num[:, k] = value
    return den, num


def levels_db(den, num, hz):
    s = 2j * np.pi * np.asarray(hz, dtype=float)
    powers = s[None, :] ** np.arange(9)[:, None]
    return 20 * np.log10(np.abs((num @ powers) / (den @ powers)))


def pole_margins(den):
    monic = den[:, :8] / den[:, 8:9]
    companion = np.zeros((len(den), 8, 8))
    companion[:, 1:, :-1] = np.eye(7)
    companion[:, :, -1] = -monic
    roots = np.linalg.eigvals(companion)
    return np.max(roots.real / np.abs(roots), axis=1)


def table_errors(q):
    den, num = coefficients(REFERENCE_LEGS, q)
    return (levels_db(den, num, model.REFERENCE_HZ) - REFERENCE_DB).ravel()


def residuals(q, weight=4.0, pull=0.01, stability=30.0, loudness=1.0):
    den, num = coefficients(GRID_LEGS, q)
    unstable = np.maximum(0.0, pole_margins(den) + 0.005)
    loud = np.maximum(0.0, levels_db(den, num, CHECK_HZ).max(axis=1) + 20.0)
    return np.concatenate([weight * table_errors(q), pull * q, stability * unstable, loudness * loud])


def main():
    start = np.load(sys.argv[1]) if len(sys.argv) > 1 else np.zeros(model.parameter_count())
    fit = so.least_squares(residuals, start, max_nfev=300)
    errors = table_errors(fit.x)
    print("rms %.4f dB, largest %.4f dB, penalties %.3g" % (np.sqrt(np.mean(errors**2)), np.max(np.abs(errors)),
                                                           np.sum(fit.fun[108 + len(start):] ** 2)))
    np.save(os.path.join("/tmp", "amp2_tonestack_fit.npy"), fit.x)
    stored = [repr(float(np.exp(x))) for x in fit.x[:ND]] + [repr(float(x)) for x in fit.x[ND:]]
    with open(os.path.join(HERE, "amp2_tonestack_parameters.py"), "w") as out:
        out.write('"""Fitted parameters of the Amp 2 tone-stack model; written by amp2_tonestack_fit.py."""\n')
        out.write("PARAMETERS = [\n")
        for i in range(0, len(stored), 4):
            out.write("    " + ", ".join('"%s"' % x for x in stored[i:i + 4]) + ",\n")
        out.write("]\n")


if __name__ == "__main__":
    main()
