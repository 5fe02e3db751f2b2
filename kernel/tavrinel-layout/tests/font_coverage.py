#!/usr/bin/python3
"""Reads code points (hex, one line, space-separated) on stdin and prints,
per font file given, which of them its best character map covers: the
file's name, then the covered code points in hex."""
import sys

from fontTools.ttLib import TTFont

wanted = [int(c, 16) for c in sys.stdin.read().split()]
for path in sys.argv[1:]:
    cmap = TTFont(path, fontNumber=0, lazy=True).getBestCmap() or {}
    print(path.rsplit("/", 1)[-1], *(f"{c:x}" for c in wanted if c in cmap))
