"""Prints what openpyxl reads of the first sheet of a saved workbook, one cell
a line: the coordinate, the stored value (formulas as text), the cached value
(data_only), then the cell's font, fill, borders and alignment."""
import sys

import openpyxl


def kind(v):
    if v is None:
        return "none"
    if isinstance(v, bool):
        return f"bool:{int(v)}"
    if isinstance(v, (int, float)):
        return f"num:{float(v)!r}"
    if hasattr(v, "isoformat"):
        return f"date:{v.isoformat()}"
    return f"str:{v}"


def color(c):
    if c is None or c.rgb is None or not isinstance(c.rgb, str):
        return "-"
    return c.rgb[-6:]


# File objects: the paths the tests hand over need not end in a workbook extension.
stored = openpyxl.load_workbook(open(sys.argv[1], "rb")).worksheets[0]
cached = openpyxl.load_workbook(open(sys.argv[1], "rb"), data_only=True).worksheets[0]
for row in stored.iter_rows():
    for cell in row:
        if cell.value is None and not cell.has_style:
            continue
        other = cached[cell.coordinate]
        f, fill, b, a = cell.font, cell.fill, cell.border, cell.alignment
        font = f"{f.name}/{f.sz}/{int(bool(f.b))}{int(bool(f.i))}{int(bool(f.u))}{int(bool(f.strike))}/{color(f.color)}"
        filled = color(fill.fgColor) if fill.fill_type == "solid" else "-"
        sides = ",".join(f"{(s.style or '-')}:{color(s.color) if s.style else '-'}"
                         for s in (b.left, b.right, b.top, b.bottom))
        align = f"{a.horizontal or '-'}/{a.vertical or '-'}/{int(bool(a.wrap_text))}/{int(a.indent or 0)}"
        print(cell.coordinate, kind(cell.value), kind(other.value), font, filled, sides, align, sep="\t")
