#!/usr/bin/python3
"""Tables made through the workbook interface: openpyxl reads the saved
tables (area, header and totals row counts, column names, totals functions
and labels, style); with --office, LibreOffice Calc opens the file through
python3-uno, recalculates, and its totals equal the sums python makes of
the same numbers.
Usage: book_tables.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder> [--office]"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

import openpyxl

from cffi_header import Checks, load

QTY = [3, 1, 4, 1, 5, 9]
AMOUNT = [2.5, 7.25, 10, 0.5, 3, 8]
COST = [11, 22, 33]


def build(ffi, lib, checks, path):
    check, error = checks.check, checks.error
    ok = lambda rc: check(rc == 0, error())
    book = checks.new_book(b"en")
    for c, head in enumerate([b"Item", b"Qty", b"Amount"]):
        ok(lib.tavrinel_book_set_input(book, 0, 0, c, head))
    for r, (q, a) in enumerate(zip(QTY, AMOUNT), start=1):
        ok(lib.tavrinel_book_set_input(book, 0, r, 0, f"item {r}".encode()))
        ok(lib.tavrinel_book_set_input(book, 0, r, 1, str(q).encode()))
        ok(lib.tavrinel_book_set_input(book, 0, r, 2, str(a).encode()))
    ok(lib.tavrinel_book_set_input(book, 0, 7, 0, b"in the way"))   # A8: a row is inserted for the totals
    index = ffi.new("int32_t*")
    ok(lib.tavrinel_book_add_table(book, 0, 6, 2, 0, 0, 1, b" TableStyleLight9 ", index))
    ok(lib.tavrinel_book_set_table_style(book, index[0], ffi.NULL, 1, 0, 1, 1))
    ok(lib.tavrinel_book_set_table_totals(book, index[0], 1))
    ok(lib.tavrinel_book_set_table_total_fn(book, lib.tavrinel_book_table_count(book) - 1, 1, 2))

    # No header: generated names; a bracket in a heading of a third.
    for r, v in enumerate(COST):
        ok(lib.tavrinel_book_set_input(book, 0, r, 5, b"x"))
        ok(lib.tavrinel_book_set_input(book, 0, r, 6, str(v).encode()))
    ok(lib.tavrinel_book_add_table(book, 0, 0, 5, 2, 6, 0, ffi.NULL, index))
    ok(lib.tavrinel_book_set_table_totals(book, index[0], 1))
    ok(lib.tavrinel_book_set_input(book, 0, 20, 0, b"Cost]"))
    for r, v in enumerate(COST, start=21):
        ok(lib.tavrinel_book_set_input(book, 0, r, 0, str(v).encode()))
    ok(lib.tavrinel_book_add_table(book, 0, 20, 0, 23, 0, 1, ffi.NULL, index))
    ok(lib.tavrinel_book_set_table_totals(book, index[0], 1))
    ok(lib.tavrinel_book_set_table_total_fn(book, lib.tavrinel_book_table_count(book) - 1, 0, 5))

    # On and off again: an ordinary table.
    ok(lib.tavrinel_book_add_sheet(book, b"Second", ffi.NULL))
    ok(lib.tavrinel_book_set_input(book, 1, 0, 0, b"N"))
    ok(lib.tavrinel_book_set_input(book, 1, 1, 0, b"1"))
    ok(lib.tavrinel_book_add_table(book, 1, 0, 0, 1, 0, 1, ffi.NULL, index))
    ok(lib.tavrinel_book_set_table_totals(book, index[0], 1))
    ok(lib.tavrinel_book_set_table_totals(book, lib.tavrinel_book_table_count(book) - 1, 0))
    ok(lib.tavrinel_book_save_xlsx(book, path.encode()))
    lib.tavrinel_book_free(book)


def read_back(path, check):
    wb = openpyxl.load_workbook(path)
    first, second = wb["Sheet1"], wb["Second"]
    tables = {name: first.tables[name] for name in first.tables}
    check(sorted(tables) == ["Table1", "Table2", "Table3"], f"tables {sorted(tables)}")
    if sorted(tables) != ["Table1", "Table2", "Table3"]:
        return
    t1, t2, t3 = tables["Table1"], tables["Table2"], tables["Table3"]
    check(t1.ref == "A1:C8", f"Table1 ref {t1.ref}")
    check(t1.headerRowCount in (None, 1) and t1.totalsRowCount == 1,
          f"Table1 rows {t1.headerRowCount} {t1.totalsRowCount}")
    cols = [(c.name, c.totalsRowFunction, c.totalsRowLabel) for c in t1.tableColumns]
    check(cols == [("Item", None, "Total"), ("Qty", "average", None), ("Amount", "sum", None)], f"Table1 {cols}")
    style = t1.tableStyleInfo
    check(style is not None and style.name == "TableStyleLight9" and style.showFirstColumn and
          not style.showLastColumn and style.showRowStripes and style.showColumnStripes, f"style {style}")
    check(first["C8"].value == "=SUBTOTAL(109,Table1[Amount])", f"C8 {first['C8'].value!r}")
    check(first["B8"].value == "=SUBTOTAL(101,Table1[Qty])", f"B8 {first['B8'].value!r}")
    check(first["A8"].value == "Total" and first["A9"].value == "in the way", "label and the moved cell")
    check(t2.ref == "F1:G4" and t2.headerRowCount == 0 and t2.totalsRowCount == 1, f"Table2 {t2.ref}")
    cols = [(c.name, c.totalsRowFunction) for c in t2.tableColumns]
    check(cols == [("Column1", None), ("Column2", "sum")], f"Table2 {cols}")
    check(t2.tableStyleInfo.name == "TableStyleMedium2" and t2.tableStyleInfo.showRowStripes, "Table2 style")
    check(first["G4"].value == "=SUBTOTAL(109,Table2[Column2])", f"G4 {first['G4'].value!r}")
    check(t3.ref == "A21:A25" and [c.name for c in t3.tableColumns] == ["Cost]"], f"Table3 {t3.ref}")
    check(first["A25"].value == "=SUBTOTAL(104,Table3[Cost']])", f"A25 {first['A25'].value!r}")
    check(t3.tableColumns[0].totalsRowFunction == "max", "Table3 function")
    check(list(second.tables) == ["Table4"], f"Second {list(second.tables)}")
    t4 = second.tables["Table4"]
    check(t4.ref == "A1:A2" and not t4.totalsRowCount, f"Table4 {t4.ref} {t4.totalsRowCount}")
    check(second["A3"].value is None, "totals off empties the row")
    values = openpyxl.load_workbook(path, data_only=True)["Sheet1"]
    check(values["C8"].value == sum(AMOUNT), f"cached C8 {values['C8'].value!r}")


def office_totals(path, check):
    """Calc's own totals after a full recalculation, against python's."""
    # The bridge runs in a process of its own, without the sanitizer's
    # runtime that the library under test needs.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    run = subprocess.run([sys.executable, os.path.abspath(__file__), "--calc", path], env=env,
                         capture_output=True, text=True, timeout=500)
    for line in run.stdout.splitlines():
        check(False, line)
    check(run.returncode == 0, f"calc run ended with {run.returncode}: {run.stderr[-2000:]}")


def calc_totals(path, check):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
    import uno  # noqa: F401
    from office_uno import connect, prop
    with tempfile.TemporaryDirectory() as profile:
        office, desktop = connect(profile, "tavrinel_book_tables")
        try:
            doc = None
            for _ in range(20):
                doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                                   (prop("Hidden", True),))
                if doc is not None:
                    break
                time.sleep(0.5)
            check(doc is not None, "office did not open the file")
            if doc is None:
                return
            doc.calculateAll()
            sheet = doc.getSheets().getByName("Sheet1")
            want = {"C8": sum(AMOUNT), "B8": statistics.mean(QTY), "G4": sum(COST), "A25": max(COST)}
            for ref, value in want.items():
                cell = sheet.getCellRangeByName(ref)
                got = cell.getValue()
                check(abs(got - value) < 1e-9 and cell.getError() == 0,
                      f"office {ref} {got!r} (error {cell.getError()}), python {value!r}")
            doc.close(True)
        finally:
            try:
                desktop.terminate()
            except Exception:
                pass
            office.wait(timeout=60)


def main():
    if sys.argv[1] == "--calc":
        faults = []
        calc_totals(sys.argv[2], lambda ok, what: ok or faults.append(what))
        for f in faults:
            print(f)
        sys.exit(1 if faults else 0)
    library, header, compiler, folder = sys.argv[1:5]
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "tables.xlsx")
    build(ffi, lib, checks, path)
    read_back(path, checks.check)
    if "--office" in sys.argv[5:]:
        office_totals(path, checks.check)
    for f in checks.faults:
        print(f)
    sys.exit(1 if checks.faults else 0)


main()
