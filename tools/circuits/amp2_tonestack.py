#!/usr/bin/python3
"""Emits the Amp 2 crunch/ultra tone-stack coefficient polynomials as C++.

H(s) = (N1 s + ... + N8 s^8) / (D0 + D1 s + ... + D8 s^8); every coefficient is a polynomial of degree at most one
in each of the nine network resistances: Rin (driving source plus the 47 kOhm series resistor) and the two legs of
the bass, mid, treble and volume pots.

N1, D0 and N8 are the network's closed forms (CLOSED_FORMS below). The fourteen other coefficients are a fitted
model, not a derived circuit: at the default position (every control 0.5) each one is the value implied by the
network's default poles and zeros; away from it, it is that value times one factor per pot. A denominator factor is
a positive combination of the pot's legs L1, L2 and L1*L2/P, so every denominator term stays positive; D1..D8 also
scale with Rin. A numerator factor is 1 + u*(L1 - L1_0)/P + w*(L1*L2 - L1_0*L2_0)/P^2, and every numerator
coefficient scales with the output volume leg Rv1, never with Rv2 or Rin. amp2_tonestack_fit.py fits the factors to
the reference magnitudes with every pole kept in the left half-plane; its result is PARAMETERS below.

Usage: amp2_tonestack.py            write the C++ to standard output
       amp2_tonestack.py --report   print the fit report (markdown) to standard output
"""
import sys

import numpy as np
import sympy as sp

from cxx_polynomial import cxx_coefficient

ORDER = 8
SOURCE_RESISTANCE = 500000.0 / 13.0

Rin, Rb1, Rb2, Rm1, Rm2, Rt1, Rt2, Rv1, Rv2 = sp.symbols("Rin Rb1 Rb2 Rm1 Rm2 Rt1 Rt2 Rv1 Rv2", positive=True)
VARIABLES = [Rin, Rb1, Rb2, Rm1, Rm2, Rt1, Rt2, Rv1, Rv2]
CXX_NAMES = {Rin: "rIn", Rb1: "rB1", Rb2: "rB2", Rm1: "rM1", Rm2: "rM2", Rt1: "rT1", Rt2: "rT2", Rv1: "rV1",
             Rv2: "rV2"}
# Each pot: first leg, second leg, track resistance used to scale the factors.
POTS = {"bass": (Rb1, Rb2, 250000), "mid": (Rm1, Rm2, 250000), "treble": (Rt1, Rt2, 250000),
        "volume": (Rv1, Rv2, 100000)}
DENOMINATOR_POTS = ["bass", "mid", "treble", "volume"]
NUMERATOR_POTS = ["bass", "mid", "treble"]
FITTED_DENOMINATOR = list(range(1, 9))
FITTED_NUMERATOR = list(range(2, 8))

# Default position: real poles and zeros in Hz (negative real axis unless noted), one zero at s = 0.
DEFAULT_POLES_HZ = ["5.323", "44.83", "163.0", "196.5", "1244", "2837", "15830", "735000"]
DEFAULT_ZEROS_HZ = ["4.510", "193.6", "328.8", "1203", "2757", "16320"]
RIGHT_HALF_PLANE_ZERO_HZ = "61470000"

REFERENCE_HZ = [20, 50, 100, 200, 500, 1000, 2000, 5000, 10000]
REFERENCE = [
    ((0.5, 0.5, 0.5, 0.5), [-67.6, -62.6, -61.5, -62.5, -64.5, -65.2, -65.3, -65.2, -65.2]),
    ((0.0, 0.5, 0.5, 0.5), [-92.2, -80.9, -74.3, -70.1, -67.7, -67.5, -67.6, -66.6, -66.2]),
    ((1.0, 0.5, 0.5, 0.5), [-53.8, -49.3, -50.1, -54.6, -61.5, -63.5, -63.8, -64.7, -65.1]),
    ((0.5, 0.0, 0.5, 0.5), [-67.7, -63.1, -63.4, -67.9, -82.1, -81.5, -73.0, -68.3, -67.5]),
    ((0.5, 1.0, 0.5, 0.5), [-67.5, -61.8, -59.1, -56.6, -53.0, -54.3, -58.6, -63.0, -64.2]),
    ((0.5, 0.5, 0.0, 0.5), [-67.6, -62.6, -61.7, -63.0, -66.0, -68.4, -71.6, -78.1, -85.5]),
    ((0.5, 0.5, 1.0, 0.5), [-67.6, -62.5, -61.3, -61.9, -62.9, -61.7, -58.8, -53.9, -51.5]),
    ((0.5, 0.5, 0.5, 0.0), [-149.4, -144.3, -143.3, -144.3, -146.4, -147.0, -147.1, -147.0, -147.0]),
    ((0.5, 0.5, 0.5, 0.25), [-75.1, -70.0, -69.0, -70.0, -72.1, -72.7, -72.8, -72.7, -72.7]),
    ((0.5, 0.5, 0.5, 1.0), [-54.7, -48.7, -46.6, -46.8, -48.4, -48.9, -49.0, -48.9, -48.9]),
    ((1.0, 1.0, 1.0, 1.0), [-44.1, -37.5, -34.6, -33.9, -34.6, -34.9, -35.1, -35.2, -35.3]),
    ((0.0, 0.0, 0.0, 1.0), [-87.2, -83.0, -81.7, -82.5, -84.3, -83.3, -80.6, -77.6, -76.9]),
]


def r(text):
    return sp.Rational(text)


def closed_forms():
    """The network's N1, D0 and N8 as sympy expressions of the nine resistances."""
    rb, rm, rt = Rb1 + Rb2, Rm1 + Rm2, Rt1 + Rt2
    s = rm * rb + rt * rb + rt * rm
    n1 = Rv1 * (r("6.331527e23") * s + r("3.702647e17") * Rb1 * Rb2 * (rm + rt) - r("1.734381e20") * Rb1 * rt * rm)
    d0 = (s * (r("3.020865e33") + r("2.558117e29") * Rv1 + r("3.020864e28") * Rv2 + r("2.256031e24") * Rv1 * Rv2)
          + Rb1 * Rb2 * (rm + rt) * (r("5.387737e26") + r("1.453811e22") * Rv1 + r("5.387737e21") * Rv2
                                     + r("9.150368e16") * Rv1 * Rv2)
          + rt * rm * Rb2 * (r("2.256031e29") + r("2.256031e24") * (Rv1 + Rv2))
          + rt * rm * Rb1 * (r("1.573864e28") + r("1.665367e23") * Rv1 + r("1.573863e23") * Rv2
                             + r("9.150368e16") * Rv1 * Rv2)
          + rt * rm * Rb1 * Rb2 * (r("9.150369e21") + r("9.150368e16") * (Rv1 + Rv2)))
    n8 = Rt1 * Rv1 * (r("7.181776e-11") * (rm * rb + Rt2 * (rb + rm))
                      + r("7.181775e-16") * (Rb1 * Rb2 * (rm + Rt2) + Rt2 * Rm2 * Rb1)
                      + r("1.044622e-15") * (Rm1 * Rm2 * rb + Rt2 * Rm1 * (Rb2 + Rm2))
                      + r("3.264444e-16") * Rt2 * Rm1 * Rb1
                      + r("3.264443e-21") * Rm1 * Rb1 * (Rm2 * Rb2 + Rt2 * (Rb2 + Rm2)))
    return n1, d0, n8


def legs(controls):
    """The nine resistances for (bass, mid, treble, volume), with the single-precision steps of the C++ code."""
    f32 = np.float32
    b, m, h, v = (f32(x) for x in controls)
    t = f32(v / (f32(5.5) - f32(4.5) * v))
    one = f32(1.0)
    return {Rin: SOURCE_RESISTANCE + 47000.0,
            Rb1: 250000.0 * float(b) + 1.0, Rb2: 250000.0 * float(one - b) + 1.0,
            Rm1: 250000.0 * float(m) + 1.0, Rm2: 250000.0 * float(one - m) + 1.0,
            Rt1: 250000.0 * float(h) + 10000.0, Rt2: 250000.0 * float(one - h) + 1.0,
            Rv1: 100000.0 * float(t) + 1.0, Rv2: 100000.0 * float(one - t) + 1.0}


DEFAULT_LEGS = legs((0.5, 0.5, 0.5, 0.5))


def default_coefficients():
    """Denominator and numerator at the default position from the default roots, scaled to the closed D0 and N1."""
    n1, d0, _ = closed_forms()
    exact = {v: sp.Rational(repr(x)) for v, x in DEFAULT_LEGS.items()}
    two_pi = 2 * sp.Rational(str(sp.N(sp.pi, 40)))
    s = sp.symbols("s")
    den = sp.Integer(1)
    for f in DEFAULT_POLES_HZ:
        den *= 1 + s / (two_pi * r(f))
    num = s * (1 - s / (two_pi * r(RIGHT_HALF_PLANE_ZERO_HZ)))
    for f in DEFAULT_ZEROS_HZ:
        num *= 1 + s / (two_pi * r(f))
    den = sp.Poly(sp.expand(den), s).all_coeffs()[::-1]
    num = sp.Poly(sp.expand(num), s).all_coeffs()[::-1]
    d0_value, n1_value = d0.subs(exact), n1.subs(exact)
    return [c * d0_value for c in den], [c * n1_value / num[1] for c in num]


def parameter_count():
    return 3 * len(DENOMINATOR_POTS) * len(FITTED_DENOMINATOR) + 2 * len(NUMERATOR_POTS) * len(FITTED_NUMERATOR)


def fitted_polynomials(parameters):
    """The fitted coefficients as sympy expressions. parameters, in PARAMETERS order: for each fitted denominator
    coefficient and pot the three positive weights of L1, L2 and L1*L2/P; then for each fitted numerator coefficient
    and pot the pair u, w."""
    den_default, num_default = default_coefficients()
    exact = {v: sp.Rational(repr(x)) for v, x in DEFAULT_LEGS.items()}
    p = list(parameters)
    den, num = {}, {}
    for k in FITTED_DENOMINATOR:
        value = den_default[k] * Rin / exact[Rin]
        for pot in DENOMINATOR_POTS:
            l1, l2, track = POTS[pot]
            w = [p.pop(0), p.pop(0), p.pop(0)]
            factor = lambda a, b: w[0] * a / track + w[1] * b / track + w[2] * a * b / track**2  # noqa: E731
            value *= factor(l1, l2) / factor(exact[l1], exact[l2])
        den[k] = value
    for k in FITTED_NUMERATOR:
        value = num_default[k] * Rv1 / exact[Rv1]
        for pot in NUMERATOR_POTS:
            l1, l2, track = POTS[pot]
            u, w = p.pop(0), p.pop(0)
            value *= 1 + u * (l1 - exact[l1]) / track + w * (l1 * l2 - exact[l1] * exact[l2]) / track**2
        num[k] = value
    return den, num


from amp2_tonestack_parameters import PARAMETERS  # noqa: E402


def polynomials():
    """{power: {exponent tuple: exact weight}} for the denominator and the numerator."""
    n1, d0, n8 = closed_forms()
    den_fit, num_fit = fitted_polynomials([r(x) for x in PARAMETERS])
    den_expr = {0: d0, **den_fit}
    num_expr = {1: n1, 8: n8, **num_fit}

    def terms(expression):
        return {e: c for e, c in sp.Poly(sp.expand(expression), *VARIABLES).terms()}

    den = {k: terms(den_expr[k]) for k in range(ORDER + 1)}
    num = {k: terms(num_expr[k]) if k in num_expr else {} for k in range(ORDER + 1)}
    return den, num


def evaluate(poly, values, s):
    total = 0j
    for k, terms in poly.items():
        part = 0.0
        for exponents, weight in terms.items():
            term = float(weight)
            for v, e in zip(VARIABLES, exponents):
                term *= values[v] ** e
            part += term
        total += part * s**k
    return total


def emit(den, num):
    lines = [
        "// Generated by tools/circuits/amp2_tonestack.py; do not edit. Regenerate with",
        "//   /usr/bin/python3 tools/circuits/amp2_tonestack.py > models/amp2/Amp2CrunchUltraTonestackPolynomials.cpp",
        '#include "models/amp2/Amp2CrunchUltraTonestack.h"',
        "",
        "namespace Vantor {",
        "",
        "void Amp2CrunchUltraTonestack::evaluatePolynomials(const Resistances& r, double* denominator,",
        "                                                   double* numerator) noexcept",
        "{",
    ]
    for v in VARIABLES:
        lines.append("    const double %s = r.%s;" % (CXX_NAMES[v], CXX_NAMES[v]))
    for name, poly in (("denominator", den), ("numerator", num)):
        for k in range(ORDER + 1):
            lines.append("    %s[%d] = %s;" % (name, k, cxx_coefficient(poly[k], VARIABLES, CXX_NAMES)))
    lines += ["}", "", "} // namespace Vantor", ""]
    return "\n".join(lines)


def report(den, num):
    lines = ["# Amp 2 crunch/ultra tone stack: fit report", "",
             "Generated by `tools/circuits/amp2_tonestack.py --report`.", "",
             "## Model", "",
             "N1, D0 and N8 are the network's closed forms. The other fourteen coefficients are fitted (the network",
             "topology behind them was not identified): default value from the default poles and zeros, times one",
             "factor per pot (see the generator's docstring). %d fitted parameters." % len(PARAMETERS), "",
             "What D0 shows of the network: D0 = (100k + Rv1 + Rv2)*A + Rv1*(100k + Rv2)*B, with A and B free of",
             "the volume legs, i.e. the volume pot with a fixed 100 kOhm across its track, attached to the rest of",
             "the network at its wiper only. A and B depend on mid and treble only through the whole tracks (their",
             "wipers are open at DC); written in conductances, no term holds the mid/treble track conductance together",
             "with both bass-leg conductances, so the tracks and the bass legs close one loop. A network of that shape",
             "with plain resistors and the volume wiper into the tracks reproduces the",
             "104 monomials of D0 but not their weights; the remaining elements were not identified.", "",
             "## Terms per coefficient", "",
             "| | " + " | ".join(str(k) for k in range(ORDER + 1)) + " |",
             "|---" * (ORDER + 2) + "|",
             "| D | " + " | ".join(str(len(den[k])) for k in range(ORDER + 1)) + " |",
             "| N | " + " | ".join(str(len(num[k])) for k in range(ORDER + 1)) + " |", "",
             "## Residuals (model minus reference, dB)", "",
             "| Controls | " + " | ".join("%g Hz" % f for f in REFERENCE_HZ) + " |",
             "|---" * (len(REFERENCE_HZ) + 1) + "|"]
    worst = 0.0
    squares = []
    for controls, row in REFERENCE:
        values = legs(controls)
        cells = []
        for f, ref in zip(REFERENCE_HZ, row):
            s = 2j * np.pi * f
            db = 20 * np.log10(abs(evaluate(num, values, s) / evaluate(den, values, s)))
            cells.append("%+.3f" % (db - ref))
            worst = max(worst, abs(db - ref))
            squares.append((db - ref) ** 2)
        lines.append("| %s | %s |" % ("/".join("%g" % c for c in controls), " | ".join(cells)))
    lines += ["", "rms %.3f dB, largest %.3f dB." % (np.sqrt(np.mean(squares)), worst), ""]
    values = DEFAULT_LEGS
    dc = [sum(float(w) * np.prod([values[v] ** e for v, e in zip(VARIABLES, ex)]) for ex, w in den[k].items())
          for k in range(ORDER + 1)]
    nc = [sum(float(w) * np.prod([values[v] ** e for v, e in zip(VARIABLES, ex)]) for ex, w in num[k].items())
          for k in range(ORDER + 1)]
    poles = sorted(-np.roots(dc[::-1]).real / (2 * np.pi))
    zeros = sorted(np.roots(nc[1:][::-1]).real / (2 * np.pi), key=abs)
    lines += ["## Default position", "",
              "Poles (Hz, negated real parts): " + ", ".join("%.4g" % p for p in poles) + ".",
              "Finite zeros (Hz, real parts): " + ", ".join("%.4g" % z for z in zeros) + ".",
              "High-frequency limit N8/D8 = %.4g." % (nc[8] / dc[8]), ""]
    lines += grid_checks(den, num)
    return "\n".join(lines)


def grid_checks(den, num, steps=11):
    """Stability and level of the emitted polynomials over a steps^4 grid of control settings."""
    import itertools

    def function(poly):
        expression = sum(float(w) * sp.prod([v**e for v, e in zip(VARIABLES, ex)]) for ex, w in poly.items())
        return sp.lambdify(VARIABLES, expression, "numpy")

    den_f = [function(den[k]) for k in range(ORDER + 1)]
    num_f = [function(num[k]) if num[k] else (lambda *a: 0.0) for k in range(ORDER + 1)]
    settings = list(itertools.product(np.linspace(0.0, 1.0, steps), repeat=4))
    rows = [legs(c) for c in settings]
    args = [np.array([row[v] for row in rows]) for v in VARIABLES]
    dc = np.stack([np.broadcast_to(f(*args), (len(rows),)) for f in den_f], axis=1)
    nc = np.stack([np.broadcast_to(f(*args), (len(rows),)) for f in num_f], axis=1)
    companion = np.zeros((len(rows), ORDER, ORDER))
    companion[:, 1:, :-1] = np.eye(ORDER - 1)
    companion[:, :, -1] = -dc[:, :ORDER] / dc[:, ORDER:]
    roots = np.linalg.eigvals(companion)
    margin = np.max(roots.real / np.abs(roots), axis=1)
    hz = np.logspace(1, np.log10(40000), 48)
    powers = (2j * np.pi * hz[None, :]) ** np.arange(ORDER + 1)[:, None]
    level = 20 * np.log10(np.abs((nc @ powers) / (dc @ powers))).max(axis=1)
    loudest = int(np.argmax(level))
    return ["## Control grid (%d^4 settings, 10 Hz to 40 kHz)" % steps, "",
            "Unstable settings: %d; largest real part over modulus of any pole: %.4f." % (int(np.sum(margin >= 0)),
                                                                                      float(margin.max())),
            "Denominator coefficients not positive: %d." % int(np.sum(dc <= 0)),
            "Loudest level %.1f dB at %s; settings above -30 dB: %d." % (
                level[loudest], "/".join("%g" % x for x in settings[loudest]), int(np.sum(level > -30.0))), ""]


def main():
    den, num = polynomials()
    if "--report" in sys.argv:
        sys.stdout.write(report(den, num))
        return
    sys.stdout.write(emit(den, num))


if __name__ == "__main__":
    main()
