"""Shared C++ emission for the circuit generators: polynomial coefficients as straight-line sums of products."""


def cxx_literal(weight):
    """A double literal that reads back to the same value and always looks like a floating-point number."""
    literal = "%.17g" % float(weight)
    if "e" not in literal and "." not in literal:
        literal += ".0"
    return literal


def cxx_coefficient(terms, variables, cxx_names):
    """terms maps exponent tuples (one entry per variable) to weights; the sum is written highest exponents first."""
    ordered = sorted(((e, w) for e, w in terms.items() if w != 0), reverse=True)
    if not ordered:
        return "0.0"
    parts = []
    for exponents, weight in ordered:
        factors = [cxx_names[v] for v, e in zip(variables, exponents) for _ in range(e)]
        parts.append(" * ".join([cxx_literal(weight)] + factors))
    return "\n        + ".join(parts)
