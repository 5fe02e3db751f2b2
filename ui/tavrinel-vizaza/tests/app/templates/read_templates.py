#!/usr/bin/python3
"""What openpyxl reads back from saved workbooks: reads the file named
first, one workbook path a line, and prints for each workbook (its index
first) the merged ranges, the column widths, every number format that is
not General, the data validations, the conditional formats (type,
operator, formulas, colours), the autofilter and every input, one
tab-separated line each."""
import sys

import openpyxl


def rgb(color):
    """The colour's six hex digits, alpha dropped; "-" when unset."""
    value = getattr(color, "rgb", None) if color is not None else None
    return value[-6:].upper() if isinstance(value, str) else "-"


def describe(rule):
    """Type, operator and formulas, then the bar's colour or the look's
    fill and text colours, and a top rule's rank, tab-separated."""
    parts = [rule.type, rule.operator or "-", ",".join(rule.formula or []) or "-"]
    if rule.type == "dataBar":
        parts.append(rgb(rule.dataBar.color))
    if rule.dxf is not None:
        fill = rule.dxf.fill
        shown = rgb(fill.bgColor) if fill is not None else "-"
        if shown in ("-", "000000") and fill is not None:
            shown = rgb(fill.fgColor)
        parts.append(shown)
        parts.append(rgb(rule.dxf.font.color) if rule.dxf.font is not None else "-")
    if rule.type == "top10":
        parts.append(f"rank {rule.rank}" + (" bottom" if rule.bottom else ""))
    return "\t".join(parts)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        paths = [line.rstrip("\n") for line in f if line.strip()]
    for index, path in enumerate(paths):
        ws = openpyxl.load_workbook(path).worksheets[0]
        for m in ws.merged_cells.ranges:
            print(f"{index}\tmerge\t{m.coord}")
        for letter, dim in sorted(ws.column_dimensions.items()):
            if dim.width:
                print(f"{index}\twidth\t{letter}\t{dim.width:g}")
        for row in ws.iter_rows():
            for cell in row:
                if cell.number_format != "General":
                    print(f"{index}\tformat\t{cell.coordinate}\t{cell.number_format}")
                if cell.value is not None:
                    print(f"{index}\tinput\t{cell.coordinate}\t{cell.value}")
                if cell.font is not None and cell.font.b:
                    print(f"{index}\tbold\t{cell.coordinate}")
        for dv in ws.data_validations.dataValidation:
            print(f"{index}\tlist\t{dv.sqref}\t{dv.type}\t{dv.formula1}")
        for rng in ws.conditional_formatting:
            for rule in rng.rules:
                print(f"{index}\tcond\t{rng.sqref}\t{describe(rule)}")
        if ws.auto_filter.ref:
            print(f"{index}\tfilter\t{ws.auto_filter.ref}")


if __name__ == "__main__":
    main()
