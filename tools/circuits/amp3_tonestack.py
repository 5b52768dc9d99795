#!/usr/bin/python3
"""Derives the Amp 3 channel-2/3 tone-stack coefficient polynomials and emits them as C++.

The network: the driving stage (source resistance R0) feeds node "input"; a treble capacitor (switched value Csw)
runs to the top of the treble pot and a 47 kOhm slope resistor to node "slope", from which 22 nF capacitors run to
the bass end ("bass") and to the mid pot's wiper ("midWiper"). The treble pot's lower leg joins "bass"; the bass leg
(bass pot in series with the upper part of the mid pot) joins "midWiper", the mid leg runs to ground. From the treble
wiper a presence shunt (switched resistance Rsw in series with 3.3 nF) goes to ground, and the master pot divides to
"masterWiper". The load after the master wiper is a fitted passive equivalent of the following stage's input: 2.35 pF
to ground, a divider branch to node "return" (Ra to it, Rs from it to ground), and the output node behind Rl || Ca
with Cs from the output to "return".

The determinant is expanded by the matrix-tree theorem (source merged with ground): each spanning tree contributes
the product of its capacitances (one power of s each) and of the resistances it leaves out, so every coefficient is a
multilinear polynomial of the circuit values with positive weights. The numerator sums, the same way, over the
spanning two-forests joining the source and the output in one tree and ground in the other. Fixed values are exact
rationals, so the emitted weights carry one rounding only. A numeric nodal solve at a few complex frequencies
cross-checks the expansion before anything is written.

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
NORMALISATION = r("154859452100000000")

Rsrc, Rbass, Rmid, Rtu, Rtl, Rma, Rmb, Rsw, Csw = sp.symbols("Rsrc Rbass Rmid Rtu Rtl Rma Rmb Rsw Csw", positive=True)
VARIABLES = [Rsrc, Rbass, Rmid, Rtu, Rtl, Rma, Rmb, Rsw, Csw]
CXX_NAMES = {Rsrc: "rSrc", Rbass: "rBass", Rmid: "rMid", Rtu: "rTrebleUpper", Rtl: "rTrebleLower",
             Rma: "rMasterUpper", Rmb: "rMasterLower", Rsw: "rPresence", Csw: "cTreble"}

SOURCE, GROUND, OUTPUT = "source", "ground", "output"
NODES = ["input", "slope", "trebleTop", "trebleWiper", "bass", "midWiper", "presence", "masterWiper", "return",
         OUTPUT]

FIXED = {
    "slope": r("47000.03457"),
    "bassCap": r("2.200001966e-8"),
    "midCap": r("2.200001367e-8"),
    "presenceCap": r("3.300001177e-9"),
    "wiperCap": r("2.352941488e-12"),
    "returnUpper": r("1333683.227"),
    "returnLower": r("881939.5441"),
    "series": r("48269.81006"),
    "seriesCap": r("4.448645426e-11"),
    "returnCap": r("1.510165677e-11"),
}

RESISTORS = [
    (SOURCE, "input", Rsrc),
    ("input", "slope", FIXED["slope"]),
    ("trebleTop", "trebleWiper", Rtu),
    ("trebleWiper", "bass", Rtl),
    ("bass", "midWiper", Rbass),
    ("midWiper", GROUND, Rmid),
    ("trebleWiper", "presence", Rsw),
    ("trebleWiper", "masterWiper", Rma),
    ("masterWiper", GROUND, Rmb),
    ("masterWiper", "return", FIXED["returnUpper"]),
    ("return", GROUND, FIXED["returnLower"]),
    ("masterWiper", OUTPUT, FIXED["series"]),
]
CAPACITORS = [
    ("input", "trebleTop", Csw),
    ("slope", "bass", FIXED["bassCap"]),
    ("slope", "midWiper", FIXED["midCap"]),
    ("presence", GROUND, FIXED["presenceCap"]),
    ("masterWiper", GROUND, FIXED["wiperCap"]),
    ("masterWiper", OUTPUT, FIXED["seriesCap"]),
    ("return", OUTPUT, FIXED["returnCap"]),
]
EDGES = [(a, b, value, False) for a, b, value in RESISTORS] + [(a, b, value, True) for a, b, value in CAPACITORS]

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


def find(parent, x):
    while parent[x] != x:
        parent[x] = parent[parent[x]]
        x = parent[x]
    return x


def forests(merge_source_with_ground):
    """Yields the edge sets of spanning trees (source merged with ground) or of the numerator's two-forests."""
    vertices = NODES + [GROUND] + ([] if merge_source_with_ground else [SOURCE])

    def vertex(name):
        return GROUND if merge_source_with_ground and name == SOURCE else name

    for chosen in itertools.combinations(range(len(EDGES)), len(NODES)):
        parent = {v: v for v in vertices}
        acyclic = True
        for i in chosen:
            a, b = find(parent, vertex(EDGES[i][0])), find(parent, vertex(EDGES[i][1]))
            if a == b:
                acyclic = False
                break
            parent[a] = b
        if not acyclic:
            continue
        if not merge_source_with_ground:
            if find(parent, SOURCE) != find(parent, OUTPUT) or find(parent, SOURCE) == find(parent, GROUND):
                continue
        yield chosen


def polynomial(merge_source_with_ground):
    """Returns {power of s: {monomial exponent tuple over VARIABLES: weight}}."""
    result = {k: {} for k in range(ORDER + 1)}
    for chosen in forests(merge_source_with_ground):
        inside = set(chosen)
        weight = NORMALISATION
        exponents = [0] * len(VARIABLES)
        power = 0
        for i, (_, _, value, capacitor) in enumerate(EDGES):
            if capacitor == (i in inside):
                if value in VARIABLES:
                    exponents[VARIABLES.index(value)] += 1
                else:
                    weight *= value
                power += capacitor
        key = tuple(exponents)
        result[power][key] = result[power].get(key, 0) + weight
    return result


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
    """Solves the circuit numerically; returns (K * prod(R) * det Y, V_output) for a unit source."""
    import numpy as np

    index = {name: i for i, name in enumerate(NODES)}
    y = np.zeros((len(NODES), len(NODES)), dtype=complex)
    rhs = np.zeros(len(NODES), dtype=complex)
    product = float(NORMALISATION)
    for a, b, value, capacitor in EDGES:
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
    return product * np.linalg.det(y), voltages[index[OUTPUT]]


def cross_check(denominator, numerator):
    for controls in ((1.0, 0.8, 0.3, 0.7, 0.6, 0.6), (0.0, 0.2, 0.9, 0.1, 0.5, 0.9)):
        values = circuit_values(controls)
        for f in (20.0, 1000.0, 15000.0, 1.0e6):
            s = 2j * 3.141592653589793 * f
            det, output = nodal_response(values, s)
            d, n = evaluate(denominator, values, s), evaluate(numerator, values, s)
            if abs(d - det) > 1e-9 * abs(det) or abs(n / d - output) > 1e-9 * abs(output):
                raise SystemExit("tree expansion disagrees with the nodal solve at %g Hz" % f)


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
             "The fixed values and the normalisation were fitted by least squares on the logarithms of the 27",
             "check coefficients (D0 is shared by both settings). The 47 kOhm, 22 nF, 22 nF and 3.3 nF parts come out",
             "within 2e-6 of those round values; the load after the master wiper is a passive equivalent whose",
             "values carry no meaning of their own. D5 keeps a deviation of 1.2e-6 at both settings, with opposite",
             "signs, that no single added element and no minimax weighting removed; every other coefficient is",
             "within 2e-7.", "",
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
    denominator, numerator = polynomial(True), polynomial(False)
    cross_check(denominator, numerator)
    if "--report" in sys.argv:
        sys.stdout.write(report(denominator, numerator))
        return
    sys.stdout.write(emit(denominator, numerator))


if __name__ == "__main__":
    main()
