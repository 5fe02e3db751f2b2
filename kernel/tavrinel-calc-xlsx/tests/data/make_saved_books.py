#!/usr/bin/python3
"""Workbooks whose formulas the saving program computed otherwise than we
did, written by openpyxl (the results they should give are in the tests).

make_saved_books.py OUT writes:
- OUT/text-aggregates.xlsx: numbers stored as texts ("1", "1.1", "2.99999")
  beside numbers and an empty cell, under DEVSQ, the pair sums and MODE;
- OUT/table-filter.xlsx: a table whose own autofilter lets only the "East"
  rows through, those rows hidden in the file as the filter left them, one
  East row hidden by hand besides, under SUBTOTAL and AGGREGATE;
- OUT/styled.xlsx: a sheet without grid lines beside one with them, a 25 pt
  title in a row whose height the file gives but does not fix, two tables
  under a custom table style of their own (white header with a blue rule,
  light blue stripes) with green italic headers, and two data bars with the
  extension's colours, direction and axis: one only in the extension, one
  a plain rule the extension completes. The extension and the unfixed row
  height are written into openpyxl's XML by hand;
- OUT/filter-buttons.xlsx: a table whose header hides the Region column's
  filter button, filters Sales by an icon and Team by a value list, and on a
  second sheet an autofilter whose header hides its second column's button.
"""
import re
import zipfile
import sys

import openpyxl
from openpyxl.formatting.rule import DataBarRule
from openpyxl.styles import Border, Font, PatternFill, Side
from openpyxl.styles.differential import DifferentialStyle
from openpyxl.styles.table import TableStyle, TableStyleElement, TableStyleList
from openpyxl.worksheet.filters import AutoFilter, FilterColumn, Filters, IconFilter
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


X14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"
XM = "http://schemas.microsoft.com/office/excel/2006/main"


def x14_bar(rule_id, area, fill, negative, direction, axis):
    return (
        f'<x14:conditionalFormatting xmlns:xm="{XM}"><x14:cfRule type="dataBar" id="{rule_id}">'
        f'<x14:dataBar minLength="0" maxLength="100" gradient="0" direction="{direction}" '
        f'axisPosition="{axis}" negativeBarColorSameAsPositive="0">'
        '<x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/>'
        f'<x14:fillColor rgb="FF{fill}"/><x14:negativeFillColor rgb="FF{negative}"/>'
        '<x14:axisColor rgb="FF000000"/></x14:dataBar></x14:cfRule>'
        f'<xm:sqref>{area}</xm:sqref></x14:conditionalFormatting>')


def styled():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Styled"
    ws.sheet_view.showGridLines = False
    ws["A1"] = "Quarterly sales"
    ws["A1"].font = Font(size=25, bold=True)
    # Written with the custom mark, taken off below.
    ws.row_dimensions[1].height = 15
    header = Font(color="FF00B050", italic=True)
    for table, (first, columns, rows) in {"Sales": ("A", ["Region", "Q1", "Q2"], 4),
                                          "Costs": ("E", ["Item", "Cost"], 3)}.items():
        col = ord(first) - ord("A") + 1
        for j, name in enumerate(columns):
            cell = ws.cell(3, col + j, name)
            cell.font = header
        for i in range(rows):
            ws.cell(4 + i, col, f"{table[0]}{i + 1}")
            for j in range(1, len(columns)):
                ws.cell(4 + i, col + j, (i + 1) * 100 * j - 150)
        ref = f"{first}3:{chr(ord(first) + len(columns) - 1)}{3 + rows}"
        t = Table(displayName=table, ref=ref,
                  tableColumns=[TableColumn(id=j + 1, name=n) for j, n in enumerate(columns)])
        t.autoFilter = AutoFilter(ref=ref)
        t.tableStyleInfo = TableStyleInfo(name="GreenHeader", showRowStripes=True)
        ws.add_table(t)
    blue = Side(style="medium", color="FF4472C4")
    grey = Side(style="thin", color="FFBFBFBF")
    styles = wb._differential_styles
    whole = styles.add(DifferentialStyle(border=Border(top=grey, bottom=grey)))
    head = styles.add(DifferentialStyle(font=Font(bold=True), fill=PatternFill("solid", bgColor="FFFFFFFF"),
                                        border=Border(bottom=blue)))
    stripe = styles.add(DifferentialStyle(fill=PatternFill("solid", bgColor="FFDDEBF7")))
    wb._table_styles = TableStyleList(tableStyle=[TableStyle(name="GreenHeader", pivot=False, tableStyleElement=[
        TableStyleElement(type="wholeTable", dxfId=whole),
        TableStyleElement(type="headerRow", dxfId=head),
        TableStyleElement(type="firstRowStripe", dxfId=stripe),
    ])])
    # The plain rule the extension completes (F4:F6, id ...02).
    ws.conditional_formatting.add("F4:F6", DataBarRule(start_type="min", end_type="max", color="FF638EC6"))
    plain = wb.create_sheet("Plain")
    plain["A1"] = "lines"
    path = f"{out}/styled.xlsx"
    wb.save(path)

    with zipfile.ZipFile(path) as z:
        parts = {name: z.read(name) for name in z.namelist()}
    sheet = parts["xl/worksheets/sheet1.xml"].decode()
    sheet, n = re.subn(r'(<row r="1"[^>]*?) customHeight="1"', r'\1', sheet)
    assert n == 1, "the title row's custom mark"
    link = ('<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" '
            f'xmlns:x14="{X14}"><x14:id>{{00000000-0000-0000-0000-000000000002}}</x14:id></ext></extLst>')
    sheet, n = re.subn(r'(<cfRule type="dataBar"[^>]*>.*?</dataBar>)(</cfRule>)', r'\1' + link + r'\2', sheet)
    assert n == 1, "the plain data bar"
    ext = (f'<extLst><ext uri="{{78C0D931-6437-407d-A8EE-F0AAD7539E65}}" xmlns:x14="{X14}">'
           '<x14:conditionalFormattings>'
           + x14_bar("{00000000-0000-0000-0000-000000000001}", "B4:B7", "63BE7B", "FF0000", "rightToLeft", "middle")
           + x14_bar("{00000000-0000-0000-0000-000000000002}", "F4:F6", "638EC6", "C00000", "leftToRight",
                     "automatic")
           + '</x14:conditionalFormattings></ext></extLst>')
    sheet = sheet.replace("</worksheet>", ext + "</worksheet>")
    parts["xl/worksheets/sheet1.xml"] = sheet.encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def filter_buttons():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sales"
    ws.append(["Region", "Sales", "Team"])
    for region, sales in zip(REGIONS, SALES):
        ws.append([region, sales, "Blue" if sales < 1000 else "Red"])
    table = Table(displayName="Table1", ref=f"A1:C{len(REGIONS) + 1}",
                  tableColumns=[TableColumn(id=1, name="Region"), TableColumn(id=2, name="Sales"),
                                TableColumn(id=3, name="Team")])
    table.tableStyleInfo = TableStyleInfo(name="TableStyleMedium2", showRowStripes=True)
    table.autoFilter = AutoFilter(ref=table.ref, filterColumn=[
        FilterColumn(colId=0, hiddenButton=True),
        FilterColumn(colId=1, iconFilter=IconFilter(iconSet="3Arrows", iconId=2)),
        FilterColumn(colId=2, hiddenButton=True, filters=Filters(filter=["Blue"])),
    ])
    ws.add_table(table)
    plain = wb.create_sheet("Plain")
    plain.append(["Name", "Age", "Town"])
    for row in [("Ann", 31, "Oslo"), ("Bob", 45, "Rome"), ("Eve", 27, "Oslo")]:
        plain.append(row)
    plain.auto_filter.ref = "A1:C4"
    plain.auto_filter.filterColumn.append(FilterColumn(colId=1, hiddenButton=True))
    wb.save(f"{out}/filter-buttons.xlsx")


text_aggregates()
table_filter()
styled()
filter_buttons()
