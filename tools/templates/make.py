#!/usr/bin/python3
"""Writes the word processor's 30 built-in templates as DOCX packages into
ui/tavrinel-write/model/templates/, the same 17 parts in each, every entry
DEFLATE-compressed, with fixed times so that a run gives the same bytes.
Needs Debian's python3 and python3-pil (the thumbnails)."""
import io
import os
import sys
import zipfile
from xml.sax.saxutils import escape

from PIL import Image, ImageDraw

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from content import A4, LETTER, TEMPLATES  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "ui", "tavrinel-write", "model", "templates")
STAMP = (2026, 10, 7, 0, 0, 0)
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
REL = "http://schemas.openxmlformats.org/package/2006/relationships"
DOC_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'

# Width, height, top, right, bottom, left; twips.
PAGES = {A4: (11906, 16838, 1134, 1134, 1134, 1134), LETTER: (12240, 15840, 1008, 1440, 1008, 1440)}

PARTS = [
    "[Content_Types].xml", "_rels/.rels", "customXml/_rels/item1.xml.rels", "customXml/item1.xml",
    "customXml/itemProps1.xml", "docProps/app.xml", "docProps/core.xml", "docProps/thumbnail.jpeg",
    "word/_rels/document.xml.rels", "word/document.xml", "word/fontTable.xml", "word/numbering.xml",
    "word/settings.xml", "word/styles.xml", "word/stylesWithEffects.xml", "word/theme/theme1.xml",
    "word/webSettings.xml",
]


def content_types():
    doc = "application/vnd.openxmlformats-officedocument"
    overrides = [
        ("/customXml/itemProps1.xml", f"{doc}.customXmlProperties+xml"),
        ("/word/document.xml", f"{doc}.wordprocessingml.document.main+xml"),
        ("/word/numbering.xml", f"{doc}.wordprocessingml.numbering+xml"),
        ("/word/styles.xml", f"{doc}.wordprocessingml.styles+xml"),
        ("/word/stylesWithEffects.xml", "application/vnd.ms-word.stylesWithEffects+xml"),
        ("/word/settings.xml", f"{doc}.wordprocessingml.settings+xml"),
        ("/word/webSettings.xml", f"{doc}.wordprocessingml.webSettings+xml"),
        ("/word/fontTable.xml", f"{doc}.wordprocessingml.fontTable+xml"),
        ("/word/theme/theme1.xml", f"{doc}.theme+xml"),
        ("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"),
        ("/docProps/app.xml", f"{doc}.extended-properties+xml"),
    ]
    return (HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="jpeg" ContentType="image/jpeg"/>'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            + "".join(f'<Override PartName="{p}" ContentType="{t}"/>' for p, t in overrides) + "</Types>")


def rels(rows):
    return (HEAD + f'<Relationships xmlns="{REL}">'
            + "".join(f'<Relationship Id="rId{i}" Type="{t}" Target="{target}"/>'
                      for i, (t, target) in enumerate(rows, 1)) + "</Relationships>")


def package_rels():
    return rels([
        (f"{DOC_REL}/officeDocument", "word/document.xml"),
        ("http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail",
         "docProps/thumbnail.jpeg"),
        ("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
         "docProps/core.xml"),
        (f"{DOC_REL}/extended-properties", "docProps/app.xml"),
    ])


def document_rels():
    return rels([
        (f"{DOC_REL}/customXml", "../customXml/item1.xml"),
        (f"{DOC_REL}/numbering", "numbering.xml"),
        (f"{DOC_REL}/styles", "styles.xml"),
        ("http://schemas.microsoft.com/office/2007/relationships/stylesWithEffects", "stylesWithEffects.xml"),
        (f"{DOC_REL}/settings", "settings.xml"),
        (f"{DOC_REL}/webSettings", "webSettings.xml"),
        (f"{DOC_REL}/fontTable", "fontTable.xml"),
        (f"{DOC_REL}/theme", "theme/theme1.xml"),
    ])


def custom_item():
    return (HEAD + '<b:Sources xmlns:b="http://schemas.openxmlformats.org/officeDocument/2006/bibliography" '
            'xmlns="http://schemas.openxmlformats.org/officeDocument/2006/bibliography" '
            'SelectedStyle="" StyleName="" Version="6"/>')


def custom_item_props(index):
    guid = "{7B2C4E1A-5D3F-4A6B-9C8D-%012X}" % (0x1E2F3A4B5C00 + index)
    return (HEAD + f'<ds:datastoreItem ds:itemID="{guid}" '
            'xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"><ds:schemaRefs>'
            '<ds:schemaRef ds:uri="http://schemas.openxmlformats.org/officeDocument/2006/bibliography"/>'
            '</ds:schemaRefs></ds:datastoreItem>')


def custom_item_rels():
    return rels([(f"{DOC_REL}/customXmlProps", "itemProps1.xml")])


def core(title, subject):
    return (HEAD + '<cp:coreProperties '
            'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:dcmitype="http://purl.org/dc/dcmitype/" '
            'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            f"<dc:title>{escape(title)}</dc:title><dc:subject>{escape(subject)}</dc:subject>"
            "<dc:creator>Quobrix</dc:creator><cp:keywords>editable-template</cp:keywords>"
            "<cp:lastModifiedBy>Quobrix</cp:lastModifiedBy><cp:revision>1</cp:revision>"
            '<dcterms:created xsi:type="dcterms:W3CDTF">2026-10-07T00:00:00Z</dcterms:created>'
            '<dcterms:modified xsi:type="dcterms:W3CDTF">2026-10-07T00:00:00Z</dcterms:modified>'
            "</cp:coreProperties>")


def app(words, characters, paragraphs):
    return (HEAD + '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" '
            'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
            "<Template>Normal</Template><TotalTime>0</TotalTime><Pages>1</Pages>"
            f"<Words>{words}</Words><Characters>{characters}</Characters><Application>Quobrix</Application>"
            f"<DocSecurity>0</DocSecurity><Lines>{paragraphs}</Lines><Paragraphs>{paragraphs}</Paragraphs>"
            "<ScaleCrop>false</ScaleCrop><Company></Company><LinksUpToDate>false</LinksUpToDate>"
            f"<CharactersWithSpaces>{characters + words}</CharactersWithSpaces>"
            "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged>"
            "<AppVersion>1.0000</AppVersion></Properties>")


def run(text, bold=False):
    props = "<w:rPr><w:b/><w:bCs/></w:rPr>" if bold else ""
    space = ' xml:space="preserve"' if text != text.strip() or "  " in text else ""
    return f"<w:r>{props}<w:t{space}>{escape(text)}</w:t></w:r>"


def paragraph(block, in_cell=False):
    kind = block[0]
    if kind == "title":
        return f'<w:p><w:pPr><w:pStyle w:val="Title"/></w:pPr>{run(block[1])}</w:p>'
    if kind == "h":
        return f'<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>{run(block[1])}</w:p>'
    if kind == "field":
        return f"<w:p>{run(block[1] + ': ', bold=True)}{run(block[2])}</w:p>"
    style = '<w:pPr><w:pStyle w:val="TableText"/></w:pPr>' if in_cell else ""
    return f"<w:p>{style}{run(block[1])}</w:p>"


def table(rows, text_width):
    columns = len(rows[0])
    width = text_width // columns
    grid = "".join(f'<w:gridCol w:w="{width}"/>' for _ in range(columns))
    out = [f'<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="{width * columns}" w:type="dxa"/>'
           '<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" '
           'w:noHBand="0" w:noVBand="1"/></w:tblPr>', f"<w:tblGrid>{grid}</w:tblGrid>"]
    for r, cells in enumerate(rows):
        out.append("<w:tr>" + ("<w:trPr><w:tblHeader/></w:trPr>" if r == 0 else ""))
        for text in cells:
            body = run(text, bold=r == 0) if text else ""
            out.append(f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr>'
                       f'<w:p><w:pPr><w:pStyle w:val="TableText"/></w:pPr>{body}</w:p></w:tc>')
        out.append("</w:tr>")
    out.append("</w:tbl>")
    return "".join(out)


def document(blocks, page):
    w, h, top, right, bottom, left = PAGES[page]
    body = []
    for b in blocks:
        if b[0] == "table":
            body.append(table(b[1], w - left - right))
            # A table is never the last thing before the section's end.
            body.append("<w:p/>") if b is blocks[-1] else None
        else:
            body.append(paragraph(b))
    return (HEAD + f'<w:document xmlns:w="{W}" xmlns:r="{R}"><w:body>' + "".join(body)
            + f'<w:sectPr><w:pgSz w:w="{w}" w:h="{h}"/>'
            f'<w:pgMar w:top="{top}" w:right="{right}" w:bottom="{bottom}" w:left="{left}" '
            'w:header="720" w:footer="720" w:gutter="0"/><w:cols w:space="708"/><w:docGrid w:linePitch="360"/>'
            "</w:sectPr></w:body></w:document>")


def styles(with_effects):
    extra = ' xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"' if with_effects else ""
    def style(kind, sid, name, body, default=False, based=None):
        d = ' w:default="1"' if default else ""
        b = f'<w:basedOn w:val="{based}"/>' if based else ""
        return f'<w:style w:type="{kind}"{d} w:styleId="{sid}"><w:name w:val="{name}"/>{b}{body}</w:style>'
    return (HEAD + f'<w:styles xmlns:w="{W}" xmlns:r="{R}"{extra}>'
            '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" '
            'w:eastAsia="Calibri" w:cs="Times New Roman"/><w:sz w:val="22"/><w:szCs w:val="22"/>'
            '<w:lang w:val="ru-RU" w:eastAsia="en-US" w:bidi="ar-SA"/></w:rPr></w:rPrDefault>'
            '<w:pPrDefault><w:pPr><w:spacing w:after="120" w:line="264" w:lineRule="auto"/></w:pPr>'
            "</w:pPrDefault></w:docDefaults>"
            + style("paragraph", "Normal", "Normal", "<w:qFormat/>", default=True)
            + style("paragraph", "Title", "Title",
                    '<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:spacing w:before="120" w:after="240"/></w:pPr>'
                    '<w:rPr><w:rFonts w:ascii="Cambria" w:hAnsi="Cambria"/><w:b/><w:color w:val="17365D"/>'
                    '<w:sz w:val="36"/><w:szCs w:val="36"/></w:rPr>', based="Normal")
            + style("paragraph", "Heading1", "heading 1",
                    '<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="200" '
                    'w:after="80"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:b/><w:color w:val="365F91"/>'
                    '<w:sz w:val="26"/><w:szCs w:val="26"/></w:rPr>', based="Normal")
            + style("paragraph", "TableText", "Table Text",
                    '<w:qFormat/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>',
                    based="Normal")
            + style("character", "DefaultParagraphFont", "Default Paragraph Font", "<w:uiPriority w:val=\"1\"/>",
                    default=True)
            + style("table", "TableNormal", "Normal Table",
                    '<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>'
                    '<w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/>'
                    '<w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr>', default=True)
            + style("table", "TableGrid", "Table Grid",
                    '<w:tblPr><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                    '<w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                    '<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                    '<w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                    '<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
                    '<w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tblBorders></w:tblPr>',
                    based="TableNormal")
            + style("numbering", "NoList", "No List", "", default=True)
            + "</w:styles>")


def font_table():
    def font(name, family, pitch):
        return (f'<w:font w:name="{name}"><w:charset w:val="CC"/><w:family w:val="{family}"/>'
                f'<w:pitch w:val="{pitch}"/></w:font>')
    return (HEAD + f'<w:fonts xmlns:w="{W}" xmlns:r="{R}">' + font("Calibri", "swiss", "variable")
            + font("Times New Roman", "roman", "variable") + font("Cambria", "roman", "variable") + "</w:fonts>")


def numbering():
    levels = "".join(
        f'<w:lvl w:ilvl="{i}"><w:start w:val="1"/><w:numFmt w:val="bullet"/><w:lvlText w:val="•"/>'
        f'<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="{720 * (i + 1)}" w:hanging="360"/></w:pPr></w:lvl>'
        for i in range(3))
    return (HEAD + f'<w:numbering xmlns:w="{W}" xmlns:r="{R}"><w:abstractNum w:abstractNumId="0">'
            f'<w:multiLevelType w:val="hybridMultilevel"/>{levels}</w:abstractNum>'
            '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>')


def settings():
    return (HEAD + f'<w:settings xmlns:w="{W}" xmlns:r="{R}"><w:zoom w:percent="100"/>'
            '<w:defaultTabStop w:val="708"/><w:characterSpacingControl w:val="doNotCompress"/>'
            '<w:compat><w:compatSetting w:name="compatibilityMode" w:uri="http://schemas.microsoft.com/office/word" '
            'w:val="15"/></w:compat><w:themeFontLang w:val="ru-RU"/><w:decimalSymbol w:val=","/>'
            '<w:listSeparator w:val=";"/></w:settings>')


def web_settings():
    return HEAD + f'<w:webSettings xmlns:w="{W}" xmlns:r="{R}"><w:optimizeForBrowser/><w:allowPNG/></w:webSettings>'


def theme():
    a = "http://schemas.openxmlformats.org/drawingml/2006/main"
    colours = [("dk1", '<a:sysClr val="windowText" lastClr="000000"/>'),
               ("lt1", '<a:sysClr val="window" lastClr="FFFFFF"/>'),
               ("dk2", '<a:srgbClr val="1F497D"/>'), ("lt2", '<a:srgbClr val="EEECE1"/>'),
               ("accent1", '<a:srgbClr val="4F81BD"/>'), ("accent2", '<a:srgbClr val="C0504D"/>'),
               ("accent3", '<a:srgbClr val="9BBB59"/>'), ("accent4", '<a:srgbClr val="8064A2"/>'),
               ("accent5", '<a:srgbClr val="4BACC6"/>'), ("accent6", '<a:srgbClr val="F79646"/>'),
               ("hlink", '<a:srgbClr val="0000FF"/>'), ("folHlink", '<a:srgbClr val="800080"/>')]
    scheme = "".join(f"<a:{n}>{c}</a:{n}>" for n, c in colours)
    fill = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    line = '<a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:prstDash val="solid"/></a:ln>'
    effect = "<a:effectStyle><a:effectLst/></a:effectStyle>"
    return (HEAD + f'<a:theme xmlns:a="{a}" name="Quobrix"><a:themeElements>'
            f'<a:clrScheme name="Quobrix">{scheme}</a:clrScheme>'
            '<a:fontScheme name="Quobrix"><a:majorFont><a:latin typeface="Cambria"/><a:ea typeface=""/>'
            '<a:cs typeface=""/></a:majorFont><a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/>'
            '<a:cs typeface=""/></a:minorFont></a:fontScheme>'
            f'<a:fmtScheme name="Quobrix"><a:fillStyleLst>{fill * 3}</a:fillStyleLst>'
            f"<a:lnStyleLst>{line * 3}</a:lnStyleLst><a:effectStyleLst>{effect * 3}</a:effectStyleLst>"
            f"<a:bgFillStyleLst>{fill * 3}</a:bgFillStyleLst></a:fmtScheme></a:themeElements>"
            "<a:objectDefaults/><a:extraClrSchemeLst/></a:theme>")


def thumbnail(blocks, page):
    w, h = (128, 181) if page == A4 else (128, 166)
    img = Image.new("RGB", (w, h), (255, 255, 255))
    draw = ImageDraw.Draw(img)
    draw.rectangle([0, 0, w - 1, h - 1], outline=(200, 204, 210))
    y = 14
    for b in blocks:
        if y > h - 16:
            break
        if b[0] == "title":
            draw.rectangle([12, y, w - 30, y + 6], fill=(23, 54, 93))
            y += 14
        elif b[0] == "h":
            draw.rectangle([12, y, w - 50, y + 4], fill=(54, 95, 145))
            y += 10
        elif b[0] == "table":
            rows, cols = len(b[1]), len(b[1][0])
            top = y
            for r in range(rows + 1):
                draw.line([12, top + r * 9, w - 12, top + r * 9], fill=(120, 120, 120))
            for c in range(cols + 1):
                x = 12 + c * (w - 24) // cols
                draw.line([x, top, x, top + rows * 9], fill=(120, 120, 120))
            y += rows * 9 + 8
        else:
            draw.rectangle([12, y, w - 12 - (len(b[-1]) % 5) * 8, y + 2], fill=(150, 155, 162))
            y += 8
    out = io.BytesIO()
    img.save(out, "JPEG", quality=85, optimize=False)
    return out.getvalue()


def counts(blocks):
    texts = []
    for b in blocks:
        if b[0] == "table":
            texts += [t for row in b[1] for t in row]
        else:
            texts.append("".join(b[1:]))
    words = sum(len(t.split()) for t in texts)
    return words, sum(len(t.replace(" ", "")) for t in texts), len(texts)


def package(index, row):
    ident, title, category, description, page, subject, blocks = row
    words, characters, paragraphs = counts(blocks)
    parts = {
        "[Content_Types].xml": content_types(),
        "_rels/.rels": package_rels(),
        "customXml/_rels/item1.xml.rels": custom_item_rels(),
        "customXml/item1.xml": custom_item(),
        "customXml/itemProps1.xml": custom_item_props(index),
        "docProps/app.xml": app(words, characters, paragraphs),
        "docProps/core.xml": core(title, subject),
        "docProps/thumbnail.jpeg": thumbnail(blocks, page),
        "word/_rels/document.xml.rels": document_rels(),
        "word/document.xml": document(blocks, page),
        "word/fontTable.xml": font_table(),
        "word/numbering.xml": numbering(),
        "word/settings.xml": settings(),
        "word/styles.xml": styles(False),
        "word/stylesWithEffects.xml": styles(True),
        "word/theme/theme1.xml": theme(),
        "word/webSettings.xml": web_settings(),
    }
    assert list(parts) == PARTS
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name in PARTS:
            info = zipfile.ZipInfo(name, STAMP)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            data = parts[name]
            z.writestr(info, data if isinstance(data, bytes) else data.encode("utf-8"), compresslevel=9)
    return out.getvalue()


def main():
    os.makedirs(OUT, exist_ok=True)
    for index, row in enumerate(TEMPLATES):
        # Files are named by catalogue row, which is the order the program
        # compiles them in.
        with open(os.path.join(OUT, f"{index:02d}.docx"), "wb") as f:
            f.write(package(index, row))

if __name__ == "__main__":
    main()
