#!/usr/bin/python3
"""Reads column A of a saved workbook with openpyxl and compares it with
python's own progression from A1: series_reference.py FILE KIND STEP LIMIT ROWS
(KIND arithmetic, geometric or months; LIMIT "-" for none, a serial day for months). Prints "ok", or
the first cell that differs."""

import calendar
import datetime
import math
import sys

import openpyxl


def expected(kind, start, step, limit, rows):
    out = [start]
    for k in range(1, rows):
        if kind == "arithmetic":
            v = start + k * step
        elif kind == "geometric":
            v = start * step ** k
        else:
            months = start.month - 1 + k * int(step)
            y, m = start.year + months // 12, months % 12 + 1
            v = start.replace(year=y, month=m, day=min(start.day, calendar.monthrange(y, m)[1]))
        if limit is not None:
            past = v > limit if (step >= 1 if kind == "geometric" else step >= 0) else v < limit
            if past:
                break
        out.append(v)
    return out


def main(path, kind, step, limit, rows):
    ws = openpyxl.load_workbook(path).active
    got = [ws.cell(row=r, column=1).value for r in range(1, int(rows) + 2)]
    start = got[0]
    lim = None
    if limit != "-":
        lim = float(limit)
        if kind == "months":
            lim = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=lim)
    want = expected(kind, start, float(step), lim, int(rows))
    want += [None] * (len(got) - len(want))
    for i, (g, w) in enumerate(zip(got, want)):
        same = g == w or (isinstance(g, (int, float)) and isinstance(w, (int, float)) and math.isclose(g, w, rel_tol=1e-12))
        if not same:
            print("A%d: %r, python %r" % (i + 1, g, w))
            return
    print("ok")


main(*sys.argv[1:])
