#!/usr/bin/env python3
"""A stand-in for a program whose cost grows with the square of its input: it reads standard
input and sleeps 0.1 s per (100,000 bytes) squared. The scaling check must fail it."""
import sys
import time

size = len(sys.stdin.buffer.read())
time.sleep(0.1 * (size / 100_000) ** 2)
