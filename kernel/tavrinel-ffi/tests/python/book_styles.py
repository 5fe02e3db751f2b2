#!/usr/bin/python3
"""Styles, number formats, sizes and frozen panes set through the workbook
interface read back in openpyxl from the saved file as they were set.
Usage: book_styles.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder>"""
import math
import os
import sys

import openpyxl

from cffi_header import Checks, load


BORDERS = ["thin", "medium", "thick", "dashed", "dotted", "double", "hair", "mediumDashed", "dashDot",
           "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"]
H_ALIGN = ["general", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"]
V_ALIGN = ["bottom", "top", "center", "justify", "distributed"]


def main():
    library, header, compiler, folder = sys.argv[1:5]
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error

    book = checks.new_book(b"en")
    # One styled cell per row: emphasis, colours, a border style per side, alignments.
    cases = []
    for i in range(13):
        s = ffi.new("TavrinelCellStyle*")
        s.flags = (1 << (i % 5)) | 0x20 | (0x40 if i % 2 else 0)
        s.color = 0x102030 + i
        s.fill = 0xA0B0C0 + i
        s.size = 800 + 100 * i
        s.h_align = i % 8
        s.v_align = i % 5
        s.indent = i
        for side in range(4):
            s.border_style[side] = (i + side) % 13 + 1
            s.border_color[side] = 0x010203 * (side + 1)
        s.font = ("Гарнитура %d" % i).encode()
        row = i
        lib.tavrinel_book_set_input(book, 0, row, 0, str(i).encode())
        check(lib.tavrinel_book_set_cell_style(book, 0, row, 0, row, 0, s) == 0, error())
        cases.append((row, i, s))
    check(lib.tavrinel_book_set_cell_protection(book, 0, 0, 1, 0, 1, 0, 1) == 0, error())
    lib.tavrinel_book_set_input(book, 0, 0, 2, b"0.25")
    check(lib.tavrinel_book_set_format(book, 0, 0, 2, b"0.00%") == 0, error())
    check(lib.tavrinel_book_set_col_width(book, 0, 3, 4, 21.5) == 0, error())
    check(lib.tavrinel_book_set_row_height(book, 0, 20, 20, 33.75) == 0, error())
    check(lib.tavrinel_book_set_freeze(book, 0, 2, 1) == 0, error())
    path = os.path.join(folder, "styles.xlsx")
    check(lib.tavrinel_book_save_xlsx(book, path.encode()) == 0, error())
    lib.tavrinel_book_free(book)

    ws = openpyxl.load_workbook(path).worksheets[0]
    for row, i, s in cases:
        c = ws.cell(row + 1, 1)
        f = c.font
        check(f.name == "Гарнитура %d" % i, f"row {row} font {f.name!r}")
        check(abs(float(f.sz) - s.size / 100) < 1e-9, f"row {row} size {f.sz}")
        flags = s.flags
        check(bool(f.b) == bool(flags & 1), f"row {row} bold")
        check(bool(f.i) == bool(flags & 2), f"row {row} italic")
        check((f.u is not None) == bool(flags & 4), f"row {row} underline {f.u!r}")
        check(bool(f.strike) == bool(flags & 8), f"row {row} strike")
        check(bool(c.alignment.wrap_text) == bool(flags & 16), f"row {row} wrap")
        check(f.color is not None and f.color.rgb[-6:].upper() == "%06X" % s.color, f"row {row} colour {f.color}")
        if flags & 0x40:
            check(c.fill.fill_type == "solid" and c.fill.fgColor.rgb[-6:].upper() == "%06X" % s.fill,
                  f"row {row} fill {c.fill.fgColor.rgb}")
        else:
            check(c.fill.fill_type in (None, "none"), f"row {row} no fill {c.fill.fill_type}")
        h = c.alignment.horizontal or "general"
        v = c.alignment.vertical or "bottom"
        check(h == H_ALIGN[s.h_align], f"row {row} horizontal {h}")
        check(v == V_ALIGN[s.v_align], f"row {row} vertical {v}")
        check(int(c.alignment.indent or 0) == s.indent, f"row {row} indent {c.alignment.indent}")
        for side, name in enumerate(["left", "right", "top", "bottom"]):
            b = getattr(c.border, name)
            check(b.style == BORDERS[s.border_style[side] - 1], f"row {row} {name} {b.style}")
            check(b.color is not None and b.color.rgb[-6:].upper() == "%06X" % s.border_color[side],
                  f"row {row} {name} colour")
    b1 = ws["B1"]
    check(b1.protection.locked is False and b1.protection.hidden is True, f"B1 protection {b1.protection}")
    check(ws["A1"].protection.locked is not False, "A1 locked")
    check(ws["C1"].number_format == "0.00%", f"C1 format {ws['C1'].number_format!r}")
    # The file's width unit holds the 5 pixels of padding: 21.5 characters of 7 pixels.
    file_width = math.floor(math.floor(round(21.5 * 7 + 5)) / 7 * 256) / 256
    d = ws.column_dimensions["D"]
    check(d.min == 4 and d.max == 5 and abs(d.width - file_width) < 1e-9 and d.customWidth,
          f"column widths {d.min}..{d.max} {d.width}")
    check(abs(ws.row_dimensions[21].height - 33.75) < 1e-9, f"row height {ws.row_dimensions[21].height}")
    check(ws.freeze_panes == "B3", f"freeze {ws.freeze_panes}")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
