#!/usr/bin/python3
"""Wraps a worksheet part and a styles part of ours into a minimal package and
prints what openpyxl reads back, one "key=value" line per fact.

wrap_and_read.py SHEET.xml STYLES.xml OUT.xlsx
"""
import sys
import zipfile

import openpyxl

sheet, styles, out = sys.argv[1:4]

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>"""

with zipfile.ZipFile(out, "w") as z:
    z.writestr("[Content_Types].xml", CONTENT_TYPES)
    z.writestr("_rels/.rels", ROOT_RELS)
    z.writestr("xl/workbook.xml", WORKBOOK)
    z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
    z.write(sheet, "xl/worksheets/sheet1.xml")
    z.write(styles, "xl/styles.xml")

ws = openpyxl.load_workbook(out).active


def rgb(color):
    return color.rgb if color is not None and isinstance(color.rgb, str) else "-"


def cfvos(items):
    return " ".join(f"{c.type}:{c.val}" if c.val is not None else c.type for c in items)


lines = []
for cf in ws.conditional_formatting:
    for rule in cf.rules:
        key = f"rule.{rule.priority}"
        lines.append(f"{key}.sqref={cf.sqref}")
        lines.append(f"{key}.type={rule.type}")
        if rule.operator:
            lines.append(f"{key}.operator={rule.operator}")
        for k, f in enumerate(rule.formula):
            lines.append(f"{key}.formula{k}={f}")
        for attr in ["text", "timePeriod", "rank", "percent", "bottom", "aboveAverage", "equalAverage", "stdDev",
                     "stopIfTrue"]:
            value = getattr(rule, attr, None)
            if value not in (None, False) or (attr == "aboveAverage" and value is not None):
                lines.append(f"{key}.{attr}={value}")
        if rule.dxf is not None:
            font, fill = rule.dxf.font, rule.dxf.fill
            if font is not None:
                lines.append(f"{key}.font={'b' if font.b else ''}{'i' if font.i else ''}:{rgb(font.color)}")
            if fill is not None:
                lines.append(f"{key}.fill={rgb(fill.bgColor)}")
        if rule.colorScale is not None:
            lines.append(f"{key}.cfvo={cfvos(rule.colorScale.cfvo)}")
            lines.append(f"{key}.colors={' '.join(rgb(c) for c in rule.colorScale.color)}")
        if rule.dataBar is not None:
            lines.append(f"{key}.cfvo={cfvos(rule.dataBar.cfvo)}")
            lines.append(f"{key}.colors={rgb(rule.dataBar.color)}")
        if rule.iconSet is not None:
            s = rule.iconSet
            lines.append(f"{key}.iconSet={s.iconSet} reverse={bool(s.reverse)} showValue={s.showValue}")
            lines.append(f"{key}.cfvo={cfvos(s.cfvo)}")

m = ws.page_margins
lines.append(f"margins={m.left} {m.right} {m.top} {m.bottom} {m.header} {m.footer}")
p = ws.page_setup
lines.append(f"setup={p.orientation} {p.paperSize} {p.scale} {p.fitToWidth} {p.fitToHeight}")
lines.append(f"fitToPage={ws.sheet_properties.pageSetUpPr.fitToPage if ws.sheet_properties.pageSetUpPr else None}")
o = ws.print_options
lines.append(f"options={o.headings} {o.gridLines} {o.horizontalCentered} {o.verticalCentered}")
for name in ["oddHeader", "oddFooter", "evenHeader", "firstFooter"]:
    hf = getattr(ws, name)
    lines.append(f"{name}={hf.left.text}|{hf.center.text}|{hf.right.text}")
lines.append(f"differentFirst={ws.HeaderFooter.differentFirst} differentOddEven={ws.HeaderFooter.differentOddEven}")
lines.append("rowBreaks=" + " ".join(str(b.id) for b in ws.row_breaks.brk))
lines.append("colBreaks=" + " ".join(str(b.id) for b in ws.col_breaks.brk))
print("\n".join(lines))
