#!/usr/bin/python3
"""Prints what a saved workbook holds, one line per fact, in a fixed order:
every cell's value or formula, number format and style, and the sheets'
merges, filters, validations, rules, notes, links, hidden lines, outlines,
freezes and states. Two workbooks hold the same when the dumps are equal."""

import sys

import openpyxl


def rgb(color):
    return color.rgb if color is not None and isinstance(color.rgb, str) else None


def style(c):
    f = c.font
    fill = c.fill
    al = c.alignment
    b = c.border
    return "font=%s,%s,%s,%s,%s,%s,%s fill=%s,%s al=%s,%s,%s,%s border=%s" % (
        f.name, f.sz, f.b, f.i, f.u, f.strike, rgb(f.color),
        fill.fill_type, rgb(fill.fgColor) if fill.fill_type else None,
        al.horizontal, al.vertical, al.wrap_text, al.indent,
        ",".join(str(getattr(b, s).style) for s in ("left", "right", "top", "bottom")),
    )


def main(path):
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        print("sheet", repr(ws.title), ws.sheet_state)
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and c.number_format == "General" and not c.has_style:
                    continue
                print(" cell", c.coordinate, repr(c.value), repr(c.number_format), style(c))
                if c.comment is not None:
                    print(" note", c.coordinate, repr(c.comment.text), repr(c.comment.author))
                if c.hyperlink is not None:
                    print(" link", c.coordinate, repr(c.hyperlink.target), repr(c.hyperlink.location))
        print(" merges", sorted(str(r) for r in ws.merged_cells.ranges))
        print(" filter", ws.auto_filter.ref, [(fc.colId, repr(fc)) for fc in ws.auto_filter.filterColumn])
        print(" validations", [(v.type, v.formula1, str(v.sqref)) for v in ws.data_validations.dataValidation])
        rules = []
        for rng, lst in ws.conditional_formatting._cf_rules.items():
            for r in lst:
                rules.append((str(rng.sqref), r.type, r.operator, r.formula))
        print(" rules", sorted(rules))
        print(" hidden rows", sorted(i for i, d in ws.row_dimensions.items() if d.hidden))
        print(" hidden cols", sorted(k for k, d in ws.column_dimensions.items() if d.hidden))
        print(" outline rows", sorted((i, d.outlineLevel) for i, d in ws.row_dimensions.items() if d.outlineLevel))
        print(" freeze", ws.freeze_panes)


main(sys.argv[1])
