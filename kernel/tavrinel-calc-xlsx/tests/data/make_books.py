#!/usr/bin/python3
"""Workbooks for the worksheet readers' tests, written by independent tools.

make_books.py OUT writes OUT/openpyxl.xlsx (every side-model field, cells of
each kind, cell formats, comments and tables) and OUT/hand.xlsx, a small
hand-built package with what openpyxl does not write: shared formulas (one
master bottom-right of its area), cells and rows without "r", inline strings
holding "_xHHHH_" escapes and a cut one, cached values of every type.
"""
import datetime
import sys
import zipfile

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Alignment, Border, Color, Font, PatternFill, Protection, Side
from openpyxl.worksheet.filters import DateGroupItem, FilterColumn, Filters
from openpyxl.worksheet.table import Table, TableColumn, TableStyleInfo

out = sys.argv[1]


def layout(ws):
    ws.column_dimensions["A"].width = 8.43
    ws.column_dimensions["B"].width = 9.140625
    ws.column_dimensions["C"].width = 1
    ws.column_dimensions["D"].width = 20
    ws.column_dimensions["D"].hidden = True
    ws.column_dimensions.group("E", "G", outline_level=2, hidden=True)
    ws.column_dimensions["H"].collapsed = True
    ws.column_dimensions["H"].width = 12.5
    ws.row_dimensions[2].height = 30
    ws.row_dimensions[3].hidden = True
    ws.row_dimensions.group(5, 7, outline_level=3, hidden=True)
    ws.row_dimensions[8].collapsed = True
    ws.row_dimensions[9].height = 7.5
    ws.sheet_properties.outlinePr.summaryBelow = False
    ws.sheet_properties.outlinePr.summaryRight = False
    ws.freeze_panes = "C4"
    ws.merge_cells("A10:B11")
    ws.merge_cells("D10:D12")
    ws.protection.sheet = True
    ws.protection.password = "secret"
    for r in range(20, 31):
        ws.cell(r, 1, f"v{r % 3}")
        ws.cell(r, 2, datetime.date(2024, 3, r - 19))
        ws.cell(r, 3, r)
    ws.auto_filter.ref = "A20:C30"
    ws.auto_filter.filterColumn.append(FilterColumn(colId=0, filters=Filters(filter=["v1", "v2", "a & <b>"])))
    ws.auto_filter.filterColumn.append(FilterColumn(colId=1, filters=Filters(dateGroupItem=[
        DateGroupItem(year=2024, month=3, day=5, dateTimeGrouping="day"),
        DateGroupItem(year=2023, dateTimeGrouping="year"),
        DateGroupItem(year=2024, month=4, dateTimeGrouping="month")])))


def cells(ws):
    thin = Side(style="thin", color="FF00FF00")
    styles = [
        Font(bold=True),
        Font(name="Arial", size=10, italic=True, underline="double", color="FF0000FF"),
        Font(strike=True, color=Color(theme=4, tint=0.3999755851924192)),
        Font(color=Color(indexed=10), size=10.5),
    ]
    ws["A1"] = 1.5
    ws["A1"].font = styles[0]
    ws["B1"] = "text"
    ws["B1"].font = styles[1]
    ws["C1"] = True
    ws["C1"].fill = PatternFill("solid", fgColor=Color(theme=5, tint=-0.249977111117893))
    ws["D1"] = "#N/A"
    ws["D1"].font = styles[2]
    ws["E1"] = "=SUM(A1:A3)"
    ws["E1"].border = Border(left=thin, right=Side(style="mediumDashDot"), top=Side(style="double", color=Color(theme=1)),
                             bottom=Side(style="hair", color=Color(indexed=20)))
    ws["F1"] = -0.000125
    ws["F1"].alignment = Alignment(horizontal="centerContinuous", vertical="top", wrap_text=True, indent=3)
    ws["G1"] = "  padded  "
    ws["G1"].protection = Protection(locked=False, hidden=True)
    ws["H1"] = 1e300
    ws["H1"].font = styles[3]
    ws["I1"] = "=A1*2"
    ws["A2"] = "Кириллица и ελληνικά"
    ws["B2"] = 0
    ws["B2"].fill = PatternFill("gray125", fgColor="FFFF0000")
    ws["C2"] = False
    ws["D2"] = 45000
    ws["D2"].number_format = "yyyy-mm-dd"
    ws["E5"].font = styles[0]  # a styled blank
    ws["A1"].comment = Comment("Первая\nзаметка", "Анна")
    ws["C2"].comment = Comment("second note", "Bo")


def tables(ws):
    rows = [["Товар", "Кол-во", "Цена"], ["a", 1, 2.5], ["b", 2, 3.5], ["Итого", None, None]]
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row, start=1):
            ws.cell(r, c, v)
    t = Table(displayName="Продажи", ref="A1:C4", totalsRowCount=1)
    t.tableColumns = [TableColumn(id=1, name="Товар", totalsRowLabel="Итого"),
                      TableColumn(id=2, name="Кол-во", totalsRowFunction="sum"),
                      TableColumn(id=3, name="Цена", totalsRowFunction="average")]
    t.tableStyleInfo = TableStyleInfo(name="TableStyleLight9", showFirstColumn=True, showLastColumn=False,
                                      showRowStripes=True, showColumnStripes=False)
    ws.add_table(t)
    for r in range(1, 4):
        ws.cell(r, 6, r)
    g = Table(displayName="ΔΕΔΟΜΕΝΑ", ref="F1:F3")
    g._initialise_columns()
    g.tableColumns[0].name = "1"
    ws.add_table(g)


wb = openpyxl.Workbook()
layout(wb.active)
wb.active.title = "Layout"
cells(wb.create_sheet("Cells"))
tables(wb.create_sheet("Таблицы"))
wb.save(f"{out}/openpyxl.xlsx")

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
SHEET = f"""<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="{MAIN}"><sheetData>
<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:D3" si="0">A1*2+$A$1</f><v>4</v></c>
<c><f t="shared" si="0"/><v>6</v></c><c r="D1"><f t="shared" si="0"/></c></row>
<row><c r="A2"><v>2</v></c><c r="B2"><f t="shared" si="0"/></c><c r="C2"><f t="shared" si="0"/></c>
<c r="D2"><f t="shared" si="0"/></c></row>
<row r="3"><c r="A3"><v>3</v></c><c r="B3"><f t="shared" si="0"/></c><c r="C3"><f t="shared" si="0"/></c>
<c r="D3"><f t="shared" si="0"/></c></row>
<row r="5"><c r="E5"><f t="shared" si="1"/></c><c r="F5"><f t="shared" si="1"/></c></row>
<row r="6"><c r="E6"><f t="shared" si="1"/></c><c r="F6"><f t="shared" ref="E5:F6" si="1">SUM(A1:B2)+C$3</f></c></row>
<row r="8"><c r="A8" t="inlineStr"><is><t>_x0001_</t></is></c><c r="B8" t="inlineStr"><is><t>_x005F_x0041_</t></is></c>
<c r="C8" t="inlineStr"><is><t>cut _x00</t></is></c><c r="D8" t="inlineStr"><is><r><t>rich </t></r><r><t>run</t></r></is></c></row>
<row r="9"><c r="A9" t="str"><v> spaced </v></c><c r="B9" t="e"><v>#DIV/0!</v></c><c r="C9" t="b"><v>1</v></c>
<c r="D9" t="b"><v>0</v></c><c r="E9"><v>-1.25E-3</v></c><c r="F9" t="n"><v>1E+20</v></c></row>
<row><c><v>10</v></c><c><f>A10+1</f><v>11</v></c></row>
</sheetData></worksheet>"""
FILES = {
    "[Content_Types].xml": """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
</Types>""",
    "_rels/.rels": f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>""",
    "xl/workbook.xml": f"""<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Hand" sheetId="1" r:id="rId1"/></sheets></workbook>""",
    "xl/_rels/workbook.xml.rels": f"""<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/></Relationships>""",
    "xl/worksheets/sheet1.xml": SHEET,
}
with zipfile.ZipFile(f"{out}/hand.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in FILES.items():
        z.writestr(name, text)
