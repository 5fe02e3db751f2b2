#!/usr/bin/python3
"""Writes drawing-kept.docx, and drawing-kept-strict.docx with the Strict
namespaces in its main part, into the folder given: python-docx's inline
pictures (one cropped, one used twice), then by hand a chart, a diagram, a
free-form and a hidden VML shape, an absolutely placed VML picture, an
embedded object, an equation, a linked picture, custom XML and a glossary,
so the pictures, kept inlines and kept parts can be checked independently."""
import io
import struct
import sys
import zipfile
import zlib
from pathlib import Path

import docx
from docx.shared import Emu

out = Path(sys.argv[1])


def png(w, h, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


d = docx.Document()
d.add_paragraph("pictures")
d.add_picture(io.BytesIO(png(4, 2, (255, 0, 0))), width=Emu(914400), height=Emu(457200))
d.add_picture(io.BytesIO(png(3, 3, (0, 0, 255))), width=Emu(300000))
d.add_picture(io.BytesIO(png(3, 3, (0, 0, 255))), width=Emu(600000))  # the same picture part again
d.add_paragraph("kept")
buf = io.BytesIO()
d.save(buf)

src = zipfile.ZipFile(buf)
files = {n: src.read(n) for n in src.namelist()}
doc = files["word/document.xml"].decode()
# Crop the first picture.
doc = doc.replace("<a:stretch>", '<a:srcRect l="25000" t="1000" r="12.5%" b="0"/><a:stretch>', 1)

NS = ('xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
      'xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" '
      'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
      'xmlns:w10="urn:schemas-microsoft-com:office:word" '
      'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" '
      'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"')


def drawing(inner, cx=1828800, cy=914400, anchor=False):
    if anchor:
        head = ('<wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="2" behindDoc="0" '
                'locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
                '<wp:positionH relativeFrom="column"><wp:align>center</wp:align></wp:positionH>'
                '<wp:positionV relativeFrom="paragraph"><wp:posOffset>12700</wp:posOffset></wp:positionV>')
        tail = "</wp:anchor>"
        wrap = '<wp:wrapTopAndBottom/>'
    else:
        head, tail, wrap = "<wp:inline>", "</wp:inline>", ""
    return (f'<w:r><w:drawing {NS}>{head}<wp:extent cx="{cx}" cy="{cy}"/>{wrap}<wp:docPr id="90" name="k"/>'
            f'<a:graphic><a:graphicData uri="x">{inner}</a:graphicData></a:graphic>{tail}</w:drawing></w:r>')


extra = (
    "<w:p>" + drawing('<c:chart r:id="rIdChart"/>', anchor=True) + "</w:p>"
    "<w:p>" + drawing('<dgm:relIds r:dm="rIdDm" r:lo="rIdLo" r:qs="rIdLo" r:cs="rIdDm"/>') + "</w:p>"
    "<w:p>" + drawing('<pic:pic><pic:blipFill><a:blip r:link="rIdLink"/></pic:blipFill></pic:pic>') + "</w:p>"
    f'<w:p><w:r><w:pict {NS}><v:shape style="width:72pt;height:36pt" path="m0,0l100,100e" '
    'strokecolor="red"/></w:pict></w:r></w:p>'
    f'<w:p><w:r><w:pict {NS}><v:rect style="width:72pt;height:36pt;visibility:hidden"/></w:pict></w:r></w:p>'
    f'<w:p><w:r><w:pict {NS}><v:shape style="position:absolute;margin-left:10pt;width:20pt;height:10pt">'
    '<v:imagedata r:id="rIdVmlPic" o:title=""/><w10:wrap type="square"/></v:shape></w:pict></w:r></w:p>'
    f'<w:p><w:r><w:object {NS}><v:shape style="width:40pt;height:20pt"><v:imagedata r:id="rIdVmlPic"/>'
    '</v:shape><o:OLEObject Type="Embed" ProgID="Package" ShapeID="_x0000_i1025" r:id="rIdOle"/></w:object></w:r></w:p>'
    f'<w:p><m:oMath {NS}><m:r><m:t>x=1</m:t></m:r></m:oMath></w:p>'
)
doc = doc.replace("<w:sectPr", extra + "<w:sectPr", 1)
files["word/document.xml"] = doc.encode()

R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
rels = files["word/_rels/document.xml.rels"].decode()
rels = rels.replace("</Relationships>",
                    f'<Relationship Id="rIdChart" Type="{R}/chart" Target="charts/chart1.xml"/>'
                    f'<Relationship Id="rIdDm" Type="{R}/diagramData" Target="diagrams/data1.xml"/>'
                    f'<Relationship Id="rIdLo" Type="{R}/diagramLayout" Target="diagrams/layout1.xml"/>'
                    f'<Relationship Id="rIdLink" Type="{R}/image" Target="http://example.org/linked.png" '
                    'TargetMode="External"/>'
                    f'<Relationship Id="rIdVmlPic" Type="{R}/image" Target="media/vml.png"/>'
                    f'<Relationship Id="rIdOle" Type="{R}/oleObject" Target="embeddings/object.bin"/>'
                    f'<Relationship Id="rIdCx" Type="{R}/customXml" Target="../customXml/item1.xml"/>'
                    f'<Relationship Id="rIdGl" Type="{R}/glossaryDocument" Target="glossary/document.xml"/>'
                    "</Relationships>")
files["word/_rels/document.xml.rels"] = rels.encode()
files["word/charts/chart1.xml"] = b'<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"/>'
files["word/charts/_rels/chart1.xml.rels"] = (
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    f'<Relationship Id="rId1" Type="{R}/package" Target="../embeddings/workbook.xlsx"/></Relationships>').encode()
files["word/embeddings/workbook.xlsx"] = b"PK-not-really"
files["word/diagrams/data1.xml"] = b"<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"
files["word/diagrams/layout1.xml"] = b"<dgm:layoutDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"
files["word/media/vml.png"] = png(2, 2, (0, 255, 0))
files["word/embeddings/object.bin"] = b"\xd0\xcf\x11\xe0 object"
files["customXml/item1.xml"] = b"<data>kept</data>"
files["word/glossary/document.xml"] = b"<w:glossaryDocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>"
ct = files["[Content_Types].xml"].decode()
ct = ct.replace("</Types>",
                '<Override PartName="/word/charts/chart1.xml" '
                'ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>'
                '<Override PartName="/customXml/Item1.xml" ContentType="application/xml"/>'
                '<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>'
                '<Default Extension="xlsx" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"/>'
                "</Types>")
files["[Content_Types].xml"] = ct.encode()
with zipfile.ZipFile(out / "drawing-kept.docx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in files.items():
        z.writestr(name, data)

# The same content under the Strict namespaces of the main part.
STRICT = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main": "http://purl.oclc.org/ooxml/wordprocessingml/main",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships":
        "http://purl.oclc.org/ooxml/officeDocument/relationships",
    "http://schemas.openxmlformats.org/officeDocument/2006/math": "http://purl.oclc.org/ooxml/officeDocument/math",
    "http://schemas.openxmlformats.org/drawingml/2006/main": "http://purl.oclc.org/ooxml/drawingml/main",
    "http://schemas.openxmlformats.org/drawingml/2006/picture": "http://purl.oclc.org/ooxml/drawingml/picture",
    "http://schemas.openxmlformats.org/drawingml/2006/chart": "http://purl.oclc.org/ooxml/drawingml/chart",
    "http://schemas.openxmlformats.org/drawingml/2006/diagram": "http://purl.oclc.org/ooxml/drawingml/diagram",
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing":
        "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing",
}
strict = files["word/document.xml"].decode()
for transitional, purl in STRICT.items():
    strict = strict.replace('"' + transitional + '"', '"' + purl + '"')
files["word/document.xml"] = strict.encode()
with zipfile.ZipFile(out / "drawing-kept-strict.docx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in files.items():
        z.writestr(name, data)
