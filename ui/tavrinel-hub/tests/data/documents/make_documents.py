#!/usr/bin/python3
"""Writes the documents the preview and content workers are tried on into
the folder given: pages of three sizes, workbooks with hidden sheets, many
sheets, a long cell and many cells, and texts in DOCX and ODT. Prints, as
JSON, what an outside reader finds in them."""

import json
import os
import sys
import zipfile

import docx
from docx.shared import Emu, Pt
import openpyxl
from odf.opendocument import OpenDocumentText
from odf.text import P
from odf import teletype

out = sys.argv[1]
seen = {}


def page(name, width_pt, height_pt):
    d = docx.Document()
    s = d.sections[0]
    s.page_width = Emu(round(width_pt * 12700))
    s.page_height = Emu(round(height_pt * 12700))
    d.add_paragraph("Страница " + name)
    d.save(os.path.join(out, name))


page("letter.docx", 612, 792)
page("a4.docx", 595.276, 841.89)
page("a4-landscape.docx", 841.89, 595.276)

paragraphs = ["Первый абзац о бюджете.", "", "Second paragraph, with a tab\there.", "Последний."]
d = docx.Document()
for p in paragraphs:
    d.add_paragraph(p)
d.save(os.path.join(out, "text.docx"))
seen["text.docx"] = [p.text for p in docx.Document(os.path.join(out, "text.docx")).paragraphs]

odt = OpenDocumentText()
for p in paragraphs:
    para = P()
    teletype.addTextToElement(para, p)
    odt.text.addElement(para)
odt.save(os.path.join(out, "text.odt"))
from odf.opendocument import load
seen["text.odt"] = [teletype.extractText(p) for p in load(os.path.join(out, "text.odt")).getElementsByType(P)]

wb = openpyxl.Workbook()
hidden = wb.active
hidden.title = "Скрытый"
hidden["A1"] = "hidden text"
hidden.sheet_state = "hidden"
shown = wb.create_sheet("Данные")
for r in range(1, 15):
    for c in range(1, 7):
        shown.cell(r, c, f"r{r}c{c}" if (r + c) % 3 else r * 100 + c)
shown["B2"] = "слово"
wb.active = 1
wb.save(os.path.join(out, "grid.xlsx"))
book = openpyxl.load_workbook(os.path.join(out, "grid.xlsx"))
ws = [s for s in book.worksheets if s.sheet_state == "visible"][0]
seen["grid.xlsx"] = {"sheet": ws.title,
                     "cells": [["" if ws.cell(r, c).value is None else str(ws.cell(r, c).value)
                                for c in range(1, 6)] for r in range(1, 13)]}

wb = openpyxl.Workbook()
s = wb.active
s["A1"] = "a"
s["A2"] = "c"
s["B2"] = "d"
s["A3"] = None
s.cell(3, 2).value = None
# A formatted empty cell keeps row 3 in the used range.
s.cell(3, 1).number_format = "0.00"
s2 = wb.create_sheet("Скрытый")
s2["A1"] = "never"
s2.sheet_state = "hidden"
wb.save(os.path.join(out, "acd.xlsx"))

# openpyxl refuses to hide every sheet; the workbook part is edited after.
wb = openpyxl.Workbook()
wb.active["A1"] = "x"
wb.create_sheet("Второй")["A1"] = "y"
wb.save(os.path.join(out, "all-visible.xlsx"))
with zipfile.ZipFile(os.path.join(out, "all-visible.xlsx")) as src, \
        zipfile.ZipFile(os.path.join(out, "all-hidden.xlsx"), "w", zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "xl/workbook.xml":
            data = data.replace(b'state="visible"', b'state="hidden"')
        dst.writestr(item, data)
os.remove(os.path.join(out, "all-visible.xlsx"))

wb = openpyxl.Workbook()
wb.active["A1"] = "x" * 4097
wb.save(os.path.join(out, "long-cell.xlsx"))

# 4,097 sheets written as a bare package: openpyxl takes a minute for them.
SHEET = (b'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/'
         b'spreadsheetml/2006/main"><sheetData/></worksheet>')
with zipfile.ZipFile(os.path.join(out, "sheets-4097.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    n = 4097
    z.writestr("[Content_Types].xml",
               '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
               'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
               'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override '
               'PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.'
               'spreadsheetml.sheet.main+xml"/>' + "".join(
                   f'<Override PartName="/xl/worksheets/s{i}.xml" ContentType="application/vnd.openxmlformats-'
                   f'officedocument.spreadsheetml.worksheet+xml"/>' for i in range(n)) + "</Types>")
    z.writestr("_rels/.rels",
               '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
               'package/2006/relationships"><Relationship Id="r1" Type="http://schemas.openxmlformats.org/'
               'officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr("xl/workbook.xml",
               '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/'
               'spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/'
               'relationships"><sheets>' + "".join(
                   f'<sheet name="S{i}" sheetId="{i + 1}" r:id="r{i}"/>' for i in range(n)) + "</sheets></workbook>")
    z.writestr("xl/_rels/workbook.xml.rels",
               '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
               'package/2006/relationships">' + "".join(
                   f'<Relationship Id="r{i}" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
                   f'relationships/worksheet" Target="worksheets/s{i}.xml"/>' for i in range(n)) + "</Relationships>")
    for i in range(n):
        z.writestr(f"xl/worksheets/s{i}.xml", SHEET)

for rows in (1000, 1001):
    wb = openpyxl.Workbook(write_only=True)
    s = wb.create_sheet()
    for r in range(rows):
        s.append([r] * 50)
    wb.save(os.path.join(out, f"cells-{rows}.xlsx"))

with open(os.path.join(out, "raw.CSV"), "wb") as f:
    f.write("a;b\nв;г\n".encode())
with open(os.path.join(out, "exact.csv"), "wb") as f:
    f.write(b"x" * 2097152)
with open(os.path.join(out, "over.csv"), "wb") as f:
    f.write(b"x" * 2097153)
with open(os.path.join(out, "broken.docx"), "wb") as f:
    f.write(b"PK\x03\x04 not really")

print(json.dumps(seen, ensure_ascii=False))
