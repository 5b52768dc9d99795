#!/usr/bin/python3
"""Audio files of the Ardour check.

  takes.py pluck FILE...   overwrites the samples of mono 32-bit float WAV takes (header and length kept) with one
                           plucked-string signal: Karplus-Strong plucks alternating E2 and A2, one a second, 0.3 peak
  takes.py stats FILE      peak and RMS of each channel (16/24/32-bit PCM or 32/64-bit float WAV)
  takes.py compare IN OUT  RMS of OUT's first channel minus IN, and their correlation (a copy of the input gives 1)
"""
import math
import struct
import sys

import numpy as np

RATE = 48000


def chunks(data):
    pos = 12
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        yield cid, pos + 8, size
        pos += 8 + size + (size & 1)


def read(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(path + ": not a WAV file")
    fmt, body = None, b""
    for cid, start, size in chunks(data):
        if cid == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[start:start + 16])
            if tag == 0xFFFE:
                tag = struct.unpack("<H", data[start + 24:start + 26])[0]
            fmt = (tag, channels, rate, bits)
        elif cid == b"data":
            body = data[start:start + size]
    tag, channels, rate, bits = fmt
    if tag == 3:
        samples = np.frombuffer(body, dtype="<f4" if bits == 32 else "<f8").astype(float)
    elif bits == 16:
        samples = np.frombuffer(body, dtype="<i2") / 32768.0
    elif bits == 24:
        raw = np.frombuffer(body, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        samples = ((raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)) << 8 >> 8) / 8388608.0
    elif bits == 32:
        samples = np.frombuffer(body, dtype="<i4") / 2147483648.0
    else:
        raise SystemExit(path + ": unsupported sample format")
    frames = len(samples) // channels
    return rate, samples[:frames * channels].reshape(frames, channels).T


def plucks(frames):
    rng = np.random.default_rng(79)
    out = np.zeros(frames)
    for k, start in enumerate(range(0, frames, RATE)):
        period = int(round(RATE / (82.41 if k % 2 == 0 else 110.0)))
        line = rng.uniform(-1.0, 1.0, period)
        for i in range(min(RATE, frames - start)):
            j = i % period
            out[start + i] = line[j]
            line[j] = 0.996 * 0.5 * (line[j] + line[(j + 1) % period])
    return 0.3 * out / np.max(np.abs(out))


def pluck(paths):
    for path in paths:
        data = bytearray(open(path, "rb").read())
        for cid, start, size in chunks(data):
            if cid == b"fmt ":
                tag, channels, _, _, _, bits = struct.unpack("<HHIIHH", data[start:start + 16])
                if (tag, channels, bits) != (3, 1, 32):
                    raise SystemExit(path + ": expects a mono 32-bit float take")
            elif cid == b"data":
                frames = size // 4
                data[start:start + frames * 4] = plucks(frames).astype("<f4").tobytes()
                open(path, "wb").write(bytes(data))
                print("%s: %d frames of plucks" % (path, frames))


def db(x):
    return 20.0 * math.log10(x) if x > 0 else float("-inf")


def stats(path):
    rate, channels = read(path)
    for c, x in enumerate(channels):
        peak = float(np.max(np.abs(x))) if len(x) else 0.0
        rms = float(np.sqrt(np.mean(x * x))) if len(x) else 0.0
        print("%s ch%d: %d frames at %d Hz, peak %.2f dBFS, RMS %.2f dBFS" % (path, c, len(x), rate, db(peak), db(rms)))


def compare(input_path, output_path):
    _, x = read(input_path)
    _, y = read(output_path)
    n = min(x.shape[1], y.shape[1])
    a, b = x[0][:n], y[0][:n]
    correlation = float(np.corrcoef(a, b)[0, 1]) if np.any(b) else 0.0
    print("%s against %s: RMS of the difference %.2f dBFS, correlation %.3f" %
          (output_path, input_path, db(float(np.sqrt(np.mean((b - a) ** 2)))), correlation))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "pluck":
        pluck(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "stats":
        stats(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3])
    else:
        raise SystemExit(__doc__)
