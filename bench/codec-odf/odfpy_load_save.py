#!/usr/bin/python3
"""odfpy's time to load an ODT file and to save what it loaded.

  odfpy_load_save.py FILE ROUNDS   prints two numbers in seconds: the median
                                   load and the median save
"""
import os
import statistics
import sys
import tempfile
import time

from odf.opendocument import load


def main(path, rounds):
    loads, saves = [], []
    out = os.path.join(tempfile.mkdtemp(prefix="bench-odfpy-"), "saved.odt")
    for _ in range(rounds):
        start = time.perf_counter()
        doc = load(path)
        loads.append(time.perf_counter() - start)
        start = time.perf_counter()
        doc.save(out)
        saves.append(time.perf_counter() - start)
    os.remove(out)
    os.rmdir(os.path.dirname(out))
    print("%.6f %.6f" % (statistics.median(loads), statistics.median(saves)))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
