"""A small package whose formulas the engine cannot all take (argv[1]: the
file made): cells that do not parse, a union of values, long and
control-character formulas, a name whose scope is no sheet and a name that
lists numbers. Built by hand, since no writer stores such formulas."""
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def cell(ref, formula, cached):
    return f'<c r="{ref}"><f>{esc(formula)}</f><v>{cached}</v></c>'


long_formula = "1+" * 60 + "SUM("  # 124 characters, does not parse
cells = [
    ("B3", "SUM(", 1),
    ("C3", "SUM((1,2))", 3),
    ("D3", "A1,B1", 4),
    ("E3", long_formula, 5),
    ("F3", "1+\t+", 6),
    ("G3", "SUM((A1,B1))", 7),
    ("H3", "(", 8),
    ("I3", ")", 9),
    ("J3", "1+*2", 10),
    ("K3", "SUM((\"a\",A1))", 11),
]
rows = "".join(cell(r, f, v) for r, f, v in cells)
sheet = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'
         f'<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row><row r="3">{rows}</row>'
         f'</sheetData></worksheet>')
workbook = (f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
            f'<sheet name="O\'Neil" sheetId="1" r:id="rId1"/><sheet name="Q1" sheetId="2" r:id="rId2"/></sheets>'
            '<definedNames><definedName name="Far" localSheetId="5">1</definedName>'
            '<definedName name="Nums">1,2</definedName>'
            '<definedName name="Name" localSheetId="1">SUM(</definedName>'
            '<definedName name="Good">\'O\'\'Neil\'!$A$1,\'O\'\'Neil\'!$B$1</definedName></definedNames></workbook>')
empty = f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData/></worksheet>'
rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
        f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
        f'<Relationship Id="rId2" Type="{REL}/worksheet" Target="worksheets/sheet2.xml"/></Relationships>')
root_rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
             f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
types = ('<?xml version="1.0" encoding="UTF-8"?>'
         '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
         '<Override PartName="/xl/worksheets/sheet2.xml" '
         'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("[Content_Types].xml", types)
    z.writestr("_rels/.rels", root_rels)
    z.writestr("xl/workbook.xml", workbook)
    z.writestr("xl/_rels/workbook.xml.rels", rels)
    z.writestr("xl/worksheets/sheet1.xml", sheet)
    z.writestr("xl/worksheets/sheet2.xml", empty)
