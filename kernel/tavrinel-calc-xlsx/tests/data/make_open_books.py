#!/usr/bin/python3
"""Workbooks for opening into the engine, written by two independent tools.

make_open_books.py OUT writes
  OUT/open-openpyxl.xlsx   arithmetic, text, logicals, errors, dates,
                           lookups, statistics, defined names, a table with
                           structured references (openpyxl)
  OUT/open-1904.xlsx       the same dates in the 1904 system (openpyxl)
  OUT/open-writer.xlsx     array formulas, a dynamic-array formula, a union
                           of values, and autofilters with the rows their
                           criteria hide (XlsxWriter)
  OUT/filters-openpyxl.xlsx  autofilters of each kind (value lists, date
                           groups, custom criteria, top items, averages,
                           colours, a dynamic period) with rows hidden by
                           the filter and by hand (openpyxl)
Formulas carry no cached values: the re-saves of resave_open_books.sh store
what LibreOffice Calc computes.
"""
import datetime
import sys

import openpyxl
import xlsxwriter
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.filters import (ColorFilter, CustomFilter, CustomFilters, DateGroupItem, DynamicFilter,
                                        FilterColumn, Filters, Top10)
from openpyxl.styles import PatternFill
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.worksheet.table import Table, TableStyleInfo

out = sys.argv[1]

FORMULAS = [
    # arithmetic
    "=SUM(A1:A5)", "=AVERAGE(A1:A5)", "=A1*A2-A3/A4", "=POWER(2,10)+MOD(17,5)", "=ROUND(PI()*A5,4)",
    "=ABS(-A3)+INT(7.9)", "=SQRT(A4*4)", "=PRODUCT(A1:A3)",
    # text
    "=CONCATENATE(C1,\" мир\")", "=UPPER(\"abc\")&LOWER(\"DEF\")", "=LEN(C1)", "=MID(\"спутник\",2,3)",
    "=LEFT(C1,2)&RIGHT(C1,2)", "=SUBSTITUTE(\"a-b-c\",\"-\",\"+\")", "=TRIM(\"  x  y \")", "=REPT(\"ab\",3)",
    # logicals and errors
    "=A1>2", "=AND(A1>0,A2<0)", "=IF(A3>2,\"big\",\"small\")", "=NOT(ISNUMBER(C1))", "=1/0", "=NA()",
    "=IFERROR(1/0,\"none\")", "=ISERROR(A1/0)",
    # dates
    "=DATE(2024,3,15)", "=DATE(2024,3,15)+30", "=YEAR(DATE(2024,12,31)+1)", "=WEEKDAY(DATE(2024,3,15))",
    "=EDATE(DATE(2024,1,31),1)", "=DAY(EOMONTH(DATE(2024,2,1),0))", "=DATEDIF(DATE(2020,1,1),DATE(2024,3,15),\"m\")",
    # lookups
    "=VLOOKUP(3,A1:B5,2,FALSE)", "=INDEX(B1:B5,MATCH(4,A1:A5,0))", "=HLOOKUP(\"y\",H1:J2,2,FALSE)",
    "=CHOOSE(2,\"a\",\"b\",\"c\")", "=MATCH(\"zz\",C1:C3,0)",
    # statistics
    "=MEDIAN(A1:A5)", "=STDEV(A1:A5)", "=MAX(A1:A5)-MIN(A1:A5)", "=COUNTIF(A1:A5,\">2\")",
    "=SUMIF(A1:A5,\">2\",B1:B5)", "=LARGE(A1:A5,2)", "=VAR(A1:A5)", "=COUNTA(A1:C5)",
    # names and tables
    "=A2*Rate", "=SUM(Sales[Amount])", "=Sales[[#Totals],[Amount]]", "=COUNTA(Sales[Item])",
]


def sources(ws):
    for r, v in enumerate([1.5, 2, 3, 4, 5.25], start=1):
        ws.cell(r, 1, v)
        ws.cell(r, 2, v * 10)
    ws["C1"], ws["C2"], ws["C3"] = "Привет", "x", "zz"
    ws["H1"], ws["I1"], ws["J1"] = "x", "y", "z"
    ws["H2"], ws["I2"], ws["J2"] = 1, 2, 3


def calc_book(path, epoch_1904):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Расчёт"
    if epoch_1904:
        wb.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
    sources(ws)
    for i, f in enumerate(FORMULAS):
        ws.cell(10 + i, 4, f)
    wb.defined_names.append(DefinedName("Rate", attr_text="'Расчёт'!$A$3"))
    ts = wb.create_sheet("Таблица")
    ts.append(["Item", "Amount"])
    for item, amount in [("a", 10), ("b", 20.5), ("c", -3)]:
        ts.append([item, amount])
    ts.append(["Total", "=SUBTOTAL(109,Sales[Amount])"])
    table = Table(displayName="Sales", ref="A1:B5", totalsRowCount=1)
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
    table._initialise_columns()
    ts.add_table(table)
    # Column names as the header cells give them (openpyxl numbers them
    # otherwise), and the totals row's label and function.
    table.tableColumns[0].name, table.tableColumns[1].name = "Item", "Amount"
    table.tableColumns[0].totalsRowLabel = "Total"
    table.tableColumns[1].totalsRowFunction = "sum"
    wb.save(path)


def writer_book(path):
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Массивы")
    for r in range(3):
        ws.write_number(r, 1, r + 1)
    ws.write_array_formula("A1:A3", "{=B1:B3*2}")
    ws.write_array_formula("C1:C1", "{=SUM(B1:B3*B1:B3)}")
    # A range given bottom-right first.
    ws.write_array_formula("G3:F2", "{=B2:B3*B2:B3}")
    ws.write_dynamic_array_formula("D1:D3", "=B1:B3+100")
    ws.write_formula("E1", "=SUM(B1:B3)")
    ws.write_formula("E2", "=B2:B3")
    fs = wb.add_worksheet("Фильтр")
    fs.write_row(0, 0, ["Регион", "Сумма"])
    rows = [("Север", 10), ("Юг", 25), ("Восток", 40), ("Север", 55), ("Запад", 5), ("Юг", 70)]
    for i, (region, amount) in enumerate(rows, start=1):
        fs.write_string(i, 0, region)
        fs.write_number(i, 1, amount)
    fs.autofilter("A1:B7")
    fs.filter_column_list("A", ["Север", "Юг"])
    fs.filter_column("B", "x > 20")
    # XlsxWriter leaves hiding to its caller: the rows the two criteria take
    # out, and row 8 (outside the filter) hidden by hand.
    for i, (region, amount) in enumerate(rows, start=1):
        if region not in ("Север", "Юг") or not amount > 20:
            fs.set_row(i, None, None, {"hidden": True})
    fs.write_number(7, 1, 1)
    fs.set_row(7, None, None, {"hidden": True})
    wb.close()


def filter_book(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Списки"
    data = [
        ("да", datetime.date(2024, 3, 5), 10, "abc"),
        ("нет", datetime.date(2024, 4, 1), 20, "xabc"),
        ("ДА", datetime.date(2024, 3, 20), 30, "ABD"),
        ("", datetime.date(2024, 3, 30), 40, "b"),
        ("может", datetime.date(2022, 1, 1), 50, "abz"),
    ]
    ws.append(["Ответ", "Дата", "Число", "Текст"])
    for row in data:
        ws.append(list(row))
    ws.auto_filter.ref = "A1:D6"
    ws.auto_filter.filterColumn.append(FilterColumn(colId=0, filters=Filters(filter=["да"])))
    ws.auto_filter.filterColumn.append(FilterColumn(colId=1, filters=Filters(dateGroupItem=[
        DateGroupItem(year=2024, month=3, dateTimeGrouping="month")])))
    # Rows 2 and 6 fail the filter; row 4 is hidden by hand although it passes.
    for r in (3, 4, 5, 6):
        ws.row_dimensions[r].hidden = True

    cs = wb.create_sheet("Условия")
    cs.append(["Число", "Текст"])
    for n, t in [(5, "alpha"), (15, "beta"), (25, "gamma"), (35, "delta"), (45, "alpine")]:
        cs.append([n, t])
    cs.auto_filter.ref = "A1:B6"
    cs.auto_filter.filterColumn.append(FilterColumn(colId=0, customFilters=CustomFilters(_and=True, customFilter=[
        CustomFilter(operator="greaterThan", val="10"), CustomFilter(operator="lessThanOrEqual", val="40")])))
    cs.auto_filter.filterColumn.append(FilterColumn(colId=1, customFilters=CustomFilters(customFilter=[
        CustomFilter(operator="notEqual", val="*ta")])))
    for r in (2, 5, 6):
        cs.row_dimensions[r].hidden = True

    ts = wb.create_sheet("Лучшие")
    ts.append(["Число"])
    for n in [3, 9, 1, 7, 5]:
        ts.append([n])
    ts.auto_filter.ref = "A1:A6"
    ts.auto_filter.filterColumn.append(FilterColumn(colId=0, top10=Top10(top=True, val=2)))
    for r in (2, 3, 4, 6):
        ts.row_dimensions[r].hidden = True

    ds = wb.create_sheet("Среднее")
    ds.append(["Число"])
    for n in [1, 2, 3, 10]:
        ds.append([n])
    ds.auto_filter.ref = "A1:A5"
    ds.auto_filter.filterColumn.append(FilterColumn(colId=0, dynamicFilter=DynamicFilter(type="aboveAverage")))
    for r in (2, 3, 4, 5):
        ds.row_dimensions[r].hidden = True

    ks = wb.create_sheet("Цвета")
    ks.append(["Число"])
    yellow = PatternFill(patternType="solid", fgColor="FFFFFF00", bgColor="FFFFFF00")
    red = PatternFill(patternType="solid", fgColor="FFFF0000", bgColor="FFFF0000")
    for n, fill in [(1, yellow), (2, None), (3, yellow), (4, red)]:
        ks.append([n])
        if fill:
            ks.cell(ks.max_row, 1).fill = fill
    wb._differential_styles.append(DifferentialStyle(fill=yellow))
    ks.auto_filter.ref = "A1:A5"
    ks.auto_filter.filterColumn.append(FilterColumn(colId=0, colorFilter=ColorFilter(dxfId=0, cellColor=True)))
    for r in (3, 4, 5):
        ks.row_dimensions[r].hidden = True

    # Tested with the clock fixed at 2024-01-15.
    ps = wb.create_sheet("Период")
    ps.append(["Дата"])
    for d in [datetime.date(2023, 12, 31), datetime.date(2024, 1, 1), datetime.date(2024, 1, 31),
              datetime.date(2024, 2, 1)]:
        ps.append([d])
    ps.auto_filter.ref = "A1:A5"
    ps.auto_filter.filterColumn.append(FilterColumn(colId=0, dynamicFilter=DynamicFilter(type="thisMonth")))
    for r in (2, 3, 5):
        ps.row_dimensions[r].hidden = True
    wb.save(path)


calc_book(f"{out}/open-openpyxl.xlsx", False)
calc_book(f"{out}/open-1904.xlsx", True)
writer_book(f"{out}/open-writer.xlsx")
filter_book(f"{out}/filters-openpyxl.xlsx")
