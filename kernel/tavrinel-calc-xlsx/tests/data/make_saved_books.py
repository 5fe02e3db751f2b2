#!/usr/bin/python3
"""Workbooks whose formulas the saving program computed otherwise than we
did, written by openpyxl (the results they should give are in the tests).

make_saved_books.py OUT writes:
- OUT/text-aggregates.xlsx: numbers stored as texts ("1", "1.1", "2.99999")
  beside numbers and an empty cell, under DEVSQ, the pair sums and MODE;
- OUT/table-filter.xlsx: a table whose own autofilter lets only the "East"
  rows through, those rows hidden in the file as the filter left them, one
  East row hidden by hand besides, under SUBTOTAL and AGGREGATE.
"""
import sys

import openpyxl
from openpyxl.worksheet.filters import AutoFilter, FilterColumn, Filters
from openpyxl.worksheet.table import Table, TableColumn, TableStyleInfo

out = sys.argv[1]


def text_aggregates():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    for row, (text, number) in enumerate([("1", 1), ("1.1", 2), ("2.99999", 4)], start=1):
        ws.cell(row, 1, text).data_type = "s"
        ws.cell(row, 2, number)
    # C1 stays empty; D1 holds a plain word.
    ws["D1"] = "word"
    formulas = [
        "=DEVSQ(A1:A3)",
        "=DEVSQ(B1:B3)",
        "=SUMX2MY2(A1:A3,B1:B3)",
        "=SUMX2PY2(B1:B3,A1:A3)",
        "=SUMXMY2(A1:A3,B1:B3)",
        "=SUMXMY2(B1:B3,B1:B3)",
        "=MODE(A1:A3)",
        "=MODE(C1)",
        "=MODE(D1)",
        "=MODE(B1:B3,B1)",
    ]
    for row, f in enumerate(formulas, start=1):
        ws.cell(row, 6, f)
    wb.save(f"{out}/text-aggregates.xlsx")


REGIONS = ["East", "West", "East", "North", "East", "West", "South", "East"]
SALES = [120, 3400, 560, 7800, 910, 45000, 230000, 1300]


def table_filter():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sales"
    ws.append(["Region", "Sales"])
    for region, sales in zip(REGIONS, SALES):
        ws.append([region, sales])
    # With its columns given, openpyxl keeps the filter it is handed instead
    # of writing a bare one.
    table = Table(displayName="Table1", ref=f"A1:B{len(REGIONS) + 1}",
                  tableColumns=[TableColumn(id=1, name="Region"), TableColumn(id=2, name="Sales")])
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
    table.autoFilter = AutoFilter(
        ref=table.ref, filterColumn=[FilterColumn(colId=0, filters=Filters(filter=["East"]))])
    ws.add_table(table)
    for row, region in enumerate(REGIONS, start=2):
        if region != "East":
            ws.row_dimensions[row].hidden = True
    # The East row of 910, hidden by hand.
    ws.row_dimensions[6].hidden = True
    formulas = [
        "=SUBTOTAL(9,Table1[Sales])",
        "=SUBTOTAL(109,Table1[Sales])",
        "=SUBTOTAL(2,Table1[Sales])",
        "=SUBTOTAL(102,Table1[Sales])",
        "=AGGREGATE(9,5,Table1[Sales])",
        "=AGGREGATE(9,4,Table1[Sales])",
        "=SUM(Table1[Sales])",
    ]
    for row, f in enumerate(formulas, start=1):
        ws.cell(row, 4, f)
    wb.save(f"{out}/table-filter.xlsx")


text_aggregates()
table_filter()
