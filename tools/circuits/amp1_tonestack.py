#!/usr/bin/python3
"""Derives the tone-stack coefficient polynomials of Amp 1 and emits them as C++.

The nodal determinant is expanded by the matrix-tree theorem: with the source and ground merged, each spanning tree
of the circuit graph contributes the product of its capacitances (one power of s each) and of the resistances it
leaves out, which is K * (product of all resistances) * det Y(s). The numerator sums, the same way, over the spanning
two-forests that join the source and the output node in one tree and hold ground in the other (Cramer's rule for a
unit source). Fixed components are exact rationals, so the emitted weights carry one rounding only. A numeric
nodal solve at a few complex frequencies cross-checks the expansion before anything is written.

Usage: amp1_tonestack.py            write the C++ to standard output
       amp1_tonestack.py --counts   print the number of terms per coefficient
"""
import itertools
import sys

import sympy as sp

from cxx_polynomial import cxx_coefficient

NORMALISATION = sp.Rational("263501.04600016")

Rsrc, Rhu, Rhl, Rlow, Rmu, Rml, Rpu, Rpl = sp.symbols("Rsrc Rhu Rhl Rlow Rmu Rml Rpu Rpl", positive=True)
VARIABLES = [Rsrc, Rhu, Rhl, Rlow, Rmu, Rml, Rpu, Rpl]
CXX_NAMES = {Rsrc: "rSrc", Rhu: "rHu", Rhl: "rHl", Rlow: "rLow", Rmu: "rMu", Rml: "rMl", Rpu: "rPu", Rpl: "rPl"}
ORDER = 6

SOURCE, GROUND = "source", "ground"
NODES = ["drive", "rc", "treble", "stack", "bass", "mid", "midWiper", "junction", "postWiper", "output"]


def r(text):
    return sp.Rational(text)


RESISTORS = [
    (SOURCE, "drive", Rsrc),
    ("drive", GROUND, r("33000.01")),
    ("drive", "rc", r("47000.01")),
    ("drive", "junction", r("47000.01")),
    ("treble", "stack", Rhu),
    ("stack", "bass", Rhl),
    ("bass", "mid", Rlow),
    ("mid", "midWiper", Rmu),
    ("midWiper", GROUND, Rml),
    ("mid", GROUND, r("47000.01")),
    ("stack", GROUND, r("1000000.1")),
    ("stack", "postWiper", Rpu),
    ("postWiper", GROUND, Rpl),
    ("output", GROUND, r("39012573.23")),
]
CAPACITORS = [
    ("rc", GROUND, r("10e-9")),
    ("drive", "treble", r("560e-12")),
    ("junction", "bass", r("22e-9")),
    ("junction", "midWiper", r("22e-9")),
    ("postWiper", "output", r("22e-9")),
    ("output", GROUND, r("2.4e-12")),
]
EDGES = [(a, b, value, False) for a, b, value in RESISTORS] + [(a, b, value, True) for a, b, value in CAPACITORS]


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

    size = len(NODES)  # tree: 11 vertices, 10 edges; two-forest: 12 vertices, 10 edges
    for chosen in itertools.combinations(range(len(EDGES)), size):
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
            if find(parent, SOURCE) != find(parent, "output") or find(parent, SOURCE) == find(parent, GROUND):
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


def evaluate(poly, values, s):
    total = 0
    for k, terms in poly.items():
        for exponents, weight in terms.items():
            term = complex(weight)
            for v, e in zip(VARIABLES, exponents):
                term *= values[v] ** e
            total += term * s**k
    return total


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
    return product * np.linalg.det(y), voltages[index["output"]]


def cross_check(denominator, numerator):
    values = {Rsrc: 482000.0, Rhu: 137501.0, Rhl: 112501.0, Rlow: 100001.0, Rmu: 22501.0, Rml: 27501.0,
              Rpu: 950001.0, Rpl: 48901.3}
    for f in (20.0, 1000.0, 15000.0):
        s = 2j * 3.141592653589793 * f
        det, output = nodal_response(values, s)
        d, n = evaluate(denominator, values, s), evaluate(numerator, values, s)
        if abs(d - det) > 1e-9 * abs(det) or abs(n / d - output) > 1e-9 * abs(output):
            raise SystemExit("tree expansion disagrees with the nodal solve at %g Hz" % f)


def emit(denominator, numerator):
    lines = [
        "// Generated by tools/circuits/amp1_tonestack.py; do not edit. Regenerate with",
        "//   /usr/bin/python3 tools/circuits/amp1_tonestack.py > models/amp1/Amp1TonestackPolynomials.cpp",
        '#include "models/amp1/Amp1Tonestack.h"',
        "",
        "namespace Vantor {",
        "",
        "void Amp1Tonestack::evaluatePolynomials(const Resistances& r, double* denominator, double* numerator) noexcept",
        "{",
    ]
    for v in VARIABLES:
        lines.append("    const double %s = r.%s;" % (CXX_NAMES[v], CXX_NAMES[v]))
    for name, poly in (("denominator", denominator), ("numerator", numerator)):
        for k in range(ORDER + 1):
            lines.append("    %s[%d] = %s;" % (name, k, cxx_coefficient(poly[k], VARIABLES, CXX_NAMES)))
    lines += ["}", "", "} // namespace Vantor", ""]
    return "\n".join(lines)


def main():
    denominator, numerator = polynomial(True), polynomial(False)
    cross_check(denominator, numerator)
    if "--counts" in sys.argv:
        for name, poly in (("D", denominator), ("N", numerator)):
            print(name, [sum(1 for w in poly[k].values() if w != 0) for k in range(ORDER + 1)])
        return
    sys.stdout.write(emit(denominator, numerator))


if __name__ == "__main__":
    main()
