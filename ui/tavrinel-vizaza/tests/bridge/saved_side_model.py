"""Prints what openpyxl reads of a saved workbook's autofilter, protection,
notes, links, conditional formats and outline levels, one fact a line."""
import sys

import openpyxl

# A file object: the path the tests hand over has no workbook extension.
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
print("workbook lock", 1 if wb.security is not None and wb.security.lockStructure else 0)
for ws in wb.worksheets:
    name = ws.title
    print(name, "protected", 1 if ws.protection.sheet else 0)
    if ws.auto_filter.ref:
        print(name, "autofilter", ws.auto_filter.ref)
    for fc in ws.auto_filter.filterColumn:
        col = fc.colId
        if fc.customFilters is not None:
            parts = [f"{c.operator or 'equal'}:{c.val}" for c in fc.customFilters.customFilter]
            print(name, "custom", col, "and" if fc.customFilters._and else "or", *parts)
        if fc.filters is not None:
            print(name, "values", col, *sorted(f for f in fc.filters.filter))
        if fc.top10 is not None:
            print(name, "top10", col, 1 if fc.top10.top in (None, True) else 0, 1 if fc.top10.percent else 0,
                  fc.top10.val)
        if fc.dynamicFilter is not None:
            print(name, "dynamic", col, fc.dynamicFilter.type)
        if fc.colorFilter is not None:
            print(name, "color", col, 1 if fc.colorFilter.cellColor in (None, True) else 0)
    for row in ws.iter_rows():
        for cell in row:
            if cell.comment is not None:
                print(name, "note", cell.coordinate, cell.comment.text + "|" + (cell.comment.author or ""))
            if cell.hyperlink is not None:
                print(name, "link", cell.coordinate, (cell.hyperlink.target or "") + "|" + (cell.hyperlink.location or ""))
    for cf in ws.conditional_formatting:
        for rule in cf.rules:
            print(name, "rule", str(cf.sqref), rule.type, rule.operator or "-", *(rule.formula or []))
    for dv in ws.data_validations.dataValidation:
        print(name, "validation", str(dv.sqref), dv.type or "none", dv.operator or "between", dv.formula1 or "-",
              dv.formula2 or "-", dv.errorStyle or "stop", dv.error or "-", dv.prompt or "-")
    for table in ws.tables.values():
        info = table.tableStyleInfo
        print(name, "table", table.displayName, table.ref, info.name if info else "-",
              "".join(str(int(bool(getattr(info, f, False)))) for f in
                      ("showFirstColumn", "showLastColumn", "showRowStripes", "showColumnStripes")),
              "header" if table.headerRowCount != 0 else "no-header",
              "totals" if table.totalsRowCount else "no-totals")
    for r, dim in sorted(ws.row_dimensions.items()):
        if dim.outlineLevel:
            print(name, "row level", r, dim.outlineLevel)
    for letter, dim in sorted(ws.column_dimensions.items()):
        if dim.outlineLevel:
            # openpyxl groups neighbouring columns into one dimension
            print(name, "col level", dim.min, dim.max, dim.outlineLevel)
