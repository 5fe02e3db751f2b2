#!/usr/bin/python3
"""Writes the seeds of the sheet-drawing target: drawing parts with a shape,
a picture, a text box, a group and a chart, each followed by a NUL and a chart part.

    make_drawing_seeds.py"""
import os

NS = ('xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
      'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
      'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"')


def marker(tag, col, row):
    return (f"<xdr:{tag}><xdr:col>{col}</xdr:col><xdr:colOff>0</xdr:colOff>"
            f"<xdr:row>{row}</xdr:row><xdr:rowOff>9525</xdr:rowOff></xdr:{tag}>")


def anchor(body, c1=0, r1=0, c2=3, r2=4):
    return f"<xdr:twoCellAnchor>{marker('from', c1, r1)}{marker('to', c2, r2)}{body}<xdr:clientData/></xdr:twoCellAnchor>"


SHAPE = ('<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="2" name="Фигура 1"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>'
         '<a:xfrm rot="1800000" flipH="1"><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm>'
         '<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="3366CC"/></a:solidFill>'
         '<a:ln w="25400"><a:solidFill><a:srgbClr val="000000"/></a:solidFill><a:prstDash val="solid"/></a:ln>'
         '</xdr:spPr></xdr:sp>')
PICTURE = ('<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="3" name="Рисунок 2" descr="Логотип"/><xdr:cNvPicPr/></xdr:nvPicPr>'
           '<xdr:blipFill><a:blip r:embed="rId1"/><a:srcRect l="10000" r="-5000" t="20000"/>'
           '<a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:xfrm rot="5400000" flipV="1"/>'
           '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic>')
TEXT_BOX = ('<xdr:sp><xdr:nvSpPr><xdr:cNvPr id="4" name="Надпись 3"/><xdr:cNvSpPr txBox="1"/></xdr:nvSpPr>'
            '<xdr:spPr><a:prstGeom prst="rect"/></xdr:spPr><xdr:txBody><a:bodyPr/><a:p><a:r><a:t>Текст</a:t>'
            '</a:r></a:p></xdr:txBody></xdr:sp>')
GROUP = ('<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id="5" name="Группа 4"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr>'
         '<xdr:grpSpPr/>' + SHAPE + '</xdr:grpSp>')
CHART = ('<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id="6" name="Диаграмма 5"/><xdr:cNvGraphicFramePr/>'
         '</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData '
         'uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="rId2"/></a:graphicData>'
         '</a:graphic></xdr:graphicFrame>')
TITLED = (f'<c:chartSpace {NS}><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>Итоги</a:t></a:r></a:p>'
          '</c:rich></c:tx></c:title></c:chart></c:chartSpace>')


def seed(bodies, chart=""):
    return (f"<xdr:wsDr {NS}>" + "".join(bodies) + "</xdr:wsDr>\0" + chart).encode()


SEEDS = {
    "shape": seed([anchor(SHAPE)]),
    "picture": seed([anchor(PICTURE, 2, 1, 5, 6), anchor(PICTURE, 0, 0, 1, 1)]),
    "placeholders": seed([anchor(TEXT_BOX), anchor(GROUP, 4, 4, 6, 9)]),
    "chart": seed([anchor(CHART)], TITLED),
    "one-cell": seed(['<xdr:oneCellAnchor>' + marker('from', 1, 1) + '<xdr:ext cx="914400" cy="457200"/>' + SHAPE
                      + '<xdr:clientData fPrintsWithSheet="0"/></xdr:oneCellAnchor>',
                      '<xdr:absoluteAnchor><xdr:pos x="0" y="0"/><xdr:ext cx="914400" cy="0"/>' + PICTURE
                      + '<xdr:clientData/></xdr:absoluteAnchor>']),
}

folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "sheet-drawing")
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
