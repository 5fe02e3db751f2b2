#!/usr/bin/python3
"""Worksheets written by independent writers, unpacked for the readers' tests.

make_sheets.py OUT writes OUT/xlsxwriter.xlsx and OUT/openpyxl.xlsx and unpacks
from each its worksheet parts and styles part as OUT/<writer>-sheetN.xml and
OUT/<writer>-styles.xml. Rule k of the conditional-format sheet stands alone on
column k+1 (rows 1 to 10), so the test can find each rule by its area.
"""
import os
import sys
import zipfile

import openpyxl
import xlsxwriter
from openpyxl.formatting.rule import (CellIsRule, ColorScaleRule, DataBarRule, FormulaRule, IconSetRule, Rule)
from openpyxl.styles import Font, PatternFill
from openpyxl.styles.differential import DifferentialStyle

out = sys.argv[1]


def column(k):
    return xlsxwriter.utility.xl_col_to_name(k)


def area(k):
    return f"{column(k)}1:{column(k)}10"


def by_xlsxwriter(path):
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Rules")
    red = wb.add_format({"font_color": "#9C0006", "bg_color": "#FFC7CE", "bold": True})
    rules = []
    for op in ["between", "not between"]:
        rules.append({"type": "cell", "criteria": op, "minimum": 1, "maximum": 10, "format": red})
    for op in ["equal to", "not equal to", "greater than", "less than", "greater than or equal to",
               "less than or equal to"]:
        rules.append({"type": "cell", "criteria": op, "value": 5, "format": red})
    rules += [
        {"type": "text", "criteria": "containing", "value": "a\"b", "format": red},
        {"type": "text", "criteria": "not containing", "value": "x", "format": red},
        {"type": "text", "criteria": "begins with", "value": "b", "format": red},
        {"type": "text", "criteria": "ends with", "value": "e", "format": red},
        {"type": "duplicate", "format": red},
        {"type": "unique", "format": red},
        {"type": "2_color_scale", "min_color": "#FF0000", "max_color": "#00FF00"},
        {"type": "3_color_scale", "min_color": "#F8696B", "mid_color": "#FFEB84", "max_color": "#63BE7B"},
        {"type": "data_bar", "bar_color": "#638EC6", "data_bar_2010": True},
        {"type": "data_bar", "bar_color": "#FF0000", "min_type": "num", "min_value": 2, "max_type": "percent",
         "max_value": 80, "data_bar_2010": False},
        {"type": "top", "value": 5, "format": red},
        {"type": "bottom", "value": 15, "criteria": "%", "format": red},
        {"type": "average", "criteria": "above", "format": red},
        {"type": "average", "criteria": "below", "format": red},
        {"type": "average", "criteria": "equal or above", "format": red},
        {"type": "average", "criteria": "2 std dev below", "format": red},
        {"type": "formula", "criteria": "=$A1>5", "format": red},
        {"type": "icon_set", "icon_style": "3_arrows"},
        {"type": "icon_set", "icon_style": "5_ratings", "reverse_icons": True, "icons_only": True},
        {"type": "time_period", "criteria": "yesterday", "format": red},
        {"type": "time_period", "criteria": "last week", "format": red},
        {"type": "blanks", "format": red},
        {"type": "no_blanks", "format": red},
        {"type": "errors", "format": red},
        {"type": "no_errors", "format": red},
    ]
    for k, rule in enumerate(rules):
        ws.conditional_format(area(k), rule)

    fit = wb.add_worksheet("Fit")
    fit.set_landscape()
    fit.set_paper(9)
    fit.fit_to_pages(2, 3)
    fit.set_margins(left=0.5, right=0.6, top=1.1, bottom=1.2)
    fit.hide_gridlines(0)
    fit.print_row_col_headers()
    fit.center_horizontally()
    fit.center_vertically()
    fit.set_header('&L&"Arial,Bold"Left & <b>&C&12Page &P of &N&R&D &T', {"margin": 0.4})
    fit.set_footer("&CSheet &A &KFF0000red")
    fit.set_h_pagebreaks([20, 40])
    fit.set_v_pagebreaks([5])
    fit.set_tab_color("#FF0000")
    fit.set_zoom(150)
    fit.right_to_left()
    fit.write(0, 0, 1)

    scaled = wb.add_worksheet("Scaled")
    scaled.set_portrait()
    scaled.set_paper(1)
    scaled.set_print_scale(75)
    scaled.write(0, 0, 1)
    wb.close()


def by_openpyxl(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Rules"
    dxf = DifferentialStyle(font=Font(color="9C0006", italic=True), fill=PatternFill(bgColor="FFC7CE"))
    rules = [
        CellIsRule(operator="between", formula=["1", "10"], font=Font(color="9C0006")),
        CellIsRule(operator="lessThan", formula=["$B$1"], fill=PatternFill(bgColor="FFC7CE")),
        ColorScaleRule(start_type="min", start_color="FF0000", end_type="max", end_color="00FF00"),
        ColorScaleRule(start_type="num", start_value=1, start_color="F8696B", mid_type="percentile", mid_value=50,
                       mid_color="FFEB84", end_type="percent", end_value=90, end_color="63BE7B"),
        FormulaRule(formula=["ISBLANK(A1)"], stopIfTrue=True, fill=PatternFill(bgColor="FFC7CE")),
        DataBarRule(start_type="min", end_type="max", color="638EC6"),
        IconSetRule("4Arrows", "percent", [0, 25, 50, 75], reverse=True, showValue=False),
        Rule(type="timePeriod", timePeriod="thisMonth", dxf=dxf),
        Rule(type="containsText", operator="containsText", text="ok", dxf=dxf),
        Rule(type="duplicateValues", dxf=dxf),
        Rule(type="uniqueValues", dxf=dxf),
        Rule(type="top10", rank=3, percent=True, dxf=dxf),
        Rule(type="aboveAverage", aboveAverage=False, equalAverage=True, stdDev=1, dxf=dxf),
        Rule(type="containsErrors", dxf=dxf),
        Rule(type="notContainsBlanks", dxf=dxf),
    ]
    for k, rule in enumerate(rules):
        ws.conditional_formatting.add(area(k), rule)
    wb.save(path)


def unpack(path, writer):
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            base = os.path.basename(name)
            if name.startswith("xl/worksheets/sheet") or name == "xl/styles.xml":
                with open(os.path.join(out, f"{writer}-{base}"), "wb") as f:
                    f.write(z.read(name))


os.makedirs(out, exist_ok=True)
for writer, make in [("xlsxwriter", by_xlsxwriter), ("openpyxl", by_openpyxl)]:
    path = os.path.join(out, writer + ".xlsx")
    make(path)
    unpack(path, writer)
