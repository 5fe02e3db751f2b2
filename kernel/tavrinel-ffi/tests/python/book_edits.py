#!/usr/bin/python3
"""Rows inserted, blocks moved and cells copied, merges, comments and links set
through the workbook interface: openpyxl reads the saved formulas, formats,
merged ranges, comments with their authors and links with target, location
and tooltip.
Usage: book_edits.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder>"""
import os
import sys

import openpyxl

from cffi_header import Checks, load


def main():
    library, header, compiler, folder = sys.argv[1:5]
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error

    book = checks.new_book(b"en")
    ok = lambda rc: check(rc == 0, error())
    ok(lib.tavrinel_book_set_input(book, 0, 9, 0, b"5"))
    ok(lib.tavrinel_book_set_format(book, 0, 9, 0, b"0.00"))
    ok(lib.tavrinel_book_set_input(book, 0, 0, 3, b"=A10*2"))
    ok(lib.tavrinel_book_merge(book, 0, 6, 0, 7, 1))
    ok(lib.tavrinel_book_set_comment(book, 0, 4, 2, "Проверить".encode(), "Анна".encode()))
    ok(lib.tavrinel_book_set_hyperlink(book, 0, 4, 4, b" https://example.org/a ", ffi.NULL, b"site"))
    ok(lib.tavrinel_book_set_hyperlink(book, 0, 5, 4, ffi.NULL, b"Sheet1!A1", ffi.NULL))
    ok(lib.tavrinel_book_insert_rows(book, 0, 2, 2))          # A10 -> A12, merge A9:B10, comment C7
    ok(lib.tavrinel_book_move_range(book, 0, 11, 0, 11, 0, 0, 11, 5))   # A12 -> F12
    ok(lib.tavrinel_book_copy_cell(book, 0, 0, 3, 1, 3))      # =F12*2 -> =F13*2
    path = os.path.join(folder, "edits.xlsx")
    ok(lib.tavrinel_book_save_xlsx(book, path.encode()))
    lib.tavrinel_book_free(book)

    ws = openpyxl.load_workbook(path).active
    check(ws["D1"].value == "=F12*2", f"D1 {ws['D1'].value!r}")
    check(ws["D2"].value == "=F13*2", f"D2 {ws['D2'].value!r}")
    check(ws["F12"].value == 5 and ws["F12"].number_format == "0.00",
          f"F12 {ws['F12'].value!r} {ws['F12'].number_format!r}")
    check(ws["A12"].value is None and ws["A12"].number_format == "General", "A12 left empty")
    merged = sorted(str(r) for r in ws.merged_cells.ranges)
    check(merged == ["A9:B10"], f"merges {merged}")
    c = ws["C7"].comment
    check(c is not None and c.text == "Проверить" and c.author == "Анна", f"comment {c!r}")
    links = {h.ref: (h.target, h.location, h.tooltip) for h in ws._hyperlinks}
    e7 = ws["E7"].hyperlink
    check(e7 is not None and e7.target == "https://example.org/a" and e7.tooltip == "site", f"E7 {links}")
    e8 = ws["E8"].hyperlink
    check(e8 is not None and e8.location == "Sheet1!A1", f"E8 {links}")
    values = openpyxl.load_workbook(path, data_only=True).active
    check(values["D1"].value == 10, f"D1 value {values['D1'].value!r}")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
