#!/usr/bin/python3
"""Seeds for the package reader's and the drawing scene's fuzz targets.

package_seeds.py FUZZ_DIR writes small hand-built packages into
FUZZ_DIR/corpus/package-read (a drawing with a picture and a chart, an
external link, a macro project, pivot parts, an XML map, a damaged central
directory) and drawing parts into FUZZ_DIR/corpus/drawing-scene (the part,
a zero byte, its relationships).
"""
import io
import os
import sys
import zipfile

out = sys.argv[1]
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"


def rels(*items):
    body = "".join(
        f'<Relationship Id="{i}" Type="{REL}/{t}" Target="{g}"' + (' TargetMode="External"/>' if ext else "/>")
        for i, t, g, ext in items)
    return f'<?xml version="1.0"?><Relationships xmlns="{PKG}">{body}</Relationships>'


DRAWING = (f'<xdr:wsDr xmlns:xdr="{XDR}" xmlns:a="{A}" xmlns:r="{REL}">'
           '<xdr:twoCellAnchor editAs="oneCell"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>'
           '<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col>'
           '<xdr:colOff>5</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>-5</xdr:rowOff></xdr:to>'
           '<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="1" name="p"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill>'
           '<a:blip r:embed="rId1"/><a:srcRect l="10"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>'
           '<xdr:spPr><a:xfrm rot="60000" flipH="1"/><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr>'
           '</xdr:pic><xdr:clientData/></xdr:twoCellAnchor>'
           '<xdr:oneCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>9</xdr:row>'
           '<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx="100" cy="100"/><xdr:graphicFrame>'
           '<xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="c"/></xdr:nvGraphicFramePr></xdr:graphicFrame>'
           '<xdr:clientData fPrintsWithSheet="0"/></xdr:oneCellAnchor>'
           '<xdr:absoluteAnchor><xdr:pos x="-5" y="7"/><xdr:ext cx="1" cy="1"/><xdr:sp/><xdr:clientData/>'
           '</xdr:absoluteAnchor></xdr:wsDr>')
DRAWING_RELS = rels(("rId1", "image", "../media/image1.png", False), ("rId2", "chart", "../charts/chart1.xml", False),
                    ("rId3", "hyperlink", "https://example.org/", True))


def book(extra_parts, workbook_inner="", workbook_rels=(), sheet_inner="<sheetData/>", sheet_rels=(),
         main="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"):
    parts = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
                               'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
                               'package.relationships+xml"/><Default Extension="png" ContentType="image/png"/>'
                               '<Default Extension="xml" ContentType="application/xml"/><Override PartName='
                               f'"/xl/workbook.xml" ContentType="{main}"/></Types>',
        "_rels/.rels": rels(("rId1", "officeDocument", "xl/workbook.xml", False)),
        "xl/workbook.xml": f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="S" sheetId="1" '
                           f'r:id="rId1"/></sheets>{workbook_inner}</workbook>',
        "xl/_rels/workbook.xml.rels": rels(("rId1", "worksheet", "worksheets/sheet1.xml", False), *workbook_rels),
        "xl/worksheets/sheet1.xml": f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}">{sheet_inner}</worksheet>',
    }
    if sheet_rels:
        parts["xl/worksheets/_rels/sheet1.xml.rels"] = rels(*sheet_rels)
    parts.update(extra_parts)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(name, data)
    return buf.getvalue()


seeds = {
    "drawing.xlsx": book({"xl/drawings/drawing1.xml": DRAWING, "xl/drawings/_rels/drawing1.xml.rels": DRAWING_RELS,
                          "xl/media/image1.png": b"\x89PNG", "xl/charts/chart1.xml": "<c:chartSpace/>",
                          "xl/printerSettings/printerSettings1.bin": b"\0\1"},
                         sheet_inner='<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><f t="shared" '
                                     'ref="B1:B3" si="0">A1*2</f><v>0</v></c></row><row r="2"><c r="B2"><f t="shared" '
                                     'si="0"/></c></row></sheetData><drawing r:id="rId1"/>',
                         sheet_rels=[("rId1", "drawing", "../drawings/drawing1.xml", False),
                                     ("rId2", "printerSettings", "../printerSettings/printerSettings1.bin", False)],
                         workbook_rels=[("rId2", "sharedStrings", "sharedStrings.xml", False)]) ,
    "external.xlsx": book({"xl/externalLinks/externalLink1.xml":
                           f'<externalLink xmlns="{MAIN}" xmlns:r="{REL}"><externalBook r:id="rId1"><sheetNames>'
                           '<sheetName val="A"/></sheetNames><sheetDataSet><sheetData sheetId="0"><row r="1">'
                           '<cell r="A1"><v>3</v></cell><cell r="B1" t="e"><v>#N/A</v></cell></row></sheetData>'
                           '</sheetDataSet></externalBook></externalLink>',
                           "xl/externalLinks/_rels/externalLink1.xml.rels":
                           rels(("rId1", "externalLinkPath", "other.xlsx", True))},
                          workbook_inner='<externalReferences><externalReference r:id="rId2"/></externalReferences>'
                                         '<definedNames><definedName name="_xlnm.Print_Area" localSheetId="0">'
                                         'S!$A$1:$B$2</definedName></definedNames>',
                          workbook_rels=[("rId2", "externalLink", "externalLinks/externalLink1.xml", False)]),
    "macro.xlsm": book({"xl/vbaProject.bin": bytes(512), "xl/customXml/item1.xml": "<a/>",
                        "xl/xmlMaps.xml": "<MapInfo/>"},
                       workbook_inner='<workbookPr codeName="ThisWorkbook" date1904="1"/>',
                       workbook_rels=[("rId3", "vbaProject", "vbaProject.bin", False),
                                      ("rId4", "xmlMaps", "xmlMaps.xml", False)],
                       main="application/vnd.ms-excel.sheet.macroEnabled.main+xml"),
}
seeds["damaged-directory.xlsx"] = seeds["external.xlsx"][:-22]
corpus = os.path.join(out, "corpus", "package-read")
os.makedirs(corpus, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)

scenes = os.path.join(out, "corpus", "drawing-scene")
os.makedirs(scenes, exist_ok=True)
with open(os.path.join(scenes, "three-anchors"), "wb") as f:
    f.write(DRAWING.encode() + b"\0" + DRAWING_RELS.encode())
with open(os.path.join(scenes, "no-relationships"), "wb") as f:
    f.write(DRAWING.encode())
