#!/usr/bin/python3
"""Writes the workbooks the open-and-save benchmark uses, into the folder
given: million.xlsx (100,000 rows of 10 cells: numbers, shared strings, one
formula in ten cells, 5,000 number formats) and one-cell.xlsx (one number,
for the office suite's start-up). The package is written part by part, as
openpyxl's fast writer has no shared strings; openpyxl reads it back as a
check."""
import os
import random
import sys
import zipfile
from xml.sax.saxutils import escape

import openpyxl

ROWS = 100_000
FORMATS = 5_000
TEXTS = 20_000
WORDS = ("строка абзац документ таблица формула значение report value cell "
         "paragraph sheet style номер текст").split()
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"


def attr(text: str) -> str:
    return escape(text, {'"': "&quot;"})


def package(path: str, sheet: str, strings: list[str], codes: list[str]) -> None:
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Override PartName="/xl/workbook.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
             '<Override PartName="/xl/styles.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
             '<Override PartName="/xl/sharedStrings.xml" '
             'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
             '</Types>')
    rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="{PKG_REL}">'
            f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    workbook = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="{MAIN}" '
                f'xmlns:r="{REL}"><sheets><sheet name="Данные" sheetId="1" r:id="rId1"/></sheets></workbook>')
    book_rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="{PKG_REL}">'
                 f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                 f'<Relationship Id="rId2" Type="{REL}/styles" Target="styles.xml"/>'
                 f'<Relationship Id="rId3" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
                 '</Relationships>')
    formats = "".join(f'<numFmt numFmtId="{164 + i}" formatCode="{attr(c)}"/>' for i, c in enumerate(codes))
    xfs = '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>' + "".join(
        f'<xf numFmtId="{164 + i}" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
        for i in range(len(codes)))
    styles = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet xmlns="{MAIN}">'
              f'<numFmts count="{len(codes)}">{formats}</numFmts>'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="2"><fill><patternFill patternType="none"/></fill>'
              '<fill><patternFill patternType="gray125"/></fill></fills>'
              '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              f'<cellXfs count="{len(codes) + 1}">{xfs}</cellXfs>'
              '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
              '</styleSheet>')
    shared = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst xmlns="{MAIN}" '
              f'count="{len(strings)}" uniqueCount="{len(strings)}">' +
              "".join(f"<si><t>{escape(s)}</t></si>" for s in strings) + "</sst>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", book_rels)
        z.writestr("xl/styles.xml", styles)
        z.writestr("xl/sharedStrings.xml", shared)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def million(path: str, rng: random.Random) -> None:
    codes = [f'#,##0.{"0" * (1 + i % 6)} "u{i}"' for i in range(FORMATS)]
    strings = [" ".join(rng.choice(WORDS) for _ in range(3)) + f" {i}" for i in range(TEXTS)]
    rows = []
    for r in range(1, ROWS + 1):
        s = lambda: rng.randrange(TEXTS)
        rows.append(
            f'<row r="{r}"><c r="A{r}"><v>{r}</v></c><c r="B{r}" s="{1 + r % FORMATS}"><v>{rng.random() * 1e6!r}</v></c>'
            f'<c r="C{r}" t="s"><v>{s()}</v></c><c r="D{r}"><v>{rng.randint(-1000, 1000)}</v></c>'
            f'<c r="E{r}" t="s"><v>{s()}</v></c><c r="F{r}"><v>{rng.random()!r}</v></c>'
            f'<c r="G{r}" t="s"><v>{s()}</v></c><c r="H{r}"><v>{rng.random() * 100!r}</v></c>'
            f'<c r="I{r}"><v>{rng.randint(0, 1 << 30)}</v></c><c r="J{r}"><f>A{r}*D{r}+F{r}</f></c></row>')
    sheet = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="{MAIN}">'
             f'<dimension ref="A1:J{ROWS}"/><sheetData>' + "".join(rows) + "</sheetData></worksheet>")
    package(path, sheet, strings, codes)


def one_cell(path: str) -> None:
    sheet = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="{MAIN}">'
             '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>')
    package(path, sheet, ["x"], ["0.0"])


def check(path: str) -> None:
    book = openpyxl.load_workbook(path, read_only=True)
    sheet = book.worksheets[0]
    cells = sum(1 for row in sheet.iter_rows(values_only=True) for v in row if v is not None)
    if cells != ROWS * 10:
        sys.exit(f"{path}: {cells} cells read back")


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    million(os.path.join(folder, "million.xlsx"), random.Random(97))
    one_cell(os.path.join(folder, "one-cell.xlsx"))
    check(os.path.join(folder, "million.xlsx"))


if __name__ == "__main__":
    main()
