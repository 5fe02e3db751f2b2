#!/usr/bin/python3
"""What openpyxl reads from a workbook, one fact a line, for the readers' tests.

peer_book.py FILE prints, per worksheet in order ("sheet N"), the side-model
facts (widths passed through the reader's rule: file width to pixels of a
7-pixel digit to characters, rounded to hundredths), the cells with their
cached values (data_only=True) and formulas (data_only=False, shared ones
expanded by openpyxl's Translator), each cell's format with colours
resolved by the reader's rules (theme index order with light and dark
swapped, the linear tint rounded half away from zero, the default indexed
palette), comments and tables. Texts are printed with backslash escapes.
"""
import math
import sys
import xml.etree.ElementTree as ET

import openpyxl
from openpyxl.styles.colors import COLOR_INDEX
from openpyxl.utils.datetime import to_excel

path = sys.argv[1]
wb_v = openpyxl.load_workbook(path, data_only=True)
wb_f = openpyxl.load_workbook(path, data_only=False)
out = []


def esc(s):
    return s.encode("unicode_escape").decode("ascii")


def half_away(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)


def chars(w):
    px = math.floor(((w * 256 + 18) * (1 / 256)) * 7)
    c = px / 12 if px < 12 else (px - 5) / 7
    return half_away(c * 100) / 100


THEME = [0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47,
         0x0563C1, 0x954F72]
if wb_v.loaded_theme:
    A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
    scheme = ET.fromstring(wb_v.loaded_theme).find(f".//{A}clrScheme")
    names = ["lt1", "dk1", "lt2", "dk2"] + [f"accent{i}" for i in range(1, 7)] + ["hlink", "folHlink"]
    for i, n in enumerate(names):
        e = scheme.find(A + n) if scheme is not None else None
        if e is None:
            continue
        s, y = e.find(A + "srgbClr"), e.find(A + "sysClr")
        v = s.get("val") if s is not None and s.get("val") else (y.get("lastClr") if y is not None else None)
        if v:
            THEME[i] = int(v, 16) & 0xFFFFFF


def color(c):
    if c is None or c.type == "auto":
        return None
    if c.type == "rgb":
        try:
            base = int(str(c.rgb).strip(), 16) & 0xFFFFFF
        except ValueError:
            return None
    elif c.type == "indexed":
        if c.indexed > 63:
            return None
        base = int(COLOR_INDEX[c.indexed], 16) & 0xFFFFFF
    elif c.type == "theme":
        if c.theme > 11:
            return None
        base = THEME[c.theme]
    else:
        return None
    t = c.tint or 0
    if t == 0:
        return base
    res = 0
    for shift in (16, 8, 0):
        ch = (base >> shift) & 0xFF
        v = ch * (1 + t) if t < 0 else ch + (255 - ch) * t
        res |= min(255, max(0, half_away(v))) << shift
    return res


def hexc(c):
    v = color(c)
    return "-" if v is None else f"{v:06X}"


def style_of(cell, base):
    f, fill, b, a, p = cell.font, cell.fill, cell.border, cell.alignment, cell.protection
    # Name and size count only where they differ from the first font's.
    size = "-" if f.sz is None or f.sz == base.sz else str(half_away(float(f.sz) * 100))
    name = "-" if f.name is None or f.name == base.name else f.name
    solid = fill.fill_type == "solid" if hasattr(fill, "fill_type") else False
    parts = [esc(name), size, "b" if f.b else "", "i" if f.i else "",
             "u" if f.u and f.u != "none" else "", "s" if f.strike else "", hexc(f.color),
             "fill=" + (hexc(fill.fgColor) if solid else "-"),
             f"h={a.horizontal or 'general'}", f"v={a.vertical or 'bottom'}", "w" if a.wrap_text else "",
             f"in={int(a.indent or 0)}"]
    for side in (b.left, b.right, b.top, b.bottom):
        st = side.style if side is not None and side.style else "none"
        col = color(side.color) if side is not None else None
        parts.append(f"{st}:{0 if col is None else col:06X}")
    parts += ["unlocked" if p.locked is False else "", "hidden" if p.hidden else ""]
    return " ".join(x for x in parts if x)


def value_text(v, cell):
    if isinstance(v, bool):
        return f"b {int(v)}"
    if isinstance(v, (int, float)):
        return f"n {float(v):.17g}"
    if hasattr(v, "year"):
        return f"n {float(to_excel(v)):.17g}"
    if cell.data_type == "e":
        return f"e {v}"
    return f"s {esc(v)}"


for index, (ws, wf) in enumerate(zip(wb_v.worksheets, wb_f.worksheets)):
    out.append(f"sheet {index}")
    for key, d in ws.column_dimensions.items():
        for c in range(max(d.min or 1, 1), min(d.max or 1, 16384) + 1):
            if d.width and d.customWidth is not False:
                out.append(f"width {c - 1} {chars(d.width):.2f}")
            if d.hidden:
                out.append(f"colhidden {c - 1}")
            if d.outlineLevel:
                out.append(f"collevel {c - 1} {min(d.outlineLevel, 7)}")
            if d.collapsed:
                out.append(f"colcollapsed {c - 1}")
    for r, d in ws.row_dimensions.items():
        if d.ht is not None:
            out.append(f"height {r - 1} {d.ht:g}")
        if d.hidden:
            out.append(f"rowhidden {r - 1}")
        if d.outlineLevel:
            out.append(f"rowlevel {r - 1} {min(d.outlineLevel, 7)}")
        if d.collapsed:
            out.append(f"rowcollapsed {r - 1}")
    pr = ws.sheet_properties.outlinePr
    if pr is not None and pr.summaryBelow is False:
        out.append("summary above")
    if pr is not None and pr.summaryRight is False:
        out.append("summary left")
    if ws.freeze_panes:
        col, row = openpyxl.utils.cell.coordinate_from_string(ws.freeze_panes)
        out.append(f"frozen {row - 1} {openpyxl.utils.cell.column_index_from_string(col) - 1}")
    for m in ws.merged_cells.ranges:
        if m.min_row != m.max_row or m.min_col != m.max_col:
            out.append(f"merge {m.min_row - 1} {m.min_col - 1} {m.max_row - 1} {m.max_col - 1}")
    if ws.protection.sheet:
        out.append("protected")
    af = ws.auto_filter
    if af.ref:
        c1, r1, c2, r2 = openpyxl.utils.cell.range_boundaries(af.ref)
        out.append(f"autofilter {r1 - 1} {c1 - 1} {r2 - 1} {c2 - 1}")
        for fc in af.filterColumn:
            if fc.filters is None:
                continue
            for v in fc.filters.filter:
                out.append(f"afvalue {fc.colId} {esc(v)}")
            for g in fc.filters.dateGroupItem:
                month = g.month if g.dateTimeGrouping != "year" and g.month and 1 <= g.month <= 12 else 0
                day = (g.day if g.dateTimeGrouping not in ("year", "month") and month and g.day and 1 <= g.day <= 31
                       else 0)
                out.append(f"afdate {fc.colId} {int(g.year)} {int(month)} {int(day)}")
    for row_v, row_f in zip(ws.iter_rows(), wf.iter_rows()):
        for cv, cf in zip(row_v, row_f):
            formula = cf.value if cf.data_type == "f" and isinstance(cf.value, str) else None
            if cv.value is None and formula is None:
                continue
            at = f"{cv.row - 1} {cv.column - 1}"
            out.append(f"cell {at} " + ("empty" if cv.value is None else value_text(cv.value, cv)))
            if formula is not None:
                out.append(f"formula {at} {esc(formula[1:])}")
            out.append(f"style {at} {style_of(cf, wb_f._fonts[0])}")
            if cf.comment is not None:
                out.append(f"comment {at} {esc(cf.comment.author or '')}|{esc(cf.comment.text)}")
    for t in wf.tables.values():
        cols = ",".join(esc(c.name or "") for c in t.tableColumns)
        out.append(f"table {esc(t.displayName or t.name or '')} {t.ref} {t.headerRowCount if t.headerRowCount is not None else 1} "
                   f"{t.totalsRowCount or 0} {cols}")
        totals = [(c.totalsRowFunction or "", c.totalsRowLabel or "") for c in t.tableColumns]
        if not (t.totalsRowCount and any(f or l for f, l in totals)):
            totals = []
        s = t.tableStyleInfo
        if s is not None:
            flags = "".join("1" if x else "0" for x in (s.showFirstColumn, s.showLastColumn, s.showRowStripes,
                                                       s.showColumnStripes))
            look = f"{esc(s.name or '')} {flags}"
        elif totals:
            look = "TableStyleMedium2 0010"
        else:
            continue
        look += "".join(f" {esc(f)}/{esc(l)}" for f, l in totals)
        out.append(f"look {esc((t.displayName or t.name or '').lower())} {look}")

print("\n".join(out))
