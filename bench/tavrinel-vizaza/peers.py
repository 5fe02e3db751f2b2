#!/usr/bin/python3
"""The peers' side of bench-vizaza: openpyxl's Translator over the formula
table repeated to the same count and offsets, and csv.writer over a block of
the same cells; the median of several rounds each."""
import csv
import io
import sys
import time

from openpyxl.formula.translate import Translator

formulas_path, count, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(formulas_path, encoding="utf-8") as f:
    table = [line.rstrip("\n").replace(";", ",") for line in f]
formulas = [table[i % len(table)] for i in range(count)]


def median(work):
    times = []
    for _ in range(rounds):
        t0 = time.perf_counter()
        work()
        times.append(time.perf_counter() - t0)
    times.sort()
    return times[len(times) // 2]


def translate():
    for f in formulas:
        Translator(f, origin="E5").translate_formula("F8")


def write_block():
    out = io.StringIO()
    w = csv.writer(out, delimiter="\t", lineterminator="\n")
    for r in range(1000):
        w.writerow(["12,5" if c % 3 else "Текст; с \"кавычками\"" for c in range(200)])


t = median(translate)
print(f"openpyxl Translator, {count} formulas: {t * 1e3:.1f} ms, {t * 1e6 / count:.2f} us per formula")
print(f"csv.writer, 200,000 cells: {median(write_block) * 1e3:.2f} ms")
