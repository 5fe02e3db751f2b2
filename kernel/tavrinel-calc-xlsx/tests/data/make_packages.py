#!/usr/bin/python3
"""Whole workbook packages for the package reader's reference tests.

make_packages.py OUT VBA_BIN writes into OUT:
  openpyxl.xlsx   sheets of every state, names of both scopes, hidden names,
                  print areas, custom and built-in number formats, a table;
  openpyxl.xltx   the same saved as a template;
  picture.xlsx    openpyxl's book with a 3 x 2 picture anchored at E7;
  keep_vba.xlsm   xlsxwriter's macro book re-saved by openpyxl with keep_vba;
  xlsxwriter.xlsm the 1904 date system, array and dynamic-array formulas,
                  sparklines, an image, a chart, a table and the macro project
                  VBA_BIN (a compound file the test builds);
  external.xlsx   a hand-built package with two external links and cached
                  values of each type;
  strict.xlsx     a hand-built package in the strict namespaces;
  pivot.xlsx      the openpyxl book with minimal hand-built pivot parts (table
                  definition, cache definition and records) on its first sheet.
"""
import base64
import os
import sys
import zipfile

import openpyxl
import xlsxwriter
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.table import Table, TableStyleInfo

out, vba = sys.argv[1], sys.argv[2]
PNG = base64.b64decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")


def openpyxl_book(path, template=False):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Данные"
    for r in range(1, 6):
        ws.cell(r, 1, r * 1.5).number_format = "0.000"
        ws.cell(r, 2, r).number_format = "0.00%"
        ws.cell(r, 3, "t%d" % r)
    ws["D1"] = 45000
    ws["D1"].number_format = "dd.mm.yyyy hh:mm"
    ws["D2"] = 7
    ws["D2"].number_format = "#,##0.00"
    ws["D3"] = 8
    ws["D3"].number_format = "@"
    ws["D4"] = 9
    ws["D4"].number_format = '[Red]#,##0" ₽";-#,##0" ₽"'
    tab = Table(displayName="Таблица1", ref="A1:C5")
    tab.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
    ws.add_table(tab)
    hidden = wb.create_sheet("Hidden")
    hidden.sheet_state = "hidden"
    hidden["A1"] = 1
    very = wb.create_sheet("Very")
    very.sheet_state = "veryHidden"
    very["A1"] = 2
    wb.create_sheet("Last")["B2"] = "x"
    wb.defined_names.append(DefinedName("Rate", attr_text="Данные!$A$1"))
    wb.defined_names.append(DefinedName("Local", localSheetId=1, attr_text="Hidden!$A$1"))
    wb.defined_names.append(DefinedName("Secret", hidden=True, attr_text="0.25"))
    wb.defined_names.append(DefinedName("Secret", localSheetId=3, hidden=True, attr_text="0.5"))
    ws.print_area = "A1:C5"
    wb["Last"].print_area = "B2:D9"
    wb.template = template
    wb.save(path)


def picture_book(path):
    from openpyxl.drawing.image import Image

    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = 1
    picture = Image(__import__("io").BytesIO(base64.b64decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAYAAACddGYaAAAAEklEQVR42mP8z8DwnwEIGGEMAC3sA/9q0mFDAAAAAElFTkSuQmCC")))
    ws.add_image(picture, "E7")
    wb.save(path)


def xlsxwriter_book(path):
    wb = xlsxwriter.Workbook(path, {"date_1904": True})
    wb.add_vba_project(vba)
    wb.set_vba_name("ЭтаКнига")
    ws = wb.add_worksheet("Отчёт")
    ws.set_vba_name("Лист1")
    money = wb.add_format({"num_format": "#,##0.00 [$₽-419]"})
    date = wb.add_format({"num_format": 14})
    for r in range(10):
        ws.write_number(r, 0, r + 1, money)
        ws.write_number(r, 1, (r * 7) % 5)
    ws.write_number(0, 2, 40000, date)
    ws.write_array_formula("C3:C4", "{=A1:A2*2}")
    ws.write_dynamic_array_formula("D1:D10", "=SORT(B1:B10)")
    ws.write_formula("E1", "=SUM(A1:A10)")
    ws.add_sparkline("F1", {"range": "Отчёт!A1:A10"})
    ws.insert_image("H2", "image.png", {"image_data": __import__("io").BytesIO(PNG), "x_offset": 5, "y_offset": 7})
    chart = wb.add_chart({"type": "line"})
    chart.add_series({"values": "='Отчёт'!$A$1:$A$10"})
    ws.insert_chart("H10", chart)
    ws.add_table("J1:K4", {"name": "Итоги", "columns": [{"header": "a"}, {"header": "b"}]})
    ws.print_area("A1:E10")
    ws.set_row(3, None, None, {"level": 1})
    wb.define_name("Отчёт!Локальное", "=Отчёт!$B$1")
    wb.define_name("Общее", "=Отчёт!$A$1:$A$10")
    second = wb.add_worksheet("Скрытый")
    second.hide()
    second.write_string(0, 0, "s")
    wb.close()


def strict_book(path):
    main = "http://purl.oclc.org/ooxml/spreadsheetml/main"
    rel = "http://purl.oclc.org/ooxml/officeDocument/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                               'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                               'package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
                               '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-'
                               'officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/'
                               'sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
                               'worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/'
                               'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
        "_rels/.rels": f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="http://purl.oclc.org/ooxml/'
                       'officeDocument/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<s:workbook xmlns:s="{main}" xmlns:q="{rel}"><s:workbookPr date1904="true"/><s:sheets>'
                           '<s:sheet name="Strict" sheetId="1" q:id="rId1"/><s:sheet name="Two" sheetId="2" '
                           'state="hidden" q:id="rId1"/></s:sheets><s:definedNames><s:definedName name="N" '
                           'localSheetId="1" hidden="1">Two!$A$1</s:definedName></s:definedNames></s:workbook>',
        "xl/_rels/workbook.xml.rels": f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="http://purl.oclc'
                                      '.org/ooxml/officeDocument/relationships/worksheet" Target="worksheets/'
                                      'sheet1.xml"/><Relationship Id="rId2" Type="http://purl.oclc.org/ooxml/'
                                      'officeDocument/relationships/styles" Target="styles.xml"/></Relationships>',
        "xl/styles.xml": f'<styleSheet xmlns="{main}"><numFmts count="1"><numFmt numFmtId="164" formatCode="0.0000"/>'
                         '</numFmts><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills '
                         'count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/>'
                         '</borders><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf '
                         'numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/><xf numFmtId="10" '
                         'fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs></styleSheet>',
        "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{main}"><sheetData><row r="1"><c r="A1" s="1"><v>1.5</v></c>'
                                    '<c r="B1" s="2"><v>0.25</v></c></row></sheetData></worksheet>',
    }
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def rewritten(path, edit):
    """The openpyxl book at PATH with its parts changed by EDIT(parts)."""
    openpyxl_book(path)
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    edit(parts)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)


def add_external_links(parts):
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    link_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"
    links = []
    for i, (target, sheets, cells) in enumerate([
            ("other.xlsx", ["Лист1", "Лист2"], '<sheetData sheetId="0"><row r="1"><cell r="A1"><v>3.25</v></cell>'
                                               '<cell r="B1" t="str"><v>текст</v></cell><cell r="C1" t="b"><v>1</v>'
                                               '</cell><cell r="D1" t="e"><v>#N/A</v></cell></row></sheetData>'
                                               '<sheetData sheetId="1"><row r="2"><cell r="B2"><v>-1</v></cell>'
                                               '</row></sheetData>'),
            ("file:///C:/data/third.xlsx", ["S"], '<sheetData sheetId="0"><row r="5"><cell r="E5"><v>12</v></cell>'
                                                  '</row></sheetData>')], start=1):
        names = "".join(f'<sheetName val="{s}"/>' for s in sheets)
        parts[f"xl/externalLinks/externalLink{i}.xml"] = (
            f'<externalLink xmlns="{main}" xmlns:r="{rel}"><externalBook r:id="rId1"><sheetNames>{names}</sheetNames>'
            f'<sheetDataSet>{cells}</sheetDataSet></externalBook></externalLink>').encode()
        parts[f"xl/externalLinks/_rels/externalLink{i}.xml.rels"] = (
            f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="{rel}/externalLinkPath" Target="{target}" '
            'TargetMode="External"/></Relationships>').encode()
        links.append(i)
    wb = parts["xl/workbook.xml"].decode()
    refs = "".join(f'<externalReference r:id="rIdX{i}"/>' for i in links)
    anchor = "<definedNames>" if "<definedNames>" in wb else "</workbook>"
    wb = wb.replace(anchor, f"<externalReferences>{refs}</externalReferences>" + anchor, 1)
    if 'xmlns:r=' not in wb.split(">", 2)[1]:
        wb = wb.replace("<workbook ", f'<workbook xmlns:r="{rel}" ', 1)
    parts["xl/workbook.xml"] = wb.encode()
    rels = parts["xl/_rels/workbook.xml.rels"].decode()
    more = "".join(f'<Relationship Id="rIdX{i}" Type="{rel}/externalLink" Target="externalLinks/externalLink{i}.xml"/>'
                   for i in links)
    parts["xl/_rels/workbook.xml.rels"] = rels.replace("</Relationships>", more + "</Relationships>").encode()
    ct = parts["[Content_Types].xml"].decode()
    more = "".join(f'<Override PartName="/xl/externalLinks/externalLink{i}.xml" ContentType="{link_type}"/>'
                   for i in links)
    parts["[Content_Types].xml"] = ct.replace("</Types>", more + "</Types>").encode()


def add_pivot_table(parts):
    main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = "http://schemas.openxmlformats.org/package/2006/relationships"
    ct = "application/vnd.openxmlformats-officedocument.spreadsheetml."
    parts["xl/pivotTables/pivotTable1.xml"] = (
        f'<pivotTableDefinition xmlns="{main}" name="P" cacheId="7" dataCaption="Values"><location ref="F1:G3" '
        'firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/><pivotFields count="1"><pivotField dataField="1"/>'
        '</pivotFields><dataFields count="1"><dataField fld="0" subtotal="sum"/></dataFields>'
        '</pivotTableDefinition>').encode()
    parts["xl/pivotTables/_rels/pivotTable1.xml.rels"] = (
        f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="{rel}/pivotCacheDefinition" '
        'Target="../pivotCache/pivotCacheDefinition1.xml"/></Relationships>').encode()
    parts["xl/pivotCache/pivotCacheDefinition1.xml"] = (
        f'<pivotCacheDefinition xmlns="{main}" xmlns:r="{rel}" r:id="rId1" recordCount="5"><cacheSource '
        'type="worksheet"><worksheetSource ref="A1:A5" sheet="Данные"/></cacheSource><cacheFields count="1">'
        '<cacheField name="A"><sharedItems containsNumber="1"/></cacheField></cacheFields>'
        '</pivotCacheDefinition>').encode()
    parts["xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels"] = (
        f'<Relationships xmlns="{pkg}"><Relationship Id="rId1" Type="{rel}/pivotCacheRecords" '
        'Target="pivotCacheRecords1.xml"/></Relationships>').encode()
    parts["xl/pivotCache/pivotCacheRecords1.xml"] = (
        f'<pivotCacheRecords xmlns="{main}" count="5">' + "".join(f'<r><n v="{i * 1.5}"/></r>' for i in range(1, 6)) +
        '</pivotCacheRecords>').encode()
    sheet_rels = "xl/worksheets/_rels/sheet1.xml.rels"
    old = parts.get(sheet_rels, f'<Relationships xmlns="{pkg}"></Relationships>'.encode()).decode()
    parts[sheet_rels] = old.replace("</Relationships>", f'<Relationship Id="rIdP1" Type="{rel}/pivotTable" '
                                    'Target="../pivotTables/pivotTable1.xml"/></Relationships>').encode()
    wb = parts["xl/workbook.xml"].decode()
    tail = "<calcPr" if "<calcPr" in wb else "</workbook>"
    wb = wb.replace(tail, '<pivotCaches><pivotCache cacheId="7" r:id="rIdP2"/></pivotCaches>' + tail, 1)
    if 'xmlns:r=' not in wb.split(">", 2)[1]:
        wb = wb.replace("<workbook ", f'<workbook xmlns:r="{rel}" ', 1)
    parts["xl/workbook.xml"] = wb.encode()
    rels = parts["xl/_rels/workbook.xml.rels"].decode()
    parts["xl/_rels/workbook.xml.rels"] = rels.replace(
        "</Relationships>", f'<Relationship Id="rIdP2" Type="{rel}/pivotCacheDefinition" '
        'Target="pivotCache/pivotCacheDefinition1.xml"/></Relationships>').encode()
    types = parts["[Content_Types].xml"].decode()
    parts["[Content_Types].xml"] = types.replace(
        "</Types>", f'<Override PartName="/xl/pivotTables/pivotTable1.xml" ContentType="{ct}pivotTable+xml"/>'
        f'<Override PartName="/xl/pivotCache/pivotCacheDefinition1.xml" ContentType="{ct}pivotCacheDefinition+xml"/>'
        f'<Override PartName="/xl/pivotCache/pivotCacheRecords1.xml" ContentType="{ct}pivotCacheRecords+xml"/>'
        "</Types>").encode()


os.makedirs(out, exist_ok=True)
openpyxl_book(os.path.join(out, "openpyxl.xlsx"))
openpyxl_book(os.path.join(out, "openpyxl.xltx"), template=True)
picture_book(os.path.join(out, "picture.xlsx"))
xlsxwriter_book(os.path.join(out, "xlsxwriter.xlsm"))
kept = openpyxl.load_workbook(os.path.join(out, "xlsxwriter.xlsm"), keep_vba=True)
kept.save(os.path.join(out, "keep_vba.xlsm"))
rewritten(os.path.join(out, "external.xlsx"), add_external_links)
strict_book(os.path.join(out, "strict.xlsx"))
rewritten(os.path.join(out, "pivot.xlsx"), add_pivot_table)
