#!/usr/bin/python3
"""Stop-band attenuation, pass-band ripple and phase delay of the 2x half-band stage designs.

Independent re-derivation of the allpass half-band design, used to pick the attenuation figures the resampler
tests demand (stopBandDesigns in dsp/tests/PolyphaseIIR2XResamplerTest.cpp) and to cross-check reported latencies.
Run: /usr/bin/python3 tools/halfband_response.py
"""
import math

import numpy as np

PI = 3.141592653589793


def design(transition, attenuation_db=0.0, sections=0):
    k = math.tan((1 - 2 * transition) * PI * 0.25) ** 2
    r = (1 - k * k) ** 0.25
    e = 0.5 * (1 - r) / (1 + r)
    e4 = e ** 4
    q = e * (1 + e4 * (2 + e4 * (15 + 150 * e4)))
    if sections == 0:
        p = 10 ** (attenuation_db / -10)
        d = p / (1 - p)
        order = int(math.log(d * d * 0.0625) / math.log(q))
        half = 1 if order in (0, 1) else order // 2
        half = (half + (half & 1)) // 2
        sections = half + (half & 1)
    order = 4 * sections + 1
    coefficients = []
    for c in range(1, 2 * sections + 1):
        num, i = 0.0, 0
        while True:
            term = (-1) ** i * q ** (i * (i + 1)) * math.sin((2 * i + 1) * c * PI / order)
            num += term
            if abs(term) <= 1e-100:
                break
            i += 1
        den, i = 0.5, 1
        while True:
            term = (-1) ** i * q ** (i * i) * math.cos(2 * i * c * PI / order)
            den += term
            if abs(term) <= 1e-100:
                break
            i += 1
        w = (num * q ** 0.25 / den) ** 2
        x = math.sqrt((1 - w / k) * (1 - w * k)) / (1 + w)
        coefficients.append((1 - x) / (1 + x))
    return coefficients[0::2], coefficients[1::2]


def response(path_a, path_b, f):
    z1 = np.exp(-2j * PI * f)
    z2 = z1 * z1
    a = np.ones_like(z1)
    b = np.ones_like(z1)
    for c in path_a:
        a *= (c + z2) / (1 + c * z2)
    for c in path_b:
        b *= (c + z2) / (1 + c * z2)
    return 0.5 * (a + z1 * b)


def main():
    cases = [(0.01, 120, 0), (0.05, 120, 0), (0.1, 120, 0), (0.01, 60, 0), (0.05, 60, 0), (0.1, 60, 0),
             (0.05, 0, 2), (0.01809978, 0, 4), (0.02006229, 0, 8)]
    for transition, attenuation, sections in cases:
        a, b = design(transition, attenuation, sections)
        stop = np.linspace(0.25 + transition / 2, 0.5, 20001)
        passband = np.linspace(0.0, 0.25 - transition / 2, 20001)
        stop_db = 20 * np.log10(np.abs(response(a, b, stop)).max())
        ripple_db = 20 * np.log10(np.abs(response(a, b, passband)).min())
        delay = np.angle(response(a, b, np.array([1e-4])))[0] / (-2 * PI * 1e-4)
        print(f"transition {transition} attenuation {attenuation} sections {len(a)}: "
              f"stop band {stop_db:.2f} dB, pass-band ripple {ripple_db:.2e} dB, delay {delay:.4f}")


if __name__ == "__main__":
    main()
