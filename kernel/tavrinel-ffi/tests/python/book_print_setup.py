#!/usr/bin/python3
"""Page setup, margins, headers, breaks and print ranges set through the
workbook interface read back in openpyxl from the saved file.
Usage: book_print_setup.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder>"""
import os
import sys

import openpyxl

from cffi_header import Checks, load


def main():
    library, header, compiler, folder = sys.argv[1:5]
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error

    book = checks.new_book(b"ru")
    index = ffi.new("int32_t*")
    check(lib.tavrinel_book_add_sheet(book, "Отчёт".encode(), index) == 0, error())
    # Sheet 0: landscape A4 at 75 %, own margins, a header, breaks, an area and titles.
    s = ffi.new("TavrinelPageSetup*")
    s.landscape = 1
    s.paper_size = 9
    s.scale = 75
    s.fit_width = s.fit_height = 1
    margins_mm = [25.0, 12.7, 30.0, 20.0, 10.0, 8.0]
    (s.margin_left_mm, s.margin_right_mm, s.margin_top_mm, s.margin_bottom_mm, s.margin_header_mm,
     s.margin_footer_mm) = margins_mm
    check(lib.tavrinel_book_set_page_setup(book, 0, s) == 0, error())
    check(lib.tavrinel_book_set_header_footer(book, 0, 0, "&LСлева&CЦентр &P из &N&R&D".encode()) == 0, error())
    check(lib.tavrinel_book_set_header_footer(book, 0, 1, "&C&A".encode()) == 0, error())
    rows = ffi.new("uint32_t[]", [20, 5, 5, 10])
    cols = ffi.new("uint32_t[]", [3])
    check(lib.tavrinel_book_set_page_breaks(book, 0, 1, rows, 4) == 0, error())
    check(lib.tavrinel_book_set_page_breaks(book, 0, 0, cols, 1) == 0, error())
    check(lib.tavrinel_book_set_print_ranges(book, 0, b"A1:F40", b"$1:$2") == 0, error())
    # Sheet 1: fit to 2 pages wide and any number down, default margins, an area by corners.
    s = ffi.new("TavrinelPageSetup*")
    s.fit_to_page = 1
    s.fit_width, s.fit_height = 2, 0
    s.margin_left_mm = s.margin_right_mm = 17.78
    s.margin_top_mm = s.margin_bottom_mm = 19.05
    s.margin_header_mm = s.margin_footer_mm = 7.62
    check(lib.tavrinel_book_set_page_setup(book, 1, s) == 0, error())
    area = ffi.new("uint32_t[4]", [9, 3, 0, 0])
    check(lib.tavrinel_book_replace_print_area(book, 1, area) == 0, error())
    for r in range(3):
        lib.tavrinel_book_set_input(book, 0, r, 0, str(r).encode())
    path = os.path.join(folder, "print_setup.xlsx")
    check(lib.tavrinel_book_save_xlsx(book, path.encode()) == 0, error())
    lib.tavrinel_book_free(book)

    wb = openpyxl.load_workbook(path)
    ws, ws2 = wb.worksheets
    ps = ws.page_setup
    check(ps.orientation == "landscape", f"orientation {ps.orientation}")
    check(str(ps.paperSize) == "9", f"paperSize {ps.paperSize}")
    check(str(ps.scale) == "75", f"scale {ps.scale}")
    pm = ws.page_margins
    got = [pm.left, pm.right, pm.top, pm.bottom, pm.header, pm.footer]
    want = [round(mm / 25.4, 4) for mm in margins_mm]
    check(all(abs(g - w) < 1e-9 for g, w in zip(got, want)), f"margins {got} want {want}")
    h = ws.oddHeader
    check((h.left.text, h.center.text, h.right.text) == ("Слева", "Центр &P из &N", "&D"),
          f"header {h.left.text!r} {h.center.text!r} {h.right.text!r}")
    check(ws.oddFooter.center.text == "&A", f"footer {ws.oddFooter.center.text!r}")
    check([b.id for b in ws.row_breaks.brk] == [5, 10, 20], f"row breaks {[b.id for b in ws.row_breaks.brk]}")
    check([b.id for b in ws.col_breaks.brk] == [3], f"column breaks {[b.id for b in ws.col_breaks.brk]}")
    check(ws.print_area is not None and "$A$1:$F$40" in ws.print_area, f"print area {ws.print_area!r}")
    check(ws.print_title_rows == "$1:$2", f"title rows {ws.print_title_rows!r}")
    fit = ws2.sheet_properties.pageSetUpPr
    check(fit is not None and fit.fitToPage, f"fitToPage {fit}")
    check((ws2.page_setup.fitToWidth, ws2.page_setup.fitToHeight) == (2, 0),
          f"fit {ws2.page_setup.fitToWidth} x {ws2.page_setup.fitToHeight}")
    pm = ws2.page_margins
    check([pm.left, pm.right, pm.top, pm.bottom, pm.header, pm.footer] == [0.7, 0.7, 0.75, 0.75, 0.3, 0.3],
          "default margins")
    check(ws2.print_area is not None and "$A$1:$D$10" in ws2.print_area, f"print area 2 {ws2.print_area!r}")
    check(ws2.print_title_rows is None, f"title rows 2 {ws2.print_title_rows!r}")

    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
