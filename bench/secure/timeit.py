#!/usr/bin/env python3
"""Runs a command and prints its wall-clock and CPU (user + system) seconds.

usage: timeit.py COMMAND [ARG ...]
"""
import resource
import subprocess
import sys
import time

start = time.monotonic()
before = resource.getrusage(resource.RUSAGE_CHILDREN)
code = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)
after = resource.getrusage(resource.RUSAGE_CHILDREN)
wall = time.monotonic() - start
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
print(f"{wall:.3f} {cpu:.3f}")
sys.exit(code)
