#!/usr/bin/env python3
"""Pairs of workbooks, the second an edited copy of the first, written by
openpyxl, and the comparison of their input texts worked out here.

Usage: compare_books.py OUT_DIR PAIRS. Writes OUT_DIR/file-N.xlsx (the file
compared with) and OUT_DIR/book-N.xlsx (the open book); prints, for each
pair, "pair N" and then one line per difference:
sheet, row, column, kind, old, new, tab-separated.
"""
import os
import random
import sys

import openpyxl

WORDS = ["кот", "лес", "abc", "Дом", "x y"]


def fill(ws, rng, rows):
    for r in range(1, rows + 1):
        ws.cell(r, 1).value = rng.randint(-50, 50)
        for c in (2, 3):
            pick = rng.random()
            if pick < 0.4:
                ws.cell(r, c).value = rng.choice(WORDS)
            elif pick < 0.7:
                ws.cell(r, c).value = rng.randint(0, 999)
        ws.cell(r, 4).value = "=A%d+%d" % (r, rng.randint(0, 9))


def edit(ws, rng, rows):
    for _ in range(rng.randint(0, 6)):
        r, c = rng.randint(1, rows + 2), rng.randint(1, 5)
        pick = rng.random()
        if c == 4 and r <= rows and pick < 0.5:
            ws.cell(r, 4).value = "=A%d+%d" % (r, rng.randint(0, 9))
        elif c == 1 and r <= rows:
            ws.cell(r, 1).value = rng.randint(-50, 50)  # formulas over it show other results
        elif pick < 0.3:
            ws.cell(r, c).value = None
        elif pick < 0.6:
            ws.cell(r, c).value = rng.choice(WORDS)
        else:
            ws.cell(r, c).value = rng.randint(0, 999)


def contents(ws):
    cells = {}
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells[(cell.row - 1, cell.column - 1)] = cell.value
    return cells


def text(value):
    return str(value)


def shown(cells, value):
    # Formulas here are only "=A<r>+<k>" over whole numbers or empty cells.
    ref, k = value[1:].split("+")
    a = cells.get((int(ref[1:]) - 1, 0), 0)
    return str(a + int(k))


def compare(file_sheets, own_sheets):
    out = []
    for name, own in own_sheets:
        theirs = dict(file_sheets).get(name)
        if theirs is None:
            out.append((name, 0, 0, 5, "", ""))
            continue
        rows = max([r + 1 for r, _ in theirs] + [r + 1 for r, _ in own] + [0])
        cols = max([c + 1 for _, c in theirs] + [c + 1 for _, c in own] + [0])
        for r in range(rows):
            for c in range(cols):
                a = text(theirs[(r, c)]) if (r, c) in theirs else ""
                b = text(own[(r, c)]) if (r, c) in own else ""
                if a != b:
                    kind = 3 if a == "" else 4 if b == "" else 1 if a.startswith("=") or b.startswith("=") else 0
                    out.append((name, r, c, kind, a, b))
                elif a.startswith("="):
                    sa, sb = shown(theirs, a), shown(own, b)
                    if sa != sb:
                        out.append((name, r, c, 2, sa, sb))
    own_names = [n for n, _ in own_sheets]
    for name, _ in file_sheets:
        if name not in own_names:
            out.append((name, 0, 0, 6, "", ""))
    return out


def main():
    out_dir, pairs = sys.argv[1], int(sys.argv[2])
    for n in range(pairs):
        rng = random.Random(45210 + n)
        rows = rng.randint(1, 12)
        first = openpyxl.Workbook()
        ws = first.active
        ws.title = "Данные"
        fill(ws, rng, rows)
        if rng.random() < 0.3:
            fill(first.create_sheet("Итоги"), rng, 2)
        first.save(os.path.join(out_dir, "file-%d.xlsx" % n))
        second = openpyxl.load_workbook(os.path.join(out_dir, "file-%d.xlsx" % n))
        edit(second["Данные"], rng, rows)
        if "Итоги" in second.sheetnames and rng.random() < 0.5:
            second["Итоги"].title = "итоги"
        if rng.random() < 0.2:
            fill(second.create_sheet("Новый"), rng, 1)
        second.save(os.path.join(out_dir, "book-%d.xlsx" % n))
        a = openpyxl.load_workbook(os.path.join(out_dir, "file-%d.xlsx" % n))
        b = openpyxl.load_workbook(os.path.join(out_dir, "book-%d.xlsx" % n))
        print("pair %d" % n)
        for d in compare([(s.title, contents(s)) for s in a], [(s.title, contents(s)) for s in b]):
            print("\t".join(str(x) for x in d))


main()
