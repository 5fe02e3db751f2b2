#!/usr/bin/python3
"""The filter columns of a workbook as openpyxl reads them, one a line:
where (a sheet's title, or a table's name), the column's offset, then
"hidden" for a hidden button, "icon SET ID" for an icon filter and the
values of a value list.

    filter_columns.py BOOK.xlsx
"""
import sys

import openpyxl


def columns(where, auto_filter):
    if auto_filter is None:
        return
    for c in auto_filter.filterColumn:
        words = [where, str(c.colId)]
        if c.hiddenButton:
            words.append("hidden")
        if c.iconFilter is not None:
            words += ["icon", c.iconFilter.iconSet, str(c.iconFilter.iconId)]
        if c.filters is not None:
            words += list(c.filters.filter)
        print(" ".join(words))


wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    columns(ws.title, ws.auto_filter)
    for table in ws.tables.values():
        columns(table.displayName, table.autoFilter)
