#!/usr/bin/python3
"""odfpy's time to save an ODT file it has loaded.

  odfpy_save.py FILE ROUNDS   prints the median seconds of save (the load
                              before each save is not timed)
"""
import os
import statistics
import sys
import tempfile
import time

from odf.opendocument import load


def main(path, rounds):
    times = []
    out = os.path.join(tempfile.mkdtemp(prefix="bench-odfpy-"), "saved.odt")
    for _ in range(rounds):
        doc = load(path)
        start = time.perf_counter()
        doc.save(out)
        times.append(time.perf_counter() - start)
    os.remove(out)
    os.rmdir(os.path.dirname(out))
    print(statistics.median(times))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
