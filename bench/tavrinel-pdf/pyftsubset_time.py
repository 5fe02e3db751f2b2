#!/usr/bin/python3
"""Times fontTools' subsetter in-process, the way the PDF font benchmark
times ours: from font bytes in memory to the subset's bytes, median of the
given number of runs, glyph ids kept in place. Prints "seconds bytes"."""
import io
import sys
import time

from fontTools import subset
from fontTools.ttLib import TTFont

path, index, gids_file, rounds = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
with open(path, "rb") as f:
    data = f.read()
with open(gids_file) as f:
    gids = [int(g) for g in f.read().split(",")]
options = subset.Options()
options.retain_gids = True
options.notdef_outline = True
options.layout_features = []
times, size = [], 0
for _ in range(rounds):
    start = time.perf_counter()
    font = TTFont(io.BytesIO(data), fontNumber=index, lazy=True)
    sub = subset.Subsetter(options)
    sub.populate(gids=gids)
    sub.subset(font)
    out = io.BytesIO()
    font.save(out)
    times.append(time.perf_counter() - start)
    size = len(out.getvalue())
times.sort()
print(times[len(times) // 2], size)
