#!/usr/bin/python3
"""The floor of a durable replace: write a new file, flush it, rename it over
the old one, flush the folder. Prints the median seconds of N rounds.

Usage: durable_replace.py <file> <rounds>"""
import os
import statistics
import sys
import time

path, rounds = sys.argv[1], int(sys.argv[2])
with open(path, "rb") as f:
    content = f.read()
times = []
folder = os.path.dirname(path) or "."
for i in range(rounds):
    data = content + b"floor%d\n" % i
    start = time.perf_counter()
    tmp = path + ".tmp"
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    os.write(fd, data)
    os.fsync(fd)
    os.close(fd)
    os.rename(tmp, path)
    d = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    os.fsync(d)
    os.close(d)
    times.append(time.perf_counter() - start)
print(statistics.median(times))
