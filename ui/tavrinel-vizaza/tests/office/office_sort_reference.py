#!/usr/bin/python3
"""Checks sorted and replaced workbooks the window saved. Reads the file named
first, one job a line:
  sort<TAB>index<TAB>saved.xlsx<TAB>levels<TAB>case<TAB>office
     levels "column:a|d,..." (0-based columns of the fixture's sheet, header
     row kept), case 1 for a case-sensitive sort, office 1 to compare with
     LibreOffice Calc's own sort of the fixture as well;
  replace<TAB>index<TAB>saved.xlsx<TAB>find hex<TAB>replacement hex<TAB>case<TAB>whole<TAB>formulas
and prints "ok<TAB>index" or "bad<TAB>index<TAB>what differs" for each.
A single line "recalc<TAB>saved.xlsx" prints Calc's recalculated values of
the file's first sheet instead.
The model sorts by the keys (kind, number, text) with empties last, and
replaces by the character rules of the window; the fixtures are
tests/data/sort.xlsx and tests/data/replace.xlsx."""
import datetime
import functools
import os
import sys
import tempfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "data")
EPOCH = datetime.datetime(1899, 12, 30)


def key(cell, case):
    v = cell.value
    if v is None:
        return (4, 0.0, b"")
    if cell.data_type == "e":
        return (3, 0.0, b"")
    if isinstance(v, bool):
        return (2, 1.0 if v else 0.0, b"")
    if isinstance(v, datetime.datetime):
        return (0, (v - EPOCH).total_seconds() / 86400, b"")
    if isinstance(v, (int, float)):
        return (0, float(v), b"")
    text = v.lower().encode()
    if case:
        text = text + b"\0" + v.swapcase().encode()
    return (1, 0.0, text)


def compare(a, b, levels):
    for (ka, kb, (_, ascending)) in zip(a, b, levels):
        if ka[0] == 4 or kb[0] == 4:
            if ka[0] != kb[0]:
                return -1 if ka[0] < kb[0] else 1
            continue
        order = (ka > kb) - (ka < kb)
        if order:
            return order if ascending else -order
    return 0


def model_order(levels, case):
    ws = openpyxl.load_workbook(os.path.join(DATA, "sort.xlsx")).active
    rows = list(ws.iter_rows(min_row=2, max_row=61))
    keyed = [([key(r[c], case) for c, _ in levels], r[6].value) for r in rows]
    keyed.sort(key=functools.cmp_to_key(lambda x, y: compare(x[0], y[0], levels)))
    return [n for _, n in keyed]


def saved_order(path):
    ws = openpyxl.load_workbook(path).active
    return [r[6].value for r in ws.iter_rows(min_row=2, max_row=61)]


def office_orders(jobs):
    if not jobs:
        return {}
    sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "kernel", "testing"))
    from office_uno import connect, prop
    import uno
    from com.sun.star.table import TableSortField

    office, desktop = connect(tempfile.mkdtemp(), "vizaza_sort")
    out = {}
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(os.path.join(DATA, "sort.xlsx")))
        for index, levels in jobs:
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            sheet = doc.Sheets.getByIndex(0)
            rng = sheet.getCellRangeByName("A1:G61")
            fields = []
            for col, ascending in levels:
                f = TableSortField()
                f.Field = col
                f.IsAscending = ascending
                f.IsCaseSensitive = False
                fields.append(f)
            rng.sort((prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField", tuple(fields))),
                      prop("ContainsHeader", True)))
            out[index] = [int(sheet.getCellByPosition(6, r).getValue()) for r in range(1, 61)]
            doc.close(True)
    finally:
        office.terminate()
    return out


def replaced(inp, find, repl, case, whole, formulas):
    if inp.startswith("=") and not formulas:
        return None
    if not find:
        return None
    own = list(inp)
    low = (lambda s: list(s)) if case else (lambda s: [c for ch in s for c in ch.lower()])
    text, wanted = low(inp), low(find)
    if len(text) != len(own):
        return None
    if whole:
        return repl if text == wanted else None
    out, i, hit = [], 0, False
    while i < len(text):
        if wanted and text[i:i + len(wanted)] == wanted:
            out.append(repl)
            i += len(wanted)
            hit = True
        else:
            out.append(own[i])
            i += 1
    return "".join(out) if hit else None


def input_of(cell):
    v = cell.value
    if v is None:
        return ""
    if isinstance(v, bool):
        return "ИСТИНА" if v else "ЛОЖЬ"
    return str(v)


@functools.lru_cache(maxsize=None)
def fixture_inputs():
    ws = openpyxl.load_workbook(os.path.join(DATA, "replace.xlsx"), read_only=True).active
    return [[input_of(c) for c in row] for row in ws.iter_rows(min_row=1, max_row=5000, max_col=10)]


def check_replace(path, find, repl, case, whole, formulas):
    after = openpyxl.load_workbook(path, read_only=True).active
    rows_a = [[input_of(c) for c in row] for row in after.iter_rows(min_row=1, max_row=5000, max_col=10)]
    for r, (row_b, row_a) in enumerate(zip(fixture_inputs(), rows_a)):
        for c, (b, got) in enumerate(zip(row_b, row_a)):
            want = replaced(b, find, repl, case, whole, formulas)
            if want is None:
                want = b
            if got != want:
                return f"row {r + 1} column {c + 1}: {got!r} where the model gives {want!r}"
    if len(rows_a) != 5000:
        return f"{len(rows_a)} rows saved"
    return None


def recalculated(path):
    """LibreOffice Calc's recalculated values of the first sheet, read in one
    call, as "0<TAB>0<TAB>row<TAB>column<TAB>n|t<TAB>value" lines."""
    sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "kernel", "testing"))
    from office_uno import connect, prop
    import uno

    office, desktop = connect(tempfile.mkdtemp(), "vizaza_replace")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        doc.calculateAll()
        sheet = doc.Sheets.getByIndex(0)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        end = cursor.RangeAddress
        data = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).getDataArray()
        for r, row in enumerate(data):
            for c, v in enumerate(row):
                if isinstance(v, float):
                    print(f"0\t0\t{r}\t{c}\tn\t{'%.12g' % v}")
                elif v:
                    print(f"0\t0\t{r}\t{c}\tt\t{v.encode().hex()}")
        doc.close(True)
    finally:
        office.terminate()


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    if lines and lines[0][0] == "recalc":
        recalculated(lines[0][1])
        return
    office_jobs = []
    for parts in lines:
        if parts[0] == "sort" and parts[5] == "1":
            levels = [(int(x.split(":")[0]), x.split(":")[1] == "a") for x in parts[3].split(",")]
            office_jobs.append((parts[1], levels))
    office = office_orders(office_jobs)
    for parts in lines:
        index = parts[1]
        if parts[0] == "sort":
            levels = [(int(x.split(":")[0]), x.split(":")[1] == "a") for x in parts[3].split(",")]
            got = saved_order(parts[2])
            want = model_order(levels, parts[4] == "1")
            if got != want:
                print(f"bad\t{index}\tmodel {want} window {got}")
            elif index in office and office[index] != got:
                print(f"bad\t{index}\toffice {office[index]} window {got}")
            else:
                print(f"ok\t{index}")
        else:
            find, repl = bytes.fromhex(parts[3]).decode(), bytes.fromhex(parts[4]).decode()
            what = check_replace(parts[2], find, repl, parts[5] == "1", parts[6] == "1", parts[7] == "1")
            print(f"bad\t{index}\t{what}" if what else f"ok\t{index}")


if __name__ == "__main__":
    main()
