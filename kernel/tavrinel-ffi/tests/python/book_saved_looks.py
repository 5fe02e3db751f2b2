#!/usr/bin/python3
"""Autofilters, hidden rows and columns, outline groups and conditional-format
rules set through the workbook interface: openpyxl reads them from the saved file.
With --office LibreOffice converts the saved file to CSV and its values are compared.
Usage: book_saved_looks.py <libtavrinel.so> <tavrinel.h> <C compiler> <folder> [--office]"""
import csv
import os
import re
import subprocess
import sys
import tempfile
import zipfile

import openpyxl

from cffi_header import Checks, load


def filtered_rows(ffi, lib, checks, folder):
    """Rows an autofilter over A1:A6 hides are saved hidden; a program that
    does not apply the filter again shows the sheet from them."""
    check, error = checks.check, checks.error
    cases = [  # what, filter, condition, cleared before the save, row hidden by hand (1-based), rows saved hidden
        ("a filter hiding rows 3 and 5", True, True, False, None, [3, 5]),
        ("a filter cleared before the save", True, True, True, None, []),
        ("a row hidden by hand outside the range", True, True, False, 8, [3, 5, 8]),
        ("a filter without condition", True, False, False, None, []),
        ("a sheet without filter", False, False, False, 4, [4]),
    ]
    for what, has_filter, condition, cleared, by_hand, want in cases:
        book = checks.new_book(b"en")
        for r, v in enumerate(["head", "a", "b", "a", "c", "a", "", "z"]):
            if v:
                check(lib.tavrinel_book_set_input(book, 0, r, 0, v.encode()) == 0, f"{what}: input {error()}")
        if has_filter:
            check(lib.tavrinel_book_set_autofilter(book, 0, 1, 0, 0, 5, 0) == 0, f"{what}: autofilter {error()}")
        if condition:
            let = [ffi.new("char[]", b"a")]
            check(lib.tavrinel_book_set_filter_values(book, 0, 0, ffi.new("char*[]", let), 1) == 0,
                  f"{what}: values {error()}")
        if cleared:
            check(lib.tavrinel_book_set_filter_cond(book, 0, 0, ffi.new("TavrinelFilterCond*")) == 0,
                  f"{what}: clear {error()}")
        if by_hand:
            check(lib.tavrinel_book_set_hidden(book, 0, 1, by_hand - 1, by_hand - 1, 1) == 0, f"{what}: hide {error()}")
        path = os.path.join(folder, "filtered-rows.xlsx")
        check(lib.tavrinel_book_save_xlsx(book, path.encode()) == 0, f"{what}: save {error()}")
        lib.tavrinel_book_free(book)
        ws = openpyxl.load_workbook(path).worksheets[0]
        got = [r for r in range(1, 12) if ws.row_dimensions[r].hidden]
        check(got == want, f"{what}: hidden rows {got}, want {want}")
        check((ws.auto_filter.ref is not None) == has_filter, f"{what}: autofilter {ws.auto_filter.ref}")


def main():
    library, header, compiler, folder = sys.argv[1:5]
    os.makedirs(folder, exist_ok=True)
    ffi, lib = load(library, header, compiler)
    checks = Checks(ffi, lib)
    faults, check, error = checks.faults, checks.check, checks.error

    def ok(rc, what):
        check(rc == 0, f"{what}: {rc} {error()}")

    out = ffi.new("TavrinelBook**")
    ok(lib.tavrinel_book_new(b"en", out), "new")
    book = out[0]
    for r, row in enumerate([["name", "n", "day", "colour", "top", "dyn"], ["Abc", "1", "2024-03-10", "x", "5", "1"],
                             ["def", "2", "2024-07-01", "y", "7", "2"]]):
        for c, v in enumerate(row):
            ok(lib.tavrinel_book_set_input(book, 0, r, c, v.encode()), f"input {r} {c}")

    # Autofilter over A1:G20 with one filter of each kind.
    ok(lib.tavrinel_book_set_autofilter(book, 0, 1, 19, 6, 0, 0), "autofilter")
    values = [ffi.new("char[]", b"Abc"), ffi.new("char[]", b"def")]
    ok(lib.tavrinel_book_set_filter_values(book, 0, 0, ffi.new("char*[]", values), 2), "values")
    dates = ffi.new("uint32_t[]", [20240300, 20230000])
    x = ffi.new("char[]", b"x")
    ok(lib.tavrinel_book_set_filter_values(book, 0, 2, ffi.new("char*[]", [x]), 1), "v2")
    ok(lib.tavrinel_book_set_filter_dates(book, 0, 2, dates, 2), "dates")
    cond = ffi.new("TavrinelFilterCond*")
    cond.kind, cond.mode, cond.count, cond.code1, cond.code2 = 2, 0, 2, 6, 11
    cond.text1 = b"a*b"
    cond.text2 = b"q?"
    ok(lib.tavrinel_book_set_filter_cond(book, 0, 1, cond), "custom")
    top = ffi.new("TavrinelFilterCond*")
    top.kind, top.top, top.percent, top.amount = 3, 1, 1, 25
    ok(lib.tavrinel_book_set_filter_cond(book, 0, 4, top), "top")
    dyn = ffi.new("TavrinelFilterCond*")
    dyn.kind, dyn.code1 = 4, 23
    ok(lib.tavrinel_book_set_filter_cond(book, 0, 5, dyn), "dynamic")
    colour = ffi.new("TavrinelFilterCond*")
    colour.kind, colour.mode, colour.count, colour.code1 = 5, 1, 1, 0xFF0000
    ok(lib.tavrinel_book_set_filter_cond(book, 0, 3, colour), "colour")

    # Rows and columns not shown, groups, collapsed marks, summary sides.
    ok(lib.tavrinel_book_set_hidden(book, 0, 1, 5, 7, 1), "hide rows")
    ok(lib.tavrinel_book_set_hidden(book, 0, 0, 9, 9, 1), "hide column")
    ok(lib.tavrinel_book_set_outline_level(book, 0, 1, 5, 7, 1), "group")
    ok(lib.tavrinel_book_set_outline_level(book, 0, 1, 6, 6, 1), "group again")
    ok(lib.tavrinel_book_set_outline_level(book, 0, 0, 8, 9, 1), "group columns")
    ok(lib.tavrinel_book_set_outline_collapsed(book, 0, 1, 8, 1), "collapsed")
    ok(lib.tavrinel_book_set_outline_collapsed(book, 0, 1, 4000000000, 1), "collapsed past the grid")
    ok(lib.tavrinel_book_set_outline_collapsed(book, 0, 0, 4000000000, 1), "collapsed column past the grid")
    ok(lib.tavrinel_book_set_outline_level(book, 0, 1, 1048575, 1048575, 1), "last row grouped")
    ok(lib.tavrinel_book_set_outline_summary(book, 0, 0, 1), "summary")

    # Conditional formats.
    def rule(kind, param, ranges):
        r = ffi.new("TavrinelCondRule*")
        r.kind, r.param, r.range_count = kind, param, len(ranges)
        for i, rg in enumerate(ranges):
            for k in range(4):
                r.ranges[i][k] = rg[k]
        return r

    cell = rule(0, 0, [(1, 1, 30, 1)])
    cell.text1, cell.text2 = b"1", b"10"
    cell.flags = 1 | (1 << 5) | (1 << 6) | (1 << 7)
    cell.font_color, cell.fill_color = 0x00FF00, 0xFF0000
    ok(lib.tavrinel_book_cond_add(book, 0, cell), "cellIs")
    expr = rule(8, 0, [(1, 0, 30, 0), (1, 4, 30, 4)])
    expr.text1 = b"=$B2>1"
    expr.flags = 2 | (1 << 6)
    expr.fill_color = 0x0000FF
    ok(lib.tavrinel_book_cond_add(book, 0, expr), "expression")
    scale = rule(4, 0, [(1, 4, 30, 4)])
    scale.point_count = 3
    scale.point_types = [0, 4, 1, 0]
    scale.point_values = [0, 50, 0]
    scale.point_colors = [0xF8696B, 0xFFEB84, 0x63BE7B]
    ok(lib.tavrinel_book_cond_add(book, 0, scale), "scale")
    bar = rule(5, 0, [(1, 5, 30, 5)])
    bar.point_types = [2, 3, 0, 0]
    bar.point_values = [1, 90, 0]
    bar.point_colors = [0x638EC6, 0, 0]
    ok(lib.tavrinel_book_cond_add(book, 0, bar), "bar")
    icons = rule(9, 0, [(1, 1, 30, 1)])
    icons.text1, icons.text2 = b"3Arrows", b"0 0;3 33;3 67"
    ok(lib.tavrinel_book_cond_add(book, 0, icons), "icons")

    path = os.path.join(folder, "looks.xlsx")
    ok(lib.tavrinel_book_save_xlsx(book, path.encode()), "save")
    lib.tavrinel_book_free(book)

    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    af = ws.auto_filter
    check(af.ref == "A1:G20", f"autofilter ref {af.ref}")
    columns = {fc.colId: fc for fc in af.filterColumn}
    check(sorted(columns) == [0, 1, 2, 3, 4, 5], f"filter columns {sorted(columns)}")
    if 0 in columns:
        check(sorted(columns[0].filters.filter) == ["Abc", "def"], f"values {columns[0].filters.filter}")
    if 2 in columns:
        items = [(d.year, d.month, d.dateTimeGrouping) for d in columns[2].filters.dateGroupItem]
        check(sorted(items, key=str) == sorted([(2024, 3, "month"), (2023, None, "year")], key=str), f"dates {items}")
    if 1 in columns:
        cf = columns[1].customFilters
        got = [(f.operator, f.val) for f in cf.customFilter]
        check(got in ([("equal", "a~*b*"), ("notEqual", "*q~?*")], [(None, "a~*b*"), ("notEqual", "*q~?*")]),
              f"custom {got}")
        check(not cf._and, f"custom and {cf._and}")
    if 4 in columns:
        t = columns[4].top10
        check(t.top in (None, True) and t.percent and t.val == 25, f"top10 {t.top} {t.percent} {t.val}")
    if 5 in columns:
        check(columns[5].dynamicFilter.type == "M2", f"dynamic {columns[5].dynamicFilter.type}")
    if 3 in columns:
        c = columns[3].colorFilter
        check(c is not None and c.cellColor in (None, True), f"colour filter {c}")
    with zipfile.ZipFile(path) as z:
        workbook_xml = z.read("xl/workbook.xml").decode()
    found = re.findall(r"<definedName ([^>]*)>([^<]*)</definedName>", workbook_xml)
    db = [(attrs, text) for attrs, text in found if 'name="_xlnm._FilterDatabase"' in attrs]
    check(len(db) == 1 and 'hidden="1"' in db[0][0] and 'localSheetId="0"' in db[0][0] and
          db[0][1] in ("Sheet1!$A$1:$G$20", "'Sheet1'!$A$1:$G$20"), f"database name {db}")

    rows = ws.row_dimensions
    # No data row passes every filter: the filtered rows are saved hidden with those hidden by hand.
    check([r for r in range(1, 25) if rows[r].hidden] == list(range(2, 21)),
          f"hidden rows {[r for r in range(1, 25) if rows[r].hidden]}")
    check([rows[r].outlineLevel for r in (5, 6, 7, 8, 9)] == [0, 1, 2, 1, 0],
          f"row levels {[rows[r].outlineLevel for r in (5, 6, 7, 8, 9)]}")
    check(rows[9].collapsed, "collapsed row 9")
    check(rows[1048576].outlineLevel == 1, f"last row level {rows[1048576].outlineLevel}")
    check(max(ws.row_dimensions) <= 1048576, "no row beyond the grid")
    with zipfile.ZipFile(path) as z:
        sheet_xml = z.read("xl/worksheets/sheet1.xml").decode()
    check(all(int(m) <= 16384 for m in re.findall(r'<col [^>]*max="(\d+)"', sheet_xml)), "no column beyond the grid")
    cols = ws.column_dimensions
    check(cols["J"].hidden, "hidden column J")
    check(cols["I"].outlineLevel == 1 and cols["J"].outlineLevel == 1, "column levels")
    pr = ws.sheet_properties.outlinePr
    check(pr is not None and pr.summaryBelow is False and pr.summaryRight in (None, True),
          f"outlinePr {pr and (pr.summaryBelow, pr.summaryRight)}")

    rules = []
    for cf in ws.conditional_formatting:
        for r in cf.rules:
            rules.append((str(cf.sqref), r))
    rules.sort(key=lambda x: x[1].priority)
    kinds = [r.type for _, r in rules]
    check(kinds == ["cellIs", "expression", "colorScale", "dataBar", "iconSet"], f"kinds {kinds}")
    if len(rules) == 5:
        ref, c = rules[0]
        check(ref == "B2:B31" and c.operator == "between" and c.formula == ["1", "10"] and c.stopIfTrue,
              f"cellIs {ref} {c.operator} {c.formula} {c.stopIfTrue}")
        check(c.dxf.font.b and c.dxf.font.color.rgb.endswith("00FF00") and
              c.dxf.fill.fgColor.rgb.endswith("FF0000") or c.dxf.fill.bgColor.rgb.endswith("FF0000"),
              "cellIs look")
        ref, e = rules[1]
        check(ref == "A2:A31 E2:E31" and e.formula == ["$B2>1"] and e.dxf.font.i, f"expression {ref} {e.formula}")
        cs = rules[2][1].colorScale
        check([v.type for v in cs.cfvo] == ["min", "percentile", "max"], f"scale {[v.type for v in cs.cfvo]}")
        check([c.rgb[-6:] for c in cs.color] == ["F8696B", "FFEB84", "63BE7B"], "scale colours")
        db = rules[3][1].dataBar
        check([(v.type, float(v.val)) for v in db.cfvo] == [("num", 1.0), ("percent", 90.0)],
              f"bar {[(v.type, v.val) for v in db.cfvo]}")
        check(db.color.rgb[-6:] == "638EC6", "bar colour")
        ic = rules[4][1].iconSet
        check(ic.iconSet == "3Arrows" and [(v.type, v.val) for v in ic.cfvo] ==
              [("min", "0"), ("percent", "33"), ("percent", "67")] or
              ic.iconSet == "3Arrows" and [v.type for v in ic.cfvo] == ["min", "percent", "percent"],
              f"icons {ic.iconSet} {[(v.type, v.val) for v in ic.cfvo]}")
    filtered_rows(ffi, lib, checks, folder)
    if "--office" in sys.argv:
        tools_env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
        out_dir = os.path.join(folder, "csv")
        profile = tempfile.mkdtemp()
        subprocess.run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to", "csv",
                        "--outdir", out_dir, path], capture_output=True, timeout=600, env=tools_env)
        csv_path = os.path.join(out_dir, "looks.csv")
        check(os.path.exists(csv_path), "LibreOffice did not convert looks.xlsx")
        if os.path.exists(csv_path):
            with open(csv_path, newline="", encoding="utf-8") as f:
                rows = [r for r in csv.reader(f)]
            check(rows[0] == ["name", "n", "day", "colour", "top", "dyn"], f"LibreOffice header {rows[0]}")
            check([r[:2] + r[3:] for r in rows[1:3]] == [["Abc", "1", "x", "5", "1"], ["def", "2", "y", "7", "2"]],
                  f"LibreOffice values {rows[1:3]}")
            check(len(rows) == 3, f"LibreOffice rows {len(rows)}")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


main()
