#!/usr/bin/python3
"""What openpyxl reads of the worksheets' layout, one fact a line.

peer_layout.py FILE... prints, per file ("file NAME") and worksheet in order
("sheet N"), column widths as the file states them, row heights, rows and
columns out of view, outline levels, collapsed marks, the frozen pane,
merges, the autofilter with its columns, the print area and titles, page
breaks and the sheet protection. Rows and columns are 1-based, as openpyxl
gives them.
"""
import os
import sys

import openpyxl
from openpyxl.utils import column_index_from_string


def facts(ws):
    out = []
    for key, d in ws.column_dimensions.items():
        lo, hi = (d.min, d.max) if d.min and d.max else (column_index_from_string(key),) * 2
        for c in range(lo, hi + 1):
            if d.customWidth:
                out.append(f"width {c} {d.width!r}")
            if d.hidden:
                out.append(f"colhidden {c}")
            if d.outline_level:
                out.append(f"collevel {c} {d.outline_level}")
            if d.collapsed:
                out.append(f"colcollapsed {c}")
    for r, d in ws.row_dimensions.items():
        if d.ht is not None:
            out.append(f"height {r} {d.ht!r} {int(bool(d.customHeight))}")
        if d.hidden:
            out.append(f"rowhidden {r}")
        if d.outline_level:
            out.append(f"rowlevel {r} {d.outline_level}")
        if d.collapsed:
            out.append(f"rowcollapsed {r}")
    pr = ws.sheet_properties.outlinePr
    if pr is not None:
        out.append(f"summary {int(bool(pr.summaryBelow))} {int(bool(pr.summaryRight))}")
    if ws.freeze_panes:
        out.append(f"frozen {ws.freeze_panes}")
    for m in sorted(str(m) for m in ws.merged_cells.ranges):
        out.append(f"merge {m}")
    if ws.auto_filter.ref:
        out.append(f"autofilter {ws.auto_filter.ref}")
        for fc in ws.auto_filter.filterColumn:
            vals = list(fc.filters.filter) if fc.filters is not None else []
            dates = [(g.year, g.month, g.day, g.dateTimeGrouping)
                     for g in (fc.filters.dateGroupItem if fc.filters is not None else [])]
            out.append(f"afcolumn {fc.colId} {vals!r} {dates!r}")
    if ws.print_area:
        area = ws.print_area
        out.append(f"printarea {','.join(area) if isinstance(area, (list, tuple)) else area}")
    if ws.print_title_rows:
        out.append(f"titlerows {ws.print_title_rows}")
    if ws.print_title_cols:
        out.append(f"titlecols {ws.print_title_cols}")
    for b in ws.row_breaks.brk:
        out.append(f"rowbreak {b.id} {b.man!r} {b.max!r}")
    for b in ws.col_breaks.brk:
        out.append(f"colbreak {b.id} {b.man!r} {b.max!r}")
    p = ws.protection
    if p.sheet:
        flags = " ".join(f"{k}={getattr(p, k)!r}" for k in sorted(p.__attrs__) if k != "password")
        out.append(f"protected {flags} password={p.password!r}")
    return out


for path in sys.argv[1:]:
    print(f"file {os.path.basename(path)}")
    for i, ws in enumerate(openpyxl.load_workbook(path).worksheets):
        print(f"sheet {i}")
        for line in sorted(facts(ws)):
            print(line)
