#!/usr/bin/env python3
"""A stand-in for a program whose cost grows with the square of its input: it reads standard
input and works 0.1 s of CPU time per (100,000 bytes) squared (the scaling check measures CPU
time, so a sleep would not count). The scaling check must fail it."""
import sys
import time

size = len(sys.stdin.buffer.read())
end = time.process_time() + 0.1 * (size / 100_000) ** 2
while time.process_time() < end:
    pass
