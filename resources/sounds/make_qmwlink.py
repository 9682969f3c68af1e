#!/usr/bin/env python3
"""Writes qmwlink.wav, the soft click a page change plays when its writing space names no
sound of its own: 120 ms of a 1,320 Hz sine at a fifth of full scale, rising over 4 ms and
dying away, 16-bit mono at 22,050 samples a second. The output is the same on every run.
Usage: make_qmwlink.py [OUTPUT]"""
import math
import struct
import sys
import wave

RATE = 22050
LENGTH_S = 0.120
FREQUENCY = 1320.0
LEVEL = 0.2  # of full scale
ATTACK_S = 0.004


def samples():
    count = int(RATE * LENGTH_S)
    for n in range(count):
        t = n / RATE
        attack = min(1.0, t / ATTACK_S)
        decay = math.exp(-t / 0.025)
        # The last milliseconds fall to silence so that the sound ends without a click.
        tail = min(1.0, (count - 1 - n) / (RATE * 0.005))
        value = LEVEL * attack * decay * tail * math.sin(2 * math.pi * FREQUENCY * t)
        yield int(round(value * 32767))


def main() -> int:
    output = sys.argv[1] if len(sys.argv) > 1 else "qmwlink.wav"
    with wave.open(output, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
