#!/usr/bin/python3
"""Derives the Amp 3 channel-2/3 tone-stack coefficient polynomials and emits them as C++.

The network: the driving stage (source resistance R0) feeds node "input"; a treble capacitor (switched value Csw)
runs to the top of the treble pot and the slope resistor (47 kOhm) to node "slope", from which 22 nF capacitors run
to the bass end ("bass") and to the mid pot's wiper ("midWiper"). The treble pot's lower leg joins "bass"; the bass
leg (bass pot in series with the upper part of the mid pot) joins "midWiper", the mid leg runs to ground. From the
treble wiper a presence shunt (switched resistance Rsw in series with 3.3 nF) goes to ground, and the master pot
divides to "masterWiper", the output. The wiper is loaded by the following stage's grid: its grid leak, and its
plate-grid capacitance multiplied by the stage's inverting gain (Miller), the gain falling off through two poles and a
zero above the audio band. That load admittance Y(s) = P(s)/Q(s) has constant coefficients.

The tone stack's determinant A, its determinant with the wiper grounded B and its wiper numerator C are expanded by
the matrix-tree theorem (source merged with ground): each spanning tree contributes the product of its capacitances
(one power of s each) and of the resistances it leaves out; the numerator sums, the same way, over the spanning
two-forests joining the source and the wiper in one tree and ground in the other. The loaded network's determinant is
Q (A + Y B) = Q A + P B and its numerator Q C, so every coefficient stays a multilinear polynomial of the circuit
values with positive weights. Fixed values are exact rationals, so the emitted weights carry one rounding only. A
numeric nodal solve at a few complex frequencies cross-checks the expansion before anything is written; the fixed
values come from amp3_tonestack_fit.py.

Usage: amp3_tonestack.py            write the C++ to standard output
       amp3_tonestack.py --report   print the fit report (markdown) to standard output
"""
import itertools
import sys

import sympy as sp

from cxx_polynomial import cxx_coefficient

ORDER = 7
R0_DEFAULT = 2720.9246327955693


def r(text):
    return sp.Rational(text)


# Overall scale of the emitted polynomials, shared by numerator and denominator.
NORMALISATION = r("3.431104313e+23")

Rsrc, Rbass, Rmid, Rtu, Rtl, Rma, Rmb, Rsw, Csw = sp.symbols("Rsrc Rbass Rmid Rtu Rtl Rma Rmb Rsw Csw", positive=True)
VARIABLES = [Rsrc, Rbass, Rmid, Rtu, Rtl, Rma, Rmb, Rsw, Csw]
CXX_NAMES = {Rsrc: "rSrc", Rbass: "rBass", Rmid: "rMid", Rtu: "rTrebleUpper", Rtl: "rTrebleLower",
             Rma: "rMasterUpper", Rmb: "rMasterLower", Rsw: "rPresence", Csw: "cTreble"}

SOURCE, GROUND, WIPER = "source", "ground", "masterWiper"
NODES = ["input", "slope", "trebleTop", "trebleWiper", "bass", "midWiper", "presence", WIPER]

# Fitted by amp3_tonestack_fit.py. The load constants: the following stage's grid leak (ohms), its plate-grid
# capacitance (farads), the gain that multiplies it at low frequencies and the time constants (seconds) of the two
# poles and the zero of that gain.
FIXED = {
    "slope": r("47000.1001"),
    "bassCap": r("2.2e-8"),
    "midCap": r("2.2e-8"),
    "presenceCap": r("3.3e-9"),
    "gridLeak": r("2216040.37"),
    "millerCap": r("2.352941181e-12"),
    "stageGain": r("21.24062337"),
    "gainPole1": r("8.40686129e-06"),
    "gainPole2": r("2.047810664e-06"),
    "gainZero": r("2.557887925e-07"),
}


# Control settings (mode, bass, mid, treble, presence, master) and the coefficients they must give with R0 above.
CHECKS = [
    ((0.0, 0.5, 0.5, 0.5, 0.5, 0.25),
     [4.25639967e29, 2.48188968e27, 2.85067928e24, 8.64104331e20, 5.07975501e16, 4.71119686e11, 731984.294,
      0.0166168335],
     [1.0783555e25, 5.65155831e21, 1.32820558e18, 9.99299103e13, 926779768, 1490.1176]),
    ((1.0, 0.5, 0.5, 0.5, 0.5, 0.25),
     [4.25639967e29, 2.53179215e27, 3.09229182e24, 1.05367892e21, 8.00293486e16, 7.72554677e11, 1209943.08,
      0.0274719063],
     [1.09287071e25, 7.08446436e21, 2.02829e18, 2.06053292e14, 1.9729186e9, 3193.36725]),
]


def tone_stack_edges(fixed):
    resistors = [
        (SOURCE, "input", Rsrc),
        ("input", "slope", fixed["slope"]),
        ("trebleTop", "trebleWiper", Rtu),
        ("trebleWiper", "bass", Rtl),
        ("bass", "midWiper", Rbass),
        ("midWiper", GROUND, Rmid),
        ("trebleWiper", "presence", Rsw),
        ("trebleWiper", WIPER, Rma),
        (WIPER, GROUND, Rmb),
    ]
    capacitors = [
        ("input", "trebleTop", Csw),
        ("slope", "bass", fixed["bassCap"]),
        ("slope", "midWiper", fixed["midCap"]),
        ("presence", GROUND, fixed["presenceCap"]),
    ]
    return [(a, b, value, False) for a, b, value in resistors] + [(a, b, value, True) for a, b, value in capacitors]


def load_polynomials(fixed):
    """The load at the master wiper as Y(s) = P(s) / Q(s), coefficient lists in ascending powers of s.

    Y(s) = 1/Rg + s Cm (1 + A(s)), A(s) = A0 (1 + s tz) / ((1 + s t1) (1 + s t2)): the grid leak, and the
    plate-grid capacitance seen through the inverting gain of the following stage (Miller), which rolls off above
    the audio band. The wiper node is the output.
    """
    t1, t2, tz = fixed["gainPole1"], fixed["gainPole2"], fixed["gainZero"]
    cm, gain = fixed["millerCap"], fixed["stageGain"]
    q = [sp.Integer(1), t1 + t2, t1 * t2]
    p = [q[0] / fixed["gridLeak"], q[1] / fixed["gridLeak"], q[2] / fixed["gridLeak"], sp.Integer(0)]
    for k in range(3):
        p[k + 1] += cm * q[k]
    p[1] += cm * gain
    p[2] += cm * gain * tz
    return p, q


def find(parent, x):
    while parent[x] != x:
        parent[x] = parent[parent[x]]
        x = parent[x]
    return x


def forests(edges, nodes, merge_source_with_ground, output):
    """Yields the edge sets of spanning trees (source merged with ground) or of the numerator's two-forests."""
    vertices = nodes + [GROUND] + ([] if merge_source_with_ground else [SOURCE])

    def vertex(name):
        return GROUND if merge_source_with_ground and name == SOURCE else name

    for chosen in itertools.combinations(range(len(edges)), len(nodes)):
        parent = {v: v for v in vertices}
        acyclic = True
        for i in chosen:
            a, b = find(parent, vertex(edges[i][0])), find(parent, vertex(edges[i][1]))
            if a == b:
                acyclic = False
                break
            parent[a] = b
        if not acyclic:
            continue
        if not merge_source_with_ground:
            if find(parent, SOURCE) != find(parent, output) or find(parent, SOURCE) == find(parent, GROUND):
                continue
        yield chosen


def tree_polynomial(edges, nodes, merge_source_with_ground, output=None):
    """Returns {power of s: {monomial exponent tuple over VARIABLES: weight}} of a passive network."""
    result = {}
    for chosen in forests(edges, nodes, merge_source_with_ground, output):
        inside = set(chosen)
        weight = sp.Integer(1)
        exponents = [0] * len(VARIABLES)
        power = 0
        for i, (_, _, value, capacitor) in enumerate(edges):
            if capacitor == (i in inside):
                if value in VARIABLES:
                    exponents[VARIABLES.index(value)] += 1
                else:
                    weight *= value
                power += capacitor
        terms = result.setdefault(power, {})
        key = tuple(exponents)
        terms[key] = terms.get(key, 0) + weight
    return result


def tone_stack_polynomials(fixed):
    """The tone stack alone: its determinant, its determinant with the wiper grounded and the wiper's numerator."""
    edges = tone_stack_edges(fixed)
    grounded = [(GROUND if a == WIPER else a, GROUND if b == WIPER else b, v, c) for a, b, v, c in edges]
    return (tree_polynomial(edges, NODES, True), tree_polynomial(grounded, NODES[:-1], True),
            tree_polynomial(edges, NODES, False, WIPER))


def combine(factors, normalisation):
    """Sum over (constant polynomial, network polynomial) pairs of their product, scaled; {power: {monomial: w}}."""
    result = {k: {} for k in range(ORDER + 1)}
    for constants, poly in factors:
        for j, constant in enumerate(constants):
            for power, terms in poly.items():
                if constant == 0:
                    continue
                if power + j > ORDER:
                    raise SystemExit("the network's order exceeds %d" % ORDER)
                for key, weight in terms.items():
                    target = result[power + j]
                    target[key] = target.get(key, 0) + normalisation * constant * weight
    return result


def polynomials(fixed=FIXED, normalisation=NORMALISATION):
    """Denominator and numerator of the whole network, {power of s: {monomial: weight}} each.

    Loading the wiper by Y = P/Q turns the determinant into Q (A + Y B) = Q A + P B, with A the tone stack's
    determinant and B its determinant with the wiper grounded; the wiper's numerator becomes Q C.
    """
    a, b, c = tone_stack_polynomials(fixed)
    p, q = load_polynomials(fixed)
    return combine([(q, a), (p, b)], normalisation), combine([(q, c)], normalisation)


def evaluate(poly, values, s=None):
    """Evaluates the polynomial at s, or returns its numeric coefficients when s is None."""
    coefficients = []
    for k in range(ORDER + 1):
        total = 0.0
        for exponents, weight in poly[k].items():
            term = float(weight)
            for v, e in zip(VARIABLES, exponents):
                term *= values[v] ** e
            total += term
        coefficients.append(total)
    if s is None:
        return coefficients
    return sum(c * s**k for k, c in enumerate(coefficients))


def float32(x):
    import numpy as np

    return float(np.float32(x))


def master_taper(x):
    import numpy as np

    xs = [np.float32(v) for v in (0.0, 0.25, 0.5, 0.75, 1.0)]
    ys = [np.float32(v) for v in (0.0, 0.01, 0.15, 0.5, 1.0)]
    x = np.float32(x)
    if x == xs[0]:
        return float(ys[0])
    if x == xs[4]:
        return float(ys[4])
    segment = 0
    while segment < 3 and x >= xs[segment + 1]:
        segment += 1
    return float(ys[segment] + (ys[segment + 1] - ys[segment]) * (x - xs[segment]) / (xs[segment + 1] - xs[segment]))


def split_taper(x, low_slope, mid_value, high_slope):
    import numpy as np

    x = np.float32(x)
    if x <= np.float32(0.5):
        return float(np.float32(low_slope) * x)
    return float(np.float32(mid_value) + np.float32(high_slope) * (x - np.float32(0.5)))


def circuit_values(controls, source_resistance=R0_DEFAULT):
    """The same mapping from controls to circuit values as the C++ class."""
    mode, bass, mid, treble, presence, master = (float32(c) for c in controls)
    tb = split_taper(bass, 0.2, 0.1, 1.8)
    tp = split_taper(presence, 0.6, 0.3, 1.4)
    t = master_taper(master)
    on = mode >= 0.5
    return {
        Rsrc: source_resistance,
        Rbass: 1000000.0 * tb + 25000.0 * (1.0 - mid) + 1.0,
        Rmid: 25000.0 * mid + 1.0,
        Rtu: 220000.0 * (1.0 - treble) + 1.0,
        Rtl: 220000.0 * treble + 1.0,
        Rma: 1000000.0 * (1.0 - t) + 1.0,
        Rmb: 1000000.0 * t + 1.0,
        Rsw: 22000.0 + 100000.0 * tp if on else 33000.0,
        Csw: 6.8e-10 if on else 5e-10,
    }


def nodal_response(values, s):
    """Solves the loaded circuit numerically; returns (K * Q(s) * prod(R) * det Y, V_wiper) for a unit source."""
    import numpy as np

    index = {name: i for i, name in enumerate(NODES)}
    y = np.zeros((len(NODES), len(NODES)), dtype=complex)
    rhs = np.zeros(len(NODES), dtype=complex)
    p, q = load_polynomials(FIXED)
    load_p = sum(float(c) * s**k for k, c in enumerate(p))
    load_q = sum(float(c) * s**k for k, c in enumerate(q))
    y[index[WIPER], index[WIPER]] += load_p / load_q
    product = float(NORMALISATION) * load_q
    for a, b, value, capacitor in tone_stack_edges(FIXED):
        numeric = float(values.get(value, value))
        admittance = s * numeric if capacitor else 1.0 / numeric
        if not capacitor:
            product *= numeric
        for p, q in ((a, b), (b, a)):
            if p in index:
                y[index[p], index[p]] += admittance
                if q in index:
                    y[index[p], index[q]] -= admittance
                elif q == SOURCE:
                    rhs[index[p]] += admittance
    voltages = np.linalg.solve(y, rhs)
    return product * np.linalg.det(y), voltages[index[WIPER]]


def cross_check(denominator, numerator):
    for controls in ((1.0, 0.8, 0.3, 0.7, 0.6, 0.6), (0.0, 0.2, 0.9, 0.1, 0.5, 0.9)):
        values = circuit_values(controls)
        for f in (20.0, 1000.0, 15000.0, 1.0e6):
            s = 2j * 3.141592653589793 * f
            det, output = nodal_response(values, s)
            d, n = evaluate(denominator, values, s), evaluate(numerator, values, s)
            if abs(d - det) > 1e-9 * abs(det) or abs(n / d - output) > 1e-9 * abs(output):
                raise SystemExit("the expansion disagrees with the nodal solve at %g Hz" % f)


def check_errors(denominator, numerator):
    """Relative errors against the check coefficients: list of (setting, name, model, reference, error)."""
    rows = []
    for controls, den, num in CHECKS:
        values = circuit_values(controls)
        d, n = evaluate(denominator, values), evaluate(numerator, values)
        for k in range(ORDER + 1):
            rows.append((controls, "D%d" % k, d[k], den[k], d[k] / den[k] - 1.0))
        for k in range(1, 7):
            rows.append((controls, "N%d" % k, n[k], num[k - 1], n[k] / num[k - 1] - 1.0))
    return rows


def term_counts(poly):
    return [sum(1 for w in poly[k].values() if w != 0) for k in range(ORDER + 1)]


def report(denominator, numerator):
    import numpy as np

    lines = ["# Fit report: Amp 3 channel-2/3 tone stack", "",
             "Generated by amp3_tonestack.py --report. Network and derivation: amp3_tonestack.py.", "",
             "The slope resistor, the six load constants and the normalisation were fitted by",
             "amp3_tonestack_fit.py: least squares on the logarithms of the 27 check coefficients (D0 is shared by both",
             "settings), started from a linear solve. The capacitors are held at 22 nF, 22 nF and 3.3 nF (an",
             "exploratory fit with them free moved none by more than 2e-8); the slope resistor comes out 2.1e-6 above",
             "47 kOhm. The load is the following stage's grid: grid leak, plate-grid capacitance and the gain that",
             "multiplies it (two poles and a zero, time constants in seconds). The check values ask for an active",
             "load: with the wiper as the output, the admittance they imply has a residue at its upper pole of the",
             "sign no resistor-capacitor branch gives, and the earlier passive equivalent (output behind a fitted",
             "two-port) left D5 1.2e-6 off. Every coefficient is now within the rounding of the nine-digit check",
             "values. Channel 1's presence/master filter, whose D0 is 3.43110431582e23 + 1.5483040754e17 Rb, implies",
             "the same grid leak (2216040.357 ohms) and the same normalisation, each to 1e-8.", "",
             "## Fixed values", "", "| element | value |", "|---|---|"]
    for name, value in FIXED.items():
        lines.append("| %s | %.10g |" % (name, float(value)))
    lines.append("| normalisation | %.10g |" % float(NORMALISATION))
    lines += ["", "## Check coefficients (relative error, model / reference - 1)", "",
              "| mode | " + " | ".join(["D%d" % k for k in range(8)] + ["N%d" % k for k in range(1, 7)]) + " |",
              "|---|" + "---|" * 14]
    rows = check_errors(denominator, numerator)
    for controls, _, _ in CHECKS:
        errors = [e for c, _, _, _, e in rows if c == controls]
        lines.append("| %g | " % controls[0] + " | ".join("%+.2e" % e for e in errors) + " |")
    worst = max(rows, key=lambda row: abs(row[4]))
    lines += ["", "Largest: %s at mode %g, %+.3e." % (worst[1], worst[0][0], worst[4]), "",
              "## Poles and zeros at the check settings (Hz)", ""]
    for controls, _, _ in CHECKS:
        values = circuit_values(controls)
        d, n = evaluate(denominator, values), evaluate(numerator, values)
        poles = np.sort(np.abs(np.roots(d[::-1]))) / (2 * np.pi)
        zeros = np.roots(n[:0:-1]) / (2 * np.pi)
        lines.append("- mode %g: poles %s; zeros 0, %s" % (controls[0], ", ".join("%.5g" % p for p in poles),
                                                           ", ".join("%.5g" % abs(z) for z in sorted(zeros, key=abs))))
    lines += ["", "## Terms per coefficient", "",
              "- D0..D7: %s" % term_counts(denominator), "- N0..N7: %s" % term_counts(numerator), ""]
    return "\n".join(lines)


def emit(denominator, numerator):
    lines = [
        "// Generated by tools/circuits/amp3_tonestack.py; do not edit. Regenerate with",
        "//   /usr/bin/python3 tools/circuits/amp3_tonestack.py > models/amp3/Amp3Ch2Ch3TonestackPolynomials.cpp",
        '#include "models/amp3/Amp3Ch2Ch3Tonestack.h"',
        "",
        "namespace Vantor {",
        "",
        "void Amp3Ch2Ch3Tonestack::evaluatePolynomials(const CircuitValues& v, Coefficients& denominator,",
        "                                              Coefficients& numerator) noexcept",
        "{",
    ]
    for var in VARIABLES:
        lines.append("    const double %s = v.%s;" % (CXX_NAMES[var], CXX_NAMES[var]))
    for name, poly in (("denominator", denominator), ("numerator", numerator)):
        for k in range(ORDER + 1):
            lines.append("    %s[%d] = %s;" % (name, k, cxx_coefficient(poly[k], VARIABLES, CXX_NAMES)))
    lines += ["}", "", "} // namespace Vantor", ""]
    return "\n".join(lines)


def main():
    denominator, numerator = polynomials()
    cross_check(denominator, numerator)
    if "--report" in sys.argv:
        sys.stdout.write(report(denominator, numerator))
        return
    sys.stdout.write(emit(denominator, numerator))


if __name__ == "__main__":
    main()
