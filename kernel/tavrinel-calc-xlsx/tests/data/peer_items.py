#!/usr/bin/python3
"""Autofilter conditions, data validations and hyperlinks by other writers.

peer_items.py --make OUT writes OUT/openpyxl.xlsx and OUT/xlsxwriter.xlsx and
unpacks from each the first worksheet and its relationships as
OUT/<writer>-sheet.xml and OUT/<writer>-rels.xml (empty when there are none).
peer_items.py --repack SRC SHEET RELS OUT copies the package SRC with the
first worksheet and its relationships replaced by the files given.
peer_items.py --describe FILE prints what openpyxl reads of the first sheet's
filter columns, validations and hyperlinks, one line each.
"""
import os
import sys
import zipfile

SHEET = "xl/worksheets/sheet1.xml"
RELS = "xl/worksheets/_rels/sheet1.xml.rels"


def make(out):
    import openpyxl
    import xlsxwriter
    from openpyxl.worksheet.datavalidation import DataValidation
    from openpyxl.worksheet.filters import (ColorFilter, CustomFilter, CustomFilters, DynamicFilter, FilterColumn,
                                            Top10)
    from openpyxl.worksheet.hyperlink import Hyperlink

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    ws.auto_filter.ref = "A1:F20"
    cols = ws.auto_filter.filterColumn
    cols.append(FilterColumn(colId=0, customFilters=CustomFilters(_and=True, customFilter=[
        CustomFilter(operator="notEqual", val="*ab~*c*"), CustomFilter(val="x*")])))
    cols.append(FilterColumn(colId=1, top10=Top10(top=True, percent=True, val=5)))
    cols.append(FilterColumn(colId=2, top10=Top10(top=False, val=3)))
    cols.append(FilterColumn(colId=3, dynamicFilter=DynamicFilter(type="thisWeek")))
    cols.append(FilterColumn(colId=4, colorFilter=ColorFilter(dxfId=0, cellColor=False)))
    cols.append(FilterColumn(colId=5, customFilters=CustomFilters(customFilter=[
        CustomFilter(operator="greaterThanOrEqual", val="10"), CustomFilter(operator="lessThan", val="20")])))
    row = 30
    for kind in ("whole", "decimal", "date", "time", "textLength"):
        for op in ("between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan", "greaterThanOrEqual",
                   "lessThanOrEqual"):
            two = op in ("between", "notBetween")
            dv = DataValidation(type=kind, operator=op, formula1="1", formula2="10" if two else None)
            dv.add(f"A{row}")
            ws.add_data_validation(dv)
            row += 1
    for style in ("stop", "warning", "information"):
        dv = DataValidation(type="list", formula1='"a,b,c"', allow_blank=True, showErrorMessage=True,
                            showInputMessage=True, errorStyle=style, errorTitle="Ошибка", error="нельзя & <так>",
                            promptTitle="Выбор", prompt="строка\nвторая")
        dv.add(f"B{row}")
        dv.add(f"C{row}:D{row + 2}")
        ws.add_data_validation(dv)
        row += 3
    dv = DataValidation(type="list", formula1="$H$1:$H$3", showDropDown=True)
    dv.add("E1:E5")
    ws.add_data_validation(dv)
    dv = DataValidation(type="custom", formula1="AND(A1>0,ISNUMBER(A1))")
    dv.add("F1")
    ws.add_data_validation(dv)
    ws["A1"].hyperlink = "https://example.org/a?b=1&c=2"
    ws["A2"].hyperlink = Hyperlink(ref="A2", location="Sheet1!B5", tooltip="tip", display="disp")
    ws["A3"].hyperlink = Hyperlink(ref="A3", target="mailto:someone@example.org", tooltip="mail")
    ws["A3"].hyperlink.target = "mailto:someone@example.org"
    wb.save(os.path.join(out, "openpyxl.xlsx"))

    xw = xlsxwriter.Workbook(os.path.join(out, "xlsxwriter.xlsx"))
    sh = xw.add_worksheet("Sheet1")
    sh.autofilter("A1:D20")
    sh.filter_column("A", "x == b*")
    sh.filter_column("B", "x > 5 and x < 10")
    sh.filter_column("C", "x == *end or x != *mid*")
    sh.data_validation("A30", {"validate": "integer", "criteria": "between", "minimum": 1, "maximum": 10,
                               "input_title": "Title", "input_message": "Enter 1-10",
                               "error_type": "information", "error_title": "Bad", "error_message": "No"})
    sh.data_validation("A31:A33", {"validate": "list", "source": ["x", "y"]})
    sh.data_validation("A34", {"validate": "decimal", "criteria": ">=", "value": 0.5, "error_type": "warning"})
    sh.data_validation("A35", {"validate": "length", "criteria": "<", "value": 5})
    sh.data_validation("A36", {"validate": "custom", "value": "=ISTEXT(A36)"})
    sh.write_url("A1", "https://example.org/x", string="text", tip="tip")
    sh.write_url("A2", "internal:Sheet1!B5", string="inside")
    xw.close()

    for name in ("openpyxl", "xlsxwriter"):
        with zipfile.ZipFile(os.path.join(out, name + ".xlsx")) as z:
            names = z.namelist()
            with open(os.path.join(out, name + "-sheet.xml"), "wb") as f:
                f.write(z.read(SHEET))
            with open(os.path.join(out, name + "-rels.xml"), "wb") as f:
                f.write(z.read(RELS) if RELS in names else b"")


def repack(src, sheet, rels, out):
    with zipfile.ZipFile(src) as z, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as w:
        for item in z.infolist():
            if item.filename in (SHEET, RELS):
                continue
            w.writestr(item, z.read(item.filename))
        w.write(sheet, SHEET)
        if os.path.getsize(rels):
            w.write(rels, RELS)


def describe(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    for col in ws.auto_filter.filterColumn:
        parts = [f"filter {col.colId}"]
        if col.customFilters is not None:
            parts.append(f"custom and={bool(col.customFilters._and)}")
            parts += [f"({f.operator or 'equal'} {f.val})" for f in col.customFilters.customFilter]
        if col.top10 is not None:
            parts.append(f"top10 top={col.top10.top in (None, True)} percent={bool(col.top10.percent)} val={col.top10.val}")
        if col.dynamicFilter is not None:
            parts.append(f"dynamic {col.dynamicFilter.type}")
        if col.colorFilter is not None:
            parts.append(f"color cell={col.colorFilter.cellColor in (None, True)}")
        print(" ".join(parts))
    for dv in ws.data_validations.dataValidation:
        print("validation", dv.sqref, dv.type, dv.operator or "between", repr(dv.formula1), repr(dv.formula2),
              bool(dv.allow_blank), bool(dv.showDropDown), bool(dv.showInputMessage), bool(dv.showErrorMessage),
              dv.errorStyle or "stop", repr(dv.errorTitle), repr(dv.error), repr(dv.promptTitle), repr(dv.prompt))
    for row in ws.iter_rows(min_row=1, max_row=10, max_col=3):
        for cell in row:
            h = cell.hyperlink
            if h is not None:
                print("link", h.ref, repr(h.target), repr(h.location), repr(h.tooltip), repr(h.display))


if sys.argv[1] == "--make":
    make(sys.argv[2])
elif sys.argv[1] == "--repack":
    repack(*sys.argv[2:6])
else:
    describe(sys.argv[2])
