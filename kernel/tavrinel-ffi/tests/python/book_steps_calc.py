#!/usr/bin/python3
"""The same 200 steps of row, column and block inserts, deletes, shifts,
moves and copies on one fixture, done through the workbook interface and by
LibreOffice Calc through python3-uno (one office run for the set). Both
results are saved and read by openpyxl: formula texts (compared as trees
our parser reads and prints back), values, number formats and merges must
agree; every difference is listed, against the list kept beside the
script. Calc runs first; the steps it refuses are left out of the
interface's run and listed too.
Usage: book_steps_calc.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder>"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

import openpyxl
from openpyxl.utils import get_column_letter

from cffi_header import Checks, load

STEPS = 200
ROWS, COLS = 80, 16  # the compared area


def fixture():
    """(row, col, input) cells, (row, col, format) codes and merges."""
    cells, formats = [], []
    for r in range(20):
        n = r + 1
        cells += [(r, 0, str(n)), (r, 1, f"=A{n}*2"), (r, 2, f"=$A$1+B{n}"), (r, 3, f"=SUM(A$1:A{n})"),
                  (r, 4, f"t{n}"), (r, 5, str(n * 1.5)), (r, 6, f'=IF(A{n}>5,"big","small")')]
        if r % 3 == 0:
            formats.append((r, 5, "0.00"))
    cells += [(21, 0, "=SUM(A1:A20)"), (21, 1, "=B3+D7"), (22, 0, "merged"), (25, 3, "wide")]
    formats += [(4, 0, "0%"), (21, 0, "#,##0.0")]
    merges = [(22, 0, 23, 1), (25, 3, 25, 5)]
    return cells, formats, merges


def steps(seed):
    rng = random.Random(seed)
    out = []
    for _ in range(STEPS):
        kind = rng.choice(["ins_rows", "del_rows", "ins_cols", "del_cols", "shift", "shift", "move", "move",
                           "copy", "copy"])
        if kind in ("ins_rows", "del_rows"):
            out.append([kind, rng.randrange(30), rng.randint(1, 3)])
        elif kind in ("ins_cols", "del_cols"):
            out.append([kind, rng.randrange(10), rng.randint(1, 2)])
        elif kind == "shift":
            r, c = rng.randrange(30), rng.randrange(10)
            out.append([kind, r, c, r + rng.randrange(3), c + rng.randrange(2), rng.randrange(2), rng.randrange(2)])
        elif kind == "move":
            r, c = rng.randrange(30), rng.randrange(10)
            out.append([kind, r, c, r + rng.randrange(4), c + rng.randrange(3), rng.randrange(40), rng.randrange(12)])
        else:
            out.append([kind, rng.randrange(30), rng.randrange(10), rng.randrange(40), rng.randrange(12)])
    return out


def ours(ffi, lib, checks, plan, path):
    check, error = checks.check, checks.error
    book = checks.new_book(b"en")
    cells, formats, merges = fixture()
    for r, c, text in cells:
        check(lib.tavrinel_book_set_input(book, 0, r, c, text.encode()) == 0, error())
    for r, c, code in formats:
        check(lib.tavrinel_book_set_format(book, 0, r, c, code.encode()) == 0, error())
    for m in merges:
        check(lib.tavrinel_book_merge(book, 0, *m) == 0, error())
    done, refused = [], []
    for step in plan:
        kind, args = step[0], step[1:]
        if kind == "ins_rows":
            rc = lib.tavrinel_book_insert_rows(book, 0, *args)
        elif kind == "del_rows":
            rc = lib.tavrinel_book_delete_rows(book, 0, *args)
        elif kind == "ins_cols":
            rc = lib.tavrinel_book_insert_cols(book, 0, *args)
        elif kind == "del_cols":
            rc = lib.tavrinel_book_delete_cols(book, 0, *args)
        elif kind == "shift":
            rc = lib.tavrinel_book_shift_cells(book, 0, *args)
        elif kind == "move":
            r1, c1, r2, c2, tr, tc = args
            rc = lib.tavrinel_book_move_range(book, 0, r1, c1, r2, c2, 0, tr, tc)
        else:
            rc = lib.tavrinel_book_copy_cell(book, 0, *args)
        (done if rc == 0 else refused).append(step if rc == 0 else (step, error()))
    check(lib.tavrinel_book_save_xlsx(book, path.encode()) == 0, error())
    lib.tavrinel_book_free(book)
    return done, refused


def calc(plan_path, out_path):
    """Calc's run, in a process without the sanitizer's runtime."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
    import uno  # noqa: F401
    from com.sun.star.sheet.CellDeleteMode import LEFT, UP
    from com.sun.star.sheet.CellInsertMode import DOWN, RIGHT
    from com.sun.star.table import CellAddress, CellRangeAddress
    from office_uno import connect, prop
    plan = json.load(open(plan_path))
    problems = []
    with tempfile.TemporaryDirectory() as profile:
        office, desktop = connect(profile, "tavrinel_book_steps")
        try:
            doc = None
            for _ in range(20):
                doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
                if doc is not None:
                    break
                time.sleep(0.5)
            sheet = doc.getSheets().getByIndex(0)
            cells, formats, merges = fixture()
            for r, c, text in cells:
                sheet.getCellByPosition(c, r).setFormula(text)
            keys = doc.getNumberFormats()
            locale = uno.createUnoStruct("com.sun.star.lang.Locale")
            for r, c, code in formats:
                key = keys.queryKey(code, locale, False)
                if key == -1:
                    key = keys.addNew(code, locale)
                sheet.getCellByPosition(c, r).NumberFormat = key
            for r1, c1, r2, c2 in merges:
                sheet.getCellRangeByPosition(c1, r1, c2, r2).merge(True)

            def area(r1, c1, r2, c2):
                a = CellRangeAddress()
                a.Sheet, a.StartColumn, a.StartRow, a.EndColumn, a.EndRow = 0, c1, r1, c2, r2
                return a

            def at(r, c):
                a = CellAddress()
                a.Sheet, a.Column, a.Row = 0, c, r
                return a

            for i, step in enumerate(plan):
                kind, args = step[0], step[1:]
                # The sheet object is a range of its own: a removeRange that
                # shifts cells up clips it to the rows above the cut, and
                # every later row or column call on it is refused.
                sheet = doc.getSheets().getByIndex(0)
                try:
                    if kind == "ins_rows":
                        sheet.getRows().insertByIndex(*args)
                    elif kind == "del_rows":
                        sheet.getRows().removeByIndex(*args)
                    elif kind == "ins_cols":
                        sheet.getColumns().insertByIndex(*args)
                    elif kind == "del_cols":
                        sheet.getColumns().removeByIndex(*args)
                    elif kind == "shift":
                        r1, c1, r2, c2, insert, vertical = args
                        if insert:
                            sheet.insertCells(area(r1, c1, r2, c2), DOWN if vertical else RIGHT)
                        else:
                            sheet.removeRange(area(r1, c1, r2, c2), UP if vertical else LEFT)
                    elif kind == "move":
                        r1, c1, r2, c2, tr, tc = args
                        sheet.moveRange(at(tr, tc), area(r1, c1, r2, c2))
                    else:
                        r, c, tr, tc = args
                        sheet.copyRange(at(tr, tc), area(r, c, r, c))
                    print(f"accepted {i}")
                except Exception:  # noqa: BLE001 - Calc refuses by throwing
                    problems.append(f"Calc refused step {i} {step}")
            doc.calculateAll()
            doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(out_path)),
                           (prop("FilterName", "Calc Office Open XML"),))
            doc.close(True)
        finally:
            try:
                desktop.terminate()
            except Exception:  # noqa: BLE001
                pass
            office.wait(timeout=60)
    for p in problems:
        print("note:", p)


def canonical(ffi, lib, scratch, text):
    """A formula as our parser reads it and prints it back."""
    if lib.tavrinel_book_set_input(scratch, 0, 0, 0, text.encode()) != 0:
        return "unparsed: " + text
    length = ffi.new("uint64_t*")
    buf = ffi.new("char[4096]")
    lib.tavrinel_book_cell_input(scratch, 0, 0, 0, buf, 4096, length)
    return ffi.string(buf, length[0]).decode()


def same_value(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and not isinstance(a, bool):
        return abs(a - b) <= 1e-9 * max(1, abs(a), abs(b))
    return a == b


def compare(ffi, lib, checks, ours_path, calc_path):
    differences = []
    scratch = checks.new_book(b"en")
    mine, theirs = openpyxl.load_workbook(ours_path).active, openpyxl.load_workbook(calc_path).active
    mine_v = openpyxl.load_workbook(ours_path, data_only=True).active
    theirs_v = openpyxl.load_workbook(calc_path, data_only=True).active
    for r in range(1, ROWS + 1):
        for c in range(1, COLS + 1):
            ref = f"{get_column_letter(c)}{r}"
            a, b = mine.cell(r, c).value, theirs.cell(r, c).value
            fa = isinstance(a, str) and a.startswith("=")
            fb = isinstance(b, str) and b.startswith("=")
            if fa or fb:
                ta = canonical(ffi, lib, scratch, a) if fa else repr(a)
                tb = canonical(ffi, lib, scratch, b) if fb else repr(b)
                if ta != tb:
                    differences.append(f"{ref} formula: ours {ta}, Calc {tb}")
            elif not same_value(a, b):
                differences.append(f"{ref} content: ours {a!r}, Calc {b!r}")
            va, vb = mine_v.cell(r, c).value, theirs_v.cell(r, c).value
            if (fa or fb) and not same_value(va, vb):
                differences.append(f"{ref} value: ours {va!r}, Calc {vb!r}")
            na, nb = mine.cell(r, c).number_format, theirs.cell(r, c).number_format
            if (a is not None or b is not None) and na != nb:
                differences.append(f"{ref} format: ours {na!r}, Calc {nb!r}")
    ma = sorted(str(m) for m in mine.merged_cells.ranges)
    mb = sorted(str(m) for m in theirs.merged_cells.ranges)
    if ma != mb:
        differences.append(f"merges: ours {ma}, Calc {mb}")
    lib.tavrinel_book_free(scratch)
    return differences


def main():
    if sys.argv[1] == "--calc":
        calc(sys.argv[2], sys.argv[3])
        return
    library, header, compiler, folder = sys.argv[1:5]
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    os.makedirs(folder, exist_ok=True)
    plan = steps(20261229)
    ours_path = os.path.join(folder, "steps-ours.xlsx")
    calc_path = os.path.join(folder, "steps-calc.xlsx")
    plan_path = os.path.join(folder, "steps.json")
    json.dump(plan, open(plan_path, "w"))
    # Calc goes first: it refuses inserting rows or columns into a merged
    # range, which the interface widens instead. The interface then does
    # the steps Calc took; a step it refuses of those is a difference.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    run = subprocess.run([sys.executable, os.path.abspath(__file__), "--calc", plan_path, calc_path], env=env,
                         capture_output=True, text=True, timeout=540)
    checks.check(run.returncode == 0 and os.path.exists(calc_path), f"Calc run: {run.returncode} {run.stderr[-2000:]}")
    accepted = {int(line.split()[1]) for line in run.stdout.splitlines() if line.startswith("accepted ")}
    for line in run.stdout.splitlines():
        if line.startswith("note: "):
            print(line[6:])
    done, refused = ours(ffi, lib, checks, [plan[i] for i in sorted(accepted)], ours_path)
    print(f"{len(done)} steps done by both of {len(plan)}")
    differences = [f"the interface refused {step}: {why}" for step, why in refused]
    if os.path.exists(calc_path):
        differences += compare(ffi, lib, checks, ours_path, calc_path)
    # The differences found once and looked into are kept beside the script;
    # a new one, or one gone, fails.
    known_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "book_steps_known.txt")
    # One difference a line, a tab and why it is Calc's and not ours; lines
    # starting with "#" are comments.
    known, unexplained = [], []
    for line in open(known_path, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        difference, _, why = line.rstrip("\n").partition("\t")
        known.append(difference)
        if not why.strip():
            unexplained.append(difference)
    for d in unexplained:
        print("known difference without its reason:", d)
    for d in differences:
        print("known difference:" if d in known else "difference:", d)
    for d in known:
        if d not in differences:
            print("gone:", d)
    for f in checks.faults:
        print(f)
    sys.exit(1 if checks.faults or unexplained or sorted(differences) != sorted(known) else 0)


main()
