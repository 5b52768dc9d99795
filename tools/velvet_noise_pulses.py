#!/usr/bin/python3
"""Writes the pulses of the late-reflection velvet noise for a few settings, for the checked-in table
cabinet/tests/data/velvet_noise_pulses.txt.

The generator is written out here independently of any library: the 32-bit Mersenne Twister MT19937 with its
standard init_genrand seeding (not Python's random.seed, which seeds by init_by_array), and the uniform draw built
from two successive outputs a, then b, as (b * 2^21 + (a >> 11)) * 2^-53. The response length and the pulse spacing
are computed in single precision, as the processor does; positions are rounded with halves away from zero.

For each setting the table holds the response length N, the spacing Td, the pulse count N / Td, an FNV-1a 64-bit
digest of the pulses (for each pulse in order its position as 4 little-endian bytes, then one byte: 1 for +1, 0 for
-1), and every pulse as one letter, 64 to a line: pulse m lies at Td * m + k, where k is the letter's place in the
alphabet counted from 0, in lower case for +1 and upper case for -1.

Usage: velvet_noise_pulses.py    write the table to standard output
"""
import math
import struct

import numpy as np

# (sample rate in Hz, pulses per second, length in milliseconds, seed of the position generator)
SETTINGS = [
    (44100.0, 16000, 400.0, 1),
    (48000.0, 16000, 400.0, 1),
    (96000.0, 16000, 400.0, 5),
]


class MT19937:
    N = 624
    M = 397

    def __init__(self, seed):
        self.state = [0] * self.N
        self.state[0] = seed & 0xFFFFFFFF
        for i in range(1, self.N):
            previous = self.state[i - 1]
            self.state[i] = (1812433253 * (previous ^ (previous >> 30)) + i) & 0xFFFFFFFF
        self.index = self.N

    def _twist(self):
        mt = self.state
        for i in range(self.N):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % self.N] & 0x7FFFFFFF)
            value = mt[(i + self.M) % self.N] ^ (y >> 1)
            if y & 1:
                value ^= 0x9908B0DF
            mt[i] = value
        self.index = 0

    def next32(self):
        if self.index >= self.N:
            self._twist()
        y = self.state[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & 0xFFFFFFFF

    def uniform(self):
        a = self.next32()
        b = self.next32()
        return (b * 2.0**21 + (a >> 11)) * 2.0**-53


def round_half_away(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)


def response_size(rate, density, length_ms):
    f = np.float32
    n = math.ceil(float(f(f(length_ms) * f(rate)) / f(1000.0)))
    spacing = math.ceil(float(f(rate) / f(density)))
    return n, spacing


def pulses(rate, density, length_ms, seed):
    n, spacing = response_size(rate, density, length_ms)
    positions = MT19937(seed)
    signs = MT19937(seed + 1)
    out = []
    for m in range(n // spacing):
        u1 = positions.uniform()
        u2 = signs.uniform()
        position = round_half_away((spacing - 1) * u1 + spacing * m)
        sign = round_half_away(u2) * 2 - 1
        out.append((position, sign))
    return n, spacing, out


def digest(pulse_list):
    h = 0xCBF29CE484222325
    for position, sign in pulse_list:
        for byte in struct.pack("<i", position) + bytes([1 if sign > 0 else 0]):
            h ^= byte
            h = (h * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def main():
    # The reference outputs of the published generator: the 10000th output for seed 5489 is 4123659995.
    check = MT19937(5489)
    for _ in range(9999):
        check.next32()
    assert check.next32() == 4123659995

    print("# Velvet-noise pulses: written by tools/velvet_noise_pulses.py; do not edit.")
    for rate, density, length_ms, seed in SETTINGS:
        n, spacing, pulse_list = pulses(rate, density, length_ms, seed)
        print(f"setting rate {rate:.0f} density {density} length_ms {length_ms:.0f} seed {seed}")
        print(f"length {n} spacing {spacing} pulses {len(pulse_list)}")
        print(f"digest fnv1a64_{digest(pulse_list):016x}")
        letters = []
        for m, (position, sign) in enumerate(pulse_list):
            offset = position - spacing * m
            assert 0 <= offset < spacing <= 26
            letters.append(chr((ord("a") if sign > 0 else ord("A")) + offset))
        for start in range(0, len(letters), 64):
            print("".join(letters[start : start + 64]))
        print("end")


if __name__ == "__main__":
    main()
