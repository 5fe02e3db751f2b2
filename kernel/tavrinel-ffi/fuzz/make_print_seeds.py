#!/usr/bin/python3
"""Writes the seeds of the sheet-print and header-footer targets: workbooks
from openpyxl and xlsxwriter with page setups, headers and footers, merges,
borders, fills, long texts and numbers, a picture, a chart, a text box and
shapes; and header and footer texts using every code.

    make_print_seeds.py"""
import io
import os

import openpyxl
import xlsxwriter
from openpyxl.drawing.image import Image as SheetImage
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def grid_book(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Печать"
    for r in range(1, 90):
        ws.cell(r, 1, f"строка {r}")
        ws.cell(r, 2, r * 1234.5678)
    ws["C3"] = "a long text that spills over the empty cells to its right"
    ws["D5"] = 12345678901234567890
    ws["E7"] = "wrapped text in a narrow cell"
    ws["E7"].alignment = Alignment(wrap_text=True, horizontal="center", vertical="top")
    ws.merge_cells("B10:D12")
    ws["B10"] = "merged"
    ws["B10"].fill = PatternFill("solid", fgColor="FFCC00")
    thin, dashed = Side(style="thin"), Side(style="dashDot", color="FF0000")
    ws["A14"].border = Border(left=thin, right=dashed, top=Side(style="double"), bottom=Side(style="hair"))
    ws["A15"].font = Font(name="Arial", size=14, bold=True, italic=True, underline="single", strike=True)
    ws.page_setup.orientation = "landscape"
    ws.page_setup.paperSize = 9
    ws.print_options.gridLines = True
    ws.print_options.headings = True
    ws.print_title_rows = "1:2"
    ws.oddHeader.center.text = "&A — &P из &N"
    ws.oddFooter.left.text = "&D &T"
    ws.oddFooter.right.text = "&F &&"
    ws.row_breaks.append(openpyxl.worksheet.pagebreak.Break(id=40))
    picture = io.BytesIO()
    Image.new("RGB", (40, 30), (200, 30, 60)).save(picture, "PNG")
    picture.seek(0)
    ws.add_image(SheetImage(picture), "F2")
    second = wb.create_sheet("Fit")
    for r in range(1, 30):
        for c in range(1, 30):
            second.cell(r, c, r * c)
    second.sheet_properties.pageSetUpPr.fitToPage = True
    second.page_setup.fitToWidth, second.page_setup.fitToHeight = 1, 0
    wb.save(path)


def drawings_book(path):
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("Drawings")
    for r in range(10):
        ws.write(r, 0, r)
    chart = wb.add_chart({"type": "column"})
    chart.add_series({"values": "=Drawings!$A$1:$A$10"})
    chart.set_title({"name": "Итоги"})
    ws.insert_chart("C2", chart)
    ws.insert_textbox("C20", "Надпись в рамке")
    ws.set_header("&L&A&C&P/&N&R&D")
    ws.set_footer("&C&T")
    ws.hide_gridlines(0)
    wb.close()


HEADERS = [
    b"\x00&P/&N",
    b"\x03&LLeft &P&CCentre &N&R&D &T\x00&A&F&&\x00even &P\x00even footer\x00first\x00first footer",
    b"\x04&D\x00&T",
    b"\x07&\"Arial,Bold\"&14big &Bbold&B &Iitalic&I &Uline&U &Sstrike&S &Xsup&X &Ysub&Y &K00FF00green",
    b"\x10   \x00&L   &C mid &R ",
    b"\xff" + "Колонтитул &P из &N — &A".encode() + b"\x00&&&&&\x00&",
]


def main():
    corpus = os.path.join(HERE, "corpus", "sheet-print")
    os.makedirs(corpus, exist_ok=True)
    grid_book(os.path.join(corpus, "grid.xlsx"))
    drawings_book(os.path.join(corpus, "drawings.xlsx"))
    corpus = os.path.join(HERE, "corpus", "header-footer")
    os.makedirs(corpus, exist_ok=True)
    for i, text in enumerate(HEADERS):
        with open(os.path.join(corpus, f"texts-{i}"), "wb") as f:
            f.write(text)


if __name__ == "__main__":
    main()
