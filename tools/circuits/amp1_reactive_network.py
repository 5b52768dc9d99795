"""Linear network behind the two reactive power-amp sections of the first amplifier.

The driver stage and the output stage are modelled as transconductances; the global feedback loop runs from the
output through RF and the resonance network (RR parallel CR) into the feedback node F, which the presence branch
(CP in series with RP), the tail network (Rt parallel Ct) and the driving stage (through Rgl and the source
resistance V) load. A series R3-C3 branch bridges the resonance network and the input node and shapes the
closed-loop response near the top of the band. The speaker load Z hangs on the output node.

Stage 0 is vG / vs (driver output against the source behind V); stage 2 is vOUT / vG with G driven ideally.
"""
from fractions import Fraction

import numpy as np

# Nodes in matrix order. G is the driver output, OUT the output node.
NODES = ["X", "F", "G", "OUT", "N1", "N2", "N3"]

# (kind, node a, node b, value name); "gm" entries are (kind, output node, control +, control -, name).
ELEMENTS = [
    ("R", "X", "F", "Rgl"),
    ("gm", "G", "X", "F", "gm1"),
    ("R", "G", "0", "Rg"),
    ("C", "G", "0", "CG"),
    ("gm", "OUT", "G", "0", "gm2"),
    ("R", "OUT", "0", "Rout"),
    ("Z", "OUT", "0", "load"),
    ("R", "OUT", "N1", "RF"),
    ("var", "N1", "F", "RR"),
    ("C", "N1", "F", "CR"),
    ("R", "F", "0", "Rt"),
    ("C", "F", "0", "Ct"),
    ("C", "F", "N2", "CP"),
    ("var", "N2", "0", "RP"),
    ("C", "N1", "N3", "C3"),
    ("R", "N3", "X", "R3"),
]

# Fixed component values (ohms, farads, siemens) as fitted by amp1_reactive_fit.py, rounded to five digits.
FIXED = {
    "Rgl": "1000",
    "gm1": "0.0080956",
    "Rg": "100000",
    "CG": "9.8319e-11",
    "gm2": "0.19",
    "Rout": "8.337",
    "RF": "39519",
    "CR": "6.7765e-9",
    "Rt": "4892.4",
    "Ct": "1.1453e-9",
    "CP": "1.4161e-7",
    "R3": "329320",
    "C3": "2.0997e-11",
}


def fixed_fractions():
    return {k: Fraction(v) for k, v in FIXED.items()}


SPEAKER_LOAD = [32.0, 0.9425, 63.685, 8.84, 3.75, 14382.0, 0.0105, 0.00044, 0.0004875, 0.00275, 0.003]
CIRCUIT_CONSTANT = 32567.049808429118
FREQUENCIES = [20, 50, 100, 300, 1000, 3000, 8000, 20000]

# Reference rows: (label, stage, presence, resonance, masterScale, magnitudes in dB).
REFERENCE = [
    ("stage 0", 0, 0.5, 0.5, 0.5, [24.9, 24.1, 22.8, 23.8, 22.3, 19.3, 17.9, 18.0]),
    ("stage 2", 2, 0.5, 0.5, 0.5, [-13.3, -8.3, -3.6, -5.3, -3.2, 0.0, 1.7, 2.1]),
    ("stage 0, presence 1", 0, 1.0, 0.5, 0.5, [24.8, 23.9, 22.2, 24.0, 25.4, 26.9, 27.5, 23.7]),
    ("stage 0, presence 0", 0, 0.0, 0.5, 0.5, [24.9, 24.1, 22.8, 23.5, 21.8, 18.7, 17.2, 17.3]),
    ("stage 0, resonance 1", 0, 0.5, 1.0, 0.5, [26.3, 26.5, 26.3, 25.0, 22.0, 19.2, 17.9, 18.0]),
    ("stage 0, resonance 0", 0, 0.5, 0.0, 0.5, [23.3, 21.8, 19.6, 21.5, 20.9, 19.0, 17.9, 18.0]),
    ("stage 0, masterScale 0.01", 0, 0.5, 0.5, 0.01, [24.9, 24.6, 24.2, 23.7, 22.4, 21.4, 21.3, 20.9]),
    ("stage 2, masterScale 0.01", 2, 0.5, 0.5, 0.01, [-14.2, -11.3, -8.1, -4.8, -4.2, -4.1, -4.2, -4.2]),
]


def presence_resistance(presence):
    """Presence taper in single precision, as the filter computes it."""
    f32 = np.float32
    x = f32(presence)
    t = (x + x) * f32(0.3) if x <= f32(0.5) else (x - f32(0.5)) * f32(1.4) + f32(0.3)
    return float(f32(1.0) - t) * 10000.0 + 1.0


def resonance_resistance(resonance):
    f32 = np.float32
    x = f32(resonance)
    t = (x + x) * f32(0.05) if x <= f32(0.5) else (x - f32(0.5)) * f32(1.9) + f32(0.05)
    return float(t) * 1000000.0 + 1.0


def load_impedance(s, master_scale, load=SPEAKER_LOAD):
    m2, m3 = master_scale * load[2], master_scale * load[3]
    l1, l4, l7, l8, l9, l10 = load[1], load[4], load[7], load[8], load[9], load[10]
    sa, sr, sb = m2 + s * l8, m3 + s * l9 + s * s * m3 * l9 * l7, l4 + s * l10
    return l1 + s * m2 * l8 / sa + s * m3 * l9 / sr + s * l4 * l10 / sb


ELEMENT_KIND = {e[-1]: e[0] for e in ELEMENTS}


def element_admittances(values):
    """Resistances become conductances; capacitances and transconductances stay as they are."""
    return {k: 1 / x if ELEMENT_KIND[k] == "R" else x for k, x in values.items()}


def nodal_matrix(adm, s, gp, gr, gv, yz):
    """Admittance matrix for element admittances adm (see element_admittances), the conductances of RP, RR and V
    and the load admittance yz; works on complex numbers and on sympy expressions alike. The source sits behind V
    at node X."""
    n = len(NODES)
    idx = {name: i for i, name in enumerate(NODES)}
    m = [[0] * n for _ in range(n)]

    def stamp(a, b, y):
        if a != "0":
            m[idx[a]][idx[a]] += y
        if b != "0":
            m[idx[b]][idx[b]] += y
        if a != "0" and b != "0":
            m[idx[a]][idx[b]] -= y
            m[idx[b]][idx[a]] -= y

    for e in ELEMENTS:
        kind = e[0]
        if kind == "R":
            stamp(e[1], e[2], adm[e[3]])
        elif kind == "C":
            stamp(e[1], e[2], s * adm[e[3]])
        elif kind == "var":
            stamp(e[1], e[2], gr if e[3] == "RR" else gp)
        elif kind == "Z":
            stamp(e[1], e[2], yz)
        elif kind == "gm":
            out, cp, cn, g = e[1], e[2], e[3], adm[e[4]]
            if cp != "0":
                m[idx[out]][idx[cp]] -= g
            if cn != "0":
                m[idx[out]][idx[cn]] += g
    m[idx["X"]][idx["X"]] += gv
    return m


def response_db(values, stage, presence, resonance, master_scale, freqs=FREQUENCIES, load=SPEAKER_LOAD,
                v=CIRCUIT_CONSTANT):
    """Analog magnitude in dB by direct nodal solution of the network, independent of any coefficient form."""
    rp, rr = presence_resistance(presence), resonance_resistance(resonance)
    adm = element_admittances({k: float(x) for k, x in values.items()})
    out = []
    for f in freqs:
        s = 2j * np.pi * f
        m = np.array(nodal_matrix(adm, s, 1 / rp, 1 / rr, 1 / v, 1 / load_impedance(s, master_scale, load)),
                     dtype=complex)
        gi, oi = NODES.index("G"), NODES.index("OUT")
        if stage == 0:
            b = np.zeros(len(NODES), complex)
            b[0] = 1 / v
            out.append(np.linalg.solve(m, b)[gi])
        else:
            col = -m[:, gi]
            mm = np.delete(np.delete(m, gi, 0), gi, 1)
            out.append(np.linalg.solve(mm, np.delete(col, gi))[oi - 1])
    return 20 * np.log10(np.abs(np.array(out)))
