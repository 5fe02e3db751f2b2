#!/usr/bin/python3
"""The peer side of bench-vizaza-cond: numpy's percentile, mean and
population std over the same columns, the floor of gathering a rule's
statistics; median of several rounds."""
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402


def main():
    rows, cols, rounds = (int(x) for x in sys.argv[1:4])
    r = numpy.arange(rows, dtype=numpy.int64)[:, None]
    c = numpy.arange(cols, dtype=numpy.int64)[None, :]
    data = ((r * 7919 + c * 104729) % 100003) / 7.0

    def gather():
        flat = data.ravel()
        numpy.percentile(flat, [10, 50, 90])
        flat.mean()
        flat.std()

    s = median_of(rounds, gather)
    print("  numpy percentile, mean and std (one rule's gathering) %9.2f ms" % (s * 1e3))


main()
