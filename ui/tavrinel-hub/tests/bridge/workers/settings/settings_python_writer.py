#!/usr/bin/python3
"""Another program's writer of settings.tsv: under the flock of its
"tsv.lock" sibling, read the file, change one key of its own, write a fresh
"tsv.tmp", flush it and rename it over the file. Runs for the given seconds
and writes the last value of each of its keys to <file>.<name>.expected."""

import fcntl
import os
import sys
import time

path, name, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
lock_path = path + ".lock"
tmp_path = path + ".tmp"
keys = 16
last = {}
until = time.monotonic() + seconds
n = 0
while time.monotonic() < until:
    n += 1
    key = f"{name}.{n % keys}"
    with open(lock_path, "a+b") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        values = {}
        try:
            with open(path, "rb") as f:
                for line in f.read().decode().split("\n"):
                    if line:
                        k, v = line.split("\t", 1)
                        values[k] = v
        except FileNotFoundError:
            pass
        values[key] = str(n)
        data = "".join(f"{k}\t{values[k]}\n" for k in sorted(values, key=lambda k: k.encode()))
        with open(tmp_path, "wb") as t:
            t.write(data.encode())
            t.flush()
            os.fsync(t.fileno())
        os.rename(tmp_path, path)
    last[key] = str(n)
    time.sleep(0.005)
with open(f"{path}.{name}.expected", "w") as out:
    for k in sorted(last):
        out.write(f"{k}\t{last[k]}\n")
