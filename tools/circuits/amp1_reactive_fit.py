#!/usr/bin/python3
"""Least-squares fit of the fixed component values of amp1_reactive_network.py to the 64 reference magnitudes.

Rg and Rgl are held (only gm1 * Rg, Rg * CG and gm1 * Rgl matter to the response); the other eleven values are
fitted in log space from several starting points. Prints the best set and its residuals; paste the rounded values
into FIXED of amp1_reactive_network.py and rerun amp1_reactive_generate.py.
"""
import sys

import numpy as np
from scipy.optimize import least_squares

import amp1_reactive_network as net

HELD = {"Rgl": 1000.0, "Rg": 100000.0}
FREE = [k for k in net.FIXED if k not in HELD]


def residuals(values):
    return np.concatenate([net.response_db(values, st, p, r, ms) - np.array(ref)
                           for _, st, p, r, ms, ref in net.REFERENCE])


def main(trials):
    rng = np.random.default_rng(1)
    start = np.log([float(net.FIXED[k]) for k in FREE])
    best = None
    for trial in range(trials):
        x0 = start + (rng.normal(0, 0.7, len(FREE)) if trial else 0)
        try:
            sol = least_squares(lambda lp: residuals({**HELD, **dict(zip(FREE, np.exp(lp)))}), x0,
                                method="trf", max_nfev=3000)
        except (np.linalg.LinAlgError, ValueError):
            continue
        rms = np.sqrt(np.mean(sol.fun ** 2))
        if best is None or rms < best[0]:
            best = (rms, sol.x, sol.fun)
    rms, x, r = best
    for k, v in zip(FREE, np.exp(x)):
        print(f'    "{k}": "{v:.5g}",')
    print(f"rms {rms:.4f} dB, max {np.max(np.abs(r)):.4f} dB")


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 10)
