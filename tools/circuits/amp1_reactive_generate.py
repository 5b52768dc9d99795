#!/usr/bin/python3
"""Derives the coefficient polynomials of the first amplifier's reactive power-amp sections and emits them as C++.

The network of amp1_reactive_network.py is solved symbolically by Cramer's rule over exact rationals. Each stage's
transfer function is written as

    H(s) = (c(s) * Nz(s) + d(s) * Dz(s)) / (a(s) * Nz(s) + b(s) * Dz(s)),

where Z = Nz / Dz is the speaker load and a, b, c, d are multilinear in the presence resistance RP, the resonance
resistance RR and the source resistance V. The emitted code evaluates a, b, c, d (about 150 weights) and the C++
side multiplies them out with the load polynomials, which gives the same coefficients as the fully expanded
multilinear form without its two thousand terms per stage.

    amp1_reactive_generate.py           write models/amp1/Amp1PowerAmpReactiveNetwork.cpp and the fit report
    amp1_reactive_generate.py --stdout  print the C++ only (the regeneration test compares it with the file)
"""
import os
import sys
from fractions import Fraction

import numpy as np
import sympy as sp
from sympy.polys.matrices import DomainMatrix

import amp1_reactive_network as net

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CPP_PATH = os.path.join(ROOT, "models", "amp1", "Amp1PowerAmpReactiveNetwork.cpp")
REPORT_PATH = os.path.join(HERE, "amp1_reactive_fit.md")

s, gp, gr, gv, yz = sp.symbols("s gP gR gV yZ")
LOAD = sp.symbols("M2 M3 L1 L4 L7 L8 L9 L10")
RP, RR, V = sp.symbols("RP RR V")
ALL11 = (RP, RR) + LOAD + (V,)

# Number of distinct terms per power of s that the expanded coefficients must have.
TERM_COUNTS = {
    (0, "den"): [8, 52, 144, 244, 300, 290, 222, 126, 46, 8],
    (0, "num"): [4, 26, 72, 120, 137, 111, 63, 23, 4],
    (2, "den"): [8, 52, 144, 240, 274, 222, 126, 46, 8],
    (2, "num"): [4, 32, 96, 166, 194, 160, 92, 34, 6],
}
SIZE = 6  # a, b, c, d have degree 5 at most


def load_polynomials():
    m2, m3, l1, l4, l7, l8, l9, l10 = LOAD
    sa, sr, sb = m2 + s * l8, m3 + s * l9 + s**2 * m3 * l9 * l7, l4 + s * l10
    dz = sp.expand(sa * sr * sb)
    nz = sp.expand(l1 * dz + s * m2 * l8 * sr * sb + s * m3 * l9 * sa * sb + s * l4 * l10 * sa * sr)
    return nz, dz


def solve(stage):
    """Numerator and denominator of the stage in conductance form: polynomials in s, gP, gR, gV and yZ."""
    adm = net.element_admittances({k: sp.Rational(v.numerator, v.denominator) for k, v in net.fixed_fractions().items()})
    m = sp.Matrix(net.nodal_matrix(adm, s, gp, gr, gv, yz))
    gi, oi = net.NODES.index("G"), net.NODES.index("OUT")
    if stage == 0:
        rhs, col = sp.zeros(m.rows, 1), gi
        rhs[net.NODES.index("X")] = gv
    else:
        rhs = -m[:, gi]
        m.row_del(gi)
        m.col_del(gi)
        rhs.row_del(gi)
        col = oi - 1
    ring = sp.QQ[s, gp, gr, gv, yz]
    den = DomainMatrix.from_Matrix(m).convert_to(ring).det()
    mc = m.copy()
    mc[:, col] = rhs
    num = DomainMatrix.from_Matrix(mc).convert_to(ring).det()
    return ring.to_sympy(num), ring.to_sympy(den)


def split(expr):
    """Impedance form: {part: {power of s: {(eRP, eRR, eV): weight}}} with part 0 multiplying Nz, 1 Dz."""
    out = {0: {}, 1: {}}
    for (k, ep, er, ev, ez), w in sp.Poly(sp.expand(expr), s, gp, gr, gv, yz).terms():
        assert max(ep, er, ev, ez) <= 1, "conductance form must be multilinear"
        key = (1 - ep, 1 - er, 1 - ev)
        out[ez].setdefault(k, {})
        out[ez][k][key] = out[ez][k].get(key, 0) + Fraction(int(w.p), int(w.q))
    return out


def evaluate(poly, rp, rr, v):
    """Values of one of a, b, c, d (ascending powers of s) at the given resistances."""
    out = [0.0] * SIZE
    for k, terms in poly.items():
        out[k] = sum(float(w) * rp ** e[0] * rr ** e[1] * v ** e[2] for e, w in terms.items())
    return out


def load_values(master_scale, load=net.SPEAKER_LOAD):
    return (master_scale * load[2], master_scale * load[3], load[1], load[4], load[7], load[8], load[9], load[10])


def load_numeric(master_scale, load=net.SPEAKER_LOAD):
    nz, dz = load_polynomials()
    sub = dict(zip(LOAD, load_values(master_scale, load)))
    pn, pd = sp.Poly(nz.subs(sub), s), sp.Poly(dz.subs(sub), s)
    return [float(pn.coeff_monomial(s**k)) for k in range(5)], [float(pd.coeff_monomial(s**k)) for k in range(5)]


def combine(p, q, nz, dz, size=10):
    out = [0.0] * size
    for i in range(SIZE):
        for j in range(5):
            if i + j < size:
                out[i + j] += p[i] * nz[j] + q[i] * dz[j]
    return out


def derive():
    stages = {}
    for stage in (0, 2):
        num, den = solve(stage)
        stages[stage] = {"den": split(den), "num": split(num)}
    # One positive scale per stage so that the default denominator's constant term is about 1.
    nz, dz = load_numeric(0.5)
    rp, rr = net.presence_resistance(0.5), net.resonance_resistance(0.5)
    for stage, polys in stages.items():
        a = evaluate(polys["den"][0], rp, rr, net.CIRCUIT_CONSTANT)
        b = evaluate(polys["den"][1], rp, rr, net.CIRCUIT_CONSTANT)
        d0 = a[0] * nz[0] + b[0] * dz[0]
        scale = 1 / Fraction(f"{d0:.6g}")
        for part in polys.values():
            for half in part.values():
                for k in half:
                    for e in half[k]:
                        half[k][e] *= scale
    return stages


def check_terms(stages):
    """Expands a * Nz + b * Dz in all eleven quantities and counts the distinct terms per power of s."""
    nz, dz = load_polynomials()
    for stage, polys in stages.items():
        for which in ("den", "num"):
            expr = 0
            for part, mult in ((0, nz), (1, dz)):
                for k, terms in polys[which][part].items():
                    for e, w in terms.items():
                        expr += sp.Rational(w.numerator, w.denominator) * s**k * RP**e[0] * RR**e[1] * V**e[2] * mult
            poly = sp.Poly(sp.expand(expr), s)
            counts = {}
            for (k,), c in poly.terms():
                counts[k] = len(sp.Poly(c, *ALL11).monoms())
            got = [counts.get(k, 0) for k in range(max(counts) + 1)]
            want = TERM_COUNTS[(stage, which)]
            if got != want:
                raise SystemExit(f"stage {stage} {which}: term counts {got}, expected {want}")


def cpp_number(w):
    return repr(float(w))


def cpp_poly(name, k, terms):
    names = ("rp", "rr", "v")
    parts = []
    for e, w in sorted(terms.items(), key=lambda t: (sum(t[0]), t[0])):
        factors = [cpp_number(w)] + [names[i] for i in range(3) if e[i]]
        parts.append(" * ".join(factors))
    return f"    {name}[{k}] = " + ("\n        + ".join(parts) if parts else "0.0") + ";"


def emit(stages):
    lines = [
        "// Generated by tools/circuits/amp1_reactive_generate.py from the network in amp1_reactive_network.py.",
        "// Do not edit: change the network or its values and run the generator again.",
        "// clang-format off",
        '#include "models/amp1/Amp1PowerAmpReactiveCoefficients.h"',
        "",
        "namespace Vantor::Amp1PowerAmpReactiveCoefficients::detail",
        "{",
    ]
    for stage in (0, 2):
        p = stages[stage]
        lines += [
            "",
            f"void networkStage{stage}(double rp, double rr, double v, NetworkPolynomials& out) noexcept",
            "{",
        ]
        for label, which, part in (("a", "den", 0), ("b", "den", 1), ("c", "num", 0), ("d", "num", 1)):
            lines.append(f"    double* {label} = out.{label};")
            for k in range(SIZE):
                lines.append(cpp_poly(label, k, p[which][part].get(k, {})))
        lines.append("}")
    lines += ["", "} // namespace Vantor::Amp1PowerAmpReactiveCoefficients::detail", ""]
    return "\n".join(lines)


def polynomial_response_db(stages, stage, presence, resonance, master_scale, freqs=net.FREQUENCIES):
    rp, rr, v = net.presence_resistance(presence), net.resonance_resistance(resonance), net.CIRCUIT_CONSTANT
    nz, dz = load_numeric(master_scale)
    p = stages[stage]
    den = combine(evaluate(p["den"][0], rp, rr, v), evaluate(p["den"][1], rp, rr, v), nz, dz)
    num = combine(evaluate(p["num"][0], rp, rr, v), evaluate(p["num"][1], rp, rr, v), nz, dz)
    w = 2j * np.pi * np.asarray(freqs, dtype=float)
    return 20 * np.log10(np.abs(np.polyval(num[::-1], w) / np.polyval(den[::-1], w)))


def report(stages):
    rows, res = [], []
    lines = ["# Fit report: reactive power-amp sections of the first amplifier", "",
             "Generated by amp1_reactive_generate.py. Network: amp1_reactive_network.py; fit: amp1_reactive_fit.py.",
             "", "## Fixed values", "", "| element | value |", "|---|---|"]
    lines += [f"| {k} | {v} |" for k, v in net.FIXED.items()]
    lines += ["", "## Residuals (model minus reference, dB)", "",
              "| row | " + " | ".join(f"{f} Hz" for f in net.FREQUENCIES) + " |",
              "|---|" + "---|" * len(net.FREQUENCIES)]
    for label, st, p, r, ms, ref in net.REFERENCE:
        model = polynomial_response_db(stages, st, p, r, ms)
        nodal = net.response_db(net.fixed_fractions(), st, p, r, ms)
        assert np.max(np.abs(model - nodal)) < 1e-6, "polynomial form disagrees with the nodal solution"
        d = model - np.array(ref)
        res.append(d)
        lines.append(f"| {label} | " + " | ".join(f"{x:+.3f}" for x in d) + " |")
    res = np.concatenate(res)
    freqs = np.logspace(1, np.log10(20000), 60)
    curves = [polynomial_response_db(stages, 2, p, r, 0.5, freqs) for p in (0, .25, .5, .75, 1) for r in (0, .5, 1)]
    spread = float(np.max(np.ptp(np.array(curves), axis=0)))
    lines += ["", f"rms {np.sqrt(np.mean(res ** 2)):.4f} dB, largest {np.max(np.abs(res)):.4f} dB over "
              f"{res.size} entries.", "",
              f"Stage 2 over presence and resonance (0 to 1, 10 Hz to 20 kHz): largest spread {spread:.5f} dB.", ""]
    return "\n".join(lines)


def main():
    stages = derive()
    check_terms(stages)
    code = emit(stages)
    if "--stdout" in sys.argv:
        sys.stdout.write(code)
        return
    with open(CPP_PATH, "w") as f:
        f.write(code)
    with open(REPORT_PATH, "w") as f:
        f.write(report(stages))
    print("wrote", CPP_PATH, "and", REPORT_PATH)


if __name__ == "__main__":
    main()
