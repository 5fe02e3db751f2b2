#!/usr/bin/python3
"""Writes the DOCX files of the round-trip corpus into the folder given
(this folder when none is):
  /usr/bin/python3 make_corpus.py [OUT_DIR]
"pd-*": what python-docx makes (runs, styles, lists, tables, sections,
headers and footers, pictures, breaks, document properties), some with a part
it cannot write added by hand (notes, comments, hyperlinks, fields);
"hw-*": markup written by hand the way Word writes it, where python-docx
cannot make it: ruby, floating VML pictures and groups, drawing canvases,
shapes, groups, ink and Word 2013 content inside mc:AlternateContent, text
whose white space is not preserved, plain and outline-numbered headings.
The files of LibreOffice's DOCX export are made by make_libreoffice_corpus.sh."""
import io
import struct
import sys
import zipfile
import zlib
from pathlib import Path

import docx
from docx.enum.section import WD_ORIENT, WD_SECTION
from docx.enum.style import WD_STYLE_TYPE
from docx.enum.table import WD_TABLE_ALIGNMENT
from docx.enum.text import WD_ALIGN_PARAGRAPH, WD_BREAK, WD_LINE_SPACING, WD_UNDERLINE
from docx.shared import Cm, Emu, Inches, Pt, RGBColor

out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
out.mkdir(parents=True, exist_ok=True)

# Fixed dates keep the files the same from one run to the next.
FIXED = (2024, 1, 1, 0, 0, 0)


def png(w, h, rgb):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(rgb) * w for _ in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_zip(name, files):
    with zipfile.ZipFile(out / name, "w", zipfile.ZIP_DEFLATED) as z:
        for part, data in files.items():
            info = zipfile.ZipInfo(part, FIXED)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data if isinstance(data, bytes) else data.encode())


def save(d, name, edit=None):
    """Saves a python-docx document, through `edit(files)` when given."""
    d.core_properties.created = d.core_properties.modified = __import__("datetime").datetime(2024, 1, 1)
    buf = io.BytesIO()
    d.save(buf)
    z = zipfile.ZipFile(buf)
    files = {n: z.read(n) for n in z.namelist()}
    if edit:
        edit(files)
    write_zip(name, files)


def text_of(files, name):
    return files[name].decode()


def add_rel(files, part, rid, kind, target, external=False):
    rels = part.rsplit("/", 1)
    rels_name = f"{rels[0]}/_rels/{rels[1]}.rels"
    mode = ' TargetMode="External"' if external else ""
    text = files[rels_name].decode()
    text = text.replace("</Relationships>",
                        f'<Relationship Id="{rid}" Type="{kind}" Target="{target}"{mode}/></Relationships>')
    files[rels_name] = text.encode()


def add_override(files, part, content_type):
    text = files["[Content_Types].xml"].decode()
    text = text.replace("</Types>", f'<Override PartName="/{part}" ContentType="{content_type}"/></Types>')
    files["[Content_Types].xml"] = text.encode()


def add_default(files, ext, content_type):
    text = files["[Content_Types].xml"].decode()
    if f'Extension="{ext}"' not in text:
        text = text.replace("</Types>", f'<Default Extension="{ext}" ContentType="{content_type}"/></Types>')
    files["[Content_Types].xml"] = text.encode()


def replace_in(files, part, old, new, count=1):
    text = files[part].decode()
    assert old in text, (part, old)
    files[part] = text.replace(old, new, count).encode()


R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WML = "application/vnd.openxmlformats-officedocument.wordprocessingml"

# ---------------------------------------------------------------------------
# python-docx documents


def pd_runs():
    d = docx.Document()
    p = d.add_paragraph()
    for text, setup in [("plain ", None), ("bold ", "bold"), ("italic ", "italic"), ("struck ", "strike"),
                        ("caps", "caps")]:
        r = p.add_run(text)
        if setup == "bold":
            r.bold = True
        elif setup == "italic":
            r.italic = True
        elif setup == "strike":
            r.font.strike = True
        elif setup == "caps":
            r.font.all_caps = True
    p = d.add_paragraph()
    r = p.add_run("double underline ")
    r.underline = WD_UNDERLINE.DOUBLE
    r = p.add_run("sized ")
    r.font.size = Pt(15)
    r = p.add_run("coloured ")
    r.font.color.rgb = RGBColor(0x20, 0x60, 0xA0)
    r = p.add_run("typeface")
    r.font.name = "Liberation Mono"
    d.add_paragraph("Кириллица, ελληνικά, עברית, 中文 and emoji \U0001F600")
    save(d, "pd-runs.docx")


def pd_paragraphs():
    d = docx.Document()
    for align in (WD_ALIGN_PARAGRAPH.LEFT, WD_ALIGN_PARAGRAPH.CENTER, WD_ALIGN_PARAGRAPH.RIGHT,
                  WD_ALIGN_PARAGRAPH.JUSTIFY):
        d.add_paragraph(f"aligned {align}").alignment = align
    p = d.add_paragraph("indented and spaced")
    f = p.paragraph_format
    f.left_indent, f.right_indent, f.first_line_indent = Cm(2), Cm(1), Cm(-0.5)
    f.space_before, f.space_after = Pt(6), Pt(18)
    p = d.add_paragraph("exact line height")
    p.paragraph_format.line_spacing = Pt(20)
    p = d.add_paragraph("at least")
    p.paragraph_format.line_spacing_rule = WD_LINE_SPACING.AT_LEAST
    p.paragraph_format.line_spacing = Pt(24)
    p = d.add_paragraph("double spaced, kept with the next")
    p.paragraph_format.line_spacing = 2.0
    p.paragraph_format.keep_with_next = True
    p.paragraph_format.page_break_before = True
    d.add_paragraph("")
    d.add_paragraph("after an empty paragraph")
    save(d, "pd-paragraphs.docx")


def pd_styles():
    d = docx.Document()
    base = d.styles.add_style("CorpusBase", WD_STYLE_TYPE.PARAGRAPH)
    base.font.size = Pt(12)
    base.paragraph_format.space_after = Pt(3)
    child = d.styles.add_style("CorpusChild", WD_STYLE_TYPE.PARAGRAPH)
    child.base_style = base
    child.font.italic = True
    marked = d.styles.add_style("CorpusMark", WD_STYLE_TYPE.CHARACTER)
    marked.font.bold = True
    d.add_paragraph("base style", style="CorpusBase")
    p = d.add_paragraph("child style ", style="CorpusChild")
    p.add_run("with a character style", style="CorpusMark")
    for name in ("Title", "Subtitle", "Quote", "Intense Quote", "Caption", "No Spacing"):
        d.add_paragraph(name.lower(), style=name)
    save(d, "pd-styles.docx")


def pd_lists():
    d = docx.Document()
    for style in ("List Bullet", "List Bullet", "List Bullet 2", "List Bullet 3", "List Number", "List Number",
                  "List Number 2", "List Continue", "List Paragraph"):
        d.add_paragraph(style.lower(), style=style)
    save(d, "pd-lists.docx")


def pd_tables():
    d = docx.Document()
    d.add_paragraph("grid")
    t = d.add_table(rows=3, cols=4)
    t.style = "Table Grid"
    t.alignment = WD_TABLE_ALIGNMENT.CENTER
    for r in range(3):
        for c in range(4):
            t.cell(r, c).text = f"{r}/{c}"
    t.cell(0, 0).merge(t.cell(0, 2))
    t.cell(1, 3).merge(t.cell(2, 3))
    d.add_paragraph("styled")
    t = d.add_table(rows=2, cols=2)
    t.style = "Light Grid Accent 1"
    t.cell(0, 0).text = "head"
    t.cell(1, 1).add_paragraph("second paragraph in a cell")
    inner = t.cell(1, 0).add_table(rows=1, cols=2)
    inner.cell(0, 0).text = "nested"
    inner.cell(0, 1).text = "table"
    d.add_paragraph("after")
    save(d, "pd-tables.docx")


def pd_sections():
    d = docx.Document()
    d.add_paragraph("portrait A4")
    s = d.sections[0]
    s.page_width, s.page_height = Cm(21), Cm(29.7)
    s.left_margin = s.right_margin = Cm(2)
    s2 = d.add_section(WD_SECTION.NEW_PAGE)
    s2.orientation = WD_ORIENT.LANDSCAPE
    s2.page_width, s2.page_height = Cm(29.7), Cm(21)
    d.add_paragraph("landscape")
    s3 = d.add_section(WD_SECTION.CONTINUOUS)
    s3.orientation = WD_ORIENT.PORTRAIT
    s3.page_width, s3.page_height = Inches(8.5), Inches(11)
    s3.top_margin, s3.bottom_margin, s3.gutter = Inches(1.5), Inches(0.5), Cm(0.5)
    d.add_paragraph("continuous letter")
    d.add_section(WD_SECTION.EVEN_PAGE)
    d.add_paragraph("even page")
    save(d, "pd-sections.docx")


def pd_headers():
    d = docx.Document()
    d.settings.odd_and_even_pages_header_footer = True
    s = d.sections[0]
    s.different_first_page_header_footer = True
    s.header.paragraphs[0].text = "default header"
    s.first_page_header.paragraphs[0].text = "first page header"
    s.even_page_header.paragraphs[0].text = "even page header"
    s.footer.paragraphs[0].text = "default footer"
    d.add_paragraph("first section")
    s2 = d.add_section()
    s2.header.is_linked_to_previous = False
    s2.header.paragraphs[0].text = "second header"
    d.add_paragraph("second section")
    save(d, "pd-headers.docx")


def pd_pictures():
    d = docx.Document()
    d.add_paragraph("three pictures, one part used twice")
    d.add_picture(io.BytesIO(png(4, 2, (200, 30, 30))), width=Emu(914400))
    d.add_picture(io.BytesIO(png(3, 3, (30, 30, 200))), width=Emu(457200))
    d.add_picture(io.BytesIO(png(3, 3, (30, 30, 200))), width=Emu(228600))
    p = d.add_paragraph("inline ")
    p.add_run().add_picture(io.BytesIO(png(2, 2, (30, 200, 30))), height=Emu(190500))
    p.add_run(" in a line")
    save(d, "pd-pictures.docx")


def pd_breaks():
    d = docx.Document()
    p = d.add_paragraph()
    p.add_run("line")
    p.add_run().add_break()
    p.add_run("after a line break\tand a tab")
    p.add_run().add_break(WD_BREAK.COLUMN)
    p.add_run("after a column break")
    p.add_run().add_break(WD_BREAK.PAGE)
    p.add_run("after a page break")
    d.add_page_break()
    d.add_paragraph("last page")
    save(d, "pd-breaks.docx")


def pd_properties():
    d = docx.Document()
    c = d.core_properties
    c.title, c.author, c.subject, c.keywords = "Корпус", "Tavrinel", "round trip", "docx, corpus"
    c.comments, c.category, c.revision = "kept on save", "tests", 3
    d.add_paragraph("a document with its properties")
    save(d, "pd-properties.docx")


def pd_long():
    d = docx.Document()
    for i in range(60):
        if i % 15 == 0:
            d.add_heading(f"Part {i // 15 + 1}", level=1)
        p = d.add_paragraph(f"Paragraph {i}: ")
        p.add_run("lorem ipsum dolor sit amet " * (1 + i % 4))
        if i % 7 == 0:
            p.add_run("bold tail").bold = True
    save(d, "pd-long.docx")


def pd_notes():
    """python-docx cannot write notes: the parts are added by hand."""
    d = docx.Document()
    d.add_paragraph("a footnote here").add_run(" and an endnote there")
    d.add_paragraph("second paragraph")

    def edit(files):
        replace_in(files, "word/document.xml", "a footnote here</w:t></w:r>",
                   'a footnote here</w:t></w:r><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr>'
                   '<w:footnoteReference w:id="1"/></w:r>')
        replace_in(files, "word/document.xml", "an endnote there</w:t></w:r>",
                   'an endnote there</w:t></w:r><w:r><w:endnoteReference w:id="1"/></w:r>')
        W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
        sep = ('<w:{0} w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:{0}>'
               '<w:{0} w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p>'
               '</w:{0}>')
        files["word/footnotes.xml"] = (
            f'<w:footnotes {W}>{sep.format("footnote")}<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r>'
            '<w:r><w:t xml:space="preserve"> The footnote.</w:t></w:r></w:p></w:footnote></w:footnotes>').encode()
        files["word/endnotes.xml"] = (
            f'<w:endnotes {W}>{sep.format("endnote")}<w:endnote w:id="1"><w:p><w:r><w:endnoteRef/></w:r>'
            '<w:r><w:t xml:space="preserve"> The endnote.</w:t></w:r></w:p></w:endnote></w:endnotes>').encode()
        add_rel(files, "word/document.xml", "rIdFn", f"{R}/footnotes", "footnotes.xml")
        add_rel(files, "word/document.xml", "rIdEn", f"{R}/endnotes", "endnotes.xml")
        add_override(files, "word/footnotes.xml", f"{WML}.footnotes+xml")
        add_override(files, "word/endnotes.xml", f"{WML}.endnotes+xml")

    save(d, "pd-notes.docx", edit)


def pd_comments():
    """python-docx cannot write comments: the part is added by hand."""
    d = docx.Document()
    d.add_paragraph("commented words and more")

    def edit(files):
        replace_in(files, "word/document.xml", "<w:r><w:t>commented words",
                   '<w:commentRangeStart w:id="0"/><w:r><w:t>commented words')
        replace_in(files, "word/document.xml", "</w:r></w:p>",
                   '</w:r><w:commentRangeEnd w:id="0"/><w:r><w:commentReference w:id="0"/></w:r></w:p>')
        W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
        files["word/comments.xml"] = (
            f'<w:comments {W}><w:comment w:id="0" w:author="Ольга" w:date="2024-01-02T03:04:05Z" w:initials="О">'
            '<w:p><w:r><w:annotationRef/></w:r><w:r><w:t>Is this right?</w:t></w:r></w:p></w:comment>'
            '</w:comments>').encode()
        add_rel(files, "word/document.xml", "rIdCm", f"{R}/comments", "comments.xml")
        add_override(files, "word/comments.xml", f"{WML}.comments+xml")

    save(d, "pd-comments.docx", edit)


def pd_links_fields():
    """Hyperlinks and fields, which python-docx has no calls for, by hand."""
    d = docx.Document()
    d.add_paragraph("LINKS")
    d.add_paragraph("FIELDS")

    def edit(files):
        replace_in(files, "word/document.xml", "<w:r><w:t>LINKS</w:t></w:r>",
                   '<w:r><w:t xml:space="preserve">see </w:t></w:r><w:hyperlink r:id="rIdLink" w:history="1">'
                   '<w:r><w:rPr><w:color w:val="0563C1"/><w:u w:val="single"/></w:rPr><w:t>the site</w:t></w:r>'
                   '</w:hyperlink><w:r><w:t xml:space="preserve"> or </w:t></w:r><w:bookmarkStart w:id="0" '
                   'w:name="target"/><w:hyperlink w:anchor="target"><w:r><w:t>the mark</w:t></w:r></w:hyperlink>'
                   '<w:bookmarkEnd w:id="0"/>')
        replace_in(files, "word/document.xml", "<w:r><w:t>FIELDS</w:t></w:r>",
                   '<w:r><w:t xml:space="preserve">page </w:t></w:r><w:fldSimple w:instr=" PAGE "><w:r><w:t>1'
                   '</w:t></w:r></w:fldSimple><w:r><w:t xml:space="preserve"> of </w:t></w:r>'
                   '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> NUMPAGES '
                   '</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r>'
                   '<w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t xml:space="preserve">, dated </w:t></w:r>'
                   '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> DATE \\@ '
                   '"yyyy-MM-dd" </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>'
                   '2024-01-01</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>')
        add_rel(files, "word/document.xml", "rIdLink", f"{R}/hyperlink", "https://example.org/a?b=c&amp;d", True)

    save(d, "pd-links-fields.docx", edit)


def pd_changes():
    """Tracked changes, by hand in a python-docx document."""
    d = docx.Document()
    d.add_paragraph("CHANGES")

    def edit(files):
        replace_in(files, "word/document.xml", "<w:r><w:t>CHANGES</w:t></w:r>",
                   '<w:r><w:t xml:space="preserve">kept </w:t></w:r><w:ins w:id="1" w:author="A" '
                   'w:date="2024-01-01T00:00:00Z"><w:r><w:t xml:space="preserve">inserted </w:t></w:r></w:ins>'
                   '<w:del w:id="2" w:author="B"><w:r><w:delText xml:space="preserve">deleted </w:delText></w:r>'
                   '</w:del><w:r><w:t>end</w:t></w:r>')

    save(d, "pd-changes.docx", edit)


# ---------------------------------------------------------------------------
# Markup written by hand, in packages of their own

ROOT_NS = (
    'xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas" '
    'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
    'xmlns:o="urn:schemas-microsoft-com:office:office" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
    'xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" '
    'xmlns:v="urn:schemas-microsoft-com:vml" '
    'xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing" '
    'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
    'xmlns:w10="urn:schemas-microsoft-com:office:word" '
    'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
    'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" '
    'xmlns:w15="http://schemas.microsoft.com/office/word/2012/wordml" '
    'xmlns:wpg="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup" '
    'xmlns:wpi="http://schemas.microsoft.com/office/word/2010/wordprocessingInk" '
    'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
    'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
    'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
    'mc:Ignorable="w14 w15 wp14"')

STYLES = (
    f'<w:styles {ROOT_NS}><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Liberation Serif" '
    'w:hAnsi="Liberation Serif" w:eastAsia="Noto Serif CJK JP"/><w:sz w:val="22"/><w:lang w:val="en-US" '
    'w:eastAsia="ja-JP"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="120"/></w:pPr>'
    '</w:pPrDefault></w:docDefaults>'
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>'
    '<w:style w:type="paragraph" w:styleId="Title"><w:name w:val="Title"/><w:basedOn w:val="Normal"/>'
    '<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:sz w:val="48"/></w:rPr>'
    '</w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/><w:basedOn w:val="Normal"/>'
    '<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="240"/><w:outlineLvl w:val="0"/>'
    '</w:pPr><w:rPr><w:b/><w:sz w:val="32"/></w:rPr></w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading2"><w:name w:val="heading 2"/><w:basedOn w:val="Normal"/>'
    '<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="200"/><w:outlineLvl w:val="1"/></w:pPr><w:rPr><w:b/><w:sz w:val="28"/></w:rPr>'
    '</w:style>'
    '<w:style w:type="paragraph" w:styleId="Heading3"><w:name w:val="heading 3"/><w:basedOn w:val="Normal"/>'
    '<w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before="160"/><w:outlineLvl w:val="2"/></w:pPr><w:rPr><w:b/><w:i/><w:sz w:val="24"/></w:rPr>'
    '</w:style>'
    '<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont"><w:name w:val="Default '
    'Paragraph Font"/></w:style></w:styles>')

SECT = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="850" w:bottom="1134" '
        'w:left="1701" w:header="708" w:footer="708" w:gutter="0"/><w:cols w:space="708"/></w:sectPr>')


class Package:
    """A minimal WordprocessingML package: a body, the styles above, and
    whatever parts, relationships and media a fixture adds."""

    def __init__(self, body, sect=SECT):
        self.document = f'<w:document {ROOT_NS}><w:body>{body}{sect}</w:body></w:document>'
        self.parts = {"word/styles.xml": STYLES}
        self.types = {"word/document.xml": f"{WML}.document.main+xml", "word/styles.xml": f"{WML}.styles+xml"}
        self.rels = {"word/document.xml": [("rIdStyles", f"{R}/styles", "styles.xml", False)]}
        self.defaults = {"png": "image/png", "jpeg": "image/jpeg"}

    def part(self, name, text, content_type=None, source="word/document.xml", kind=None, rid=None):
        self.parts[name] = text
        if content_type:
            self.types[name] = content_type
        if kind:
            self.rel(source, rid, kind, name.split("/", 1)[1] if name.startswith("word/") else "../" + name)

    def rel(self, source, rid, kind, target, external=False):
        self.rels.setdefault(source, []).append((rid, kind, target, external))

    def write(self, name):
        files = {}
        types = "".join(f'<Default Extension="{e}" ContentType="{t}"/>' for e, t in self.defaults.items())
        types += "".join(f'<Override PartName="/{p}" ContentType="{t}"/>' for p, t in self.types.items())
        files["[Content_Types].xml"] = (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            f'<Default Extension="xml" ContentType="application/xml"/>{types}</Types>')
        files["_rels/.rels"] = (
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            f'<Relationship Id="rId1" Type="{R}/officeDocument" Target="word/document.xml"/></Relationships>')
        files["word/document.xml"] = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' + self.document
        for part, text in self.parts.items():
            files[part] = text
        for source, rels in self.rels.items():
            folder, leaf = source.rsplit("/", 1)
            external = ' TargetMode="External"'
            lines = "".join(f'<Relationship Id="{i}" Type="{k}" Target="{t}"{external if x else ""}/>'
                            for i, k, t, x in rels)
            files[f"{folder}/_rels/{leaf}.rels"] = (
                '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                f"{lines}</Relationships>")
        write_zip(name, files)


def para(inner, ppr=""):
    return f"<w:p>{ppr}{inner}</w:p>"


def run(text, rpr=""):
    space = ' xml:space="preserve"' if text != text.strip() else ""
    return f"<w:r>{rpr}<w:t{space}>{text}</w:t></w:r>"


def ruby(base, reading, size=11):
    """A w:ruby run as Word writes it for a phonetic guide."""
    return ('<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/><w:hps w:val="{0}"/>'
            '<w:hpsRaise w:val="{1}"/><w:hpsBaseText w:val="{2}"/><w:lid w:val="ja-JP"/></w:rubyPr>'
            '<w:rt><w:r><w:rPr><w:rFonts w:hint="eastAsia"/><w:sz w:val="{0}"/></w:rPr><w:t>{3}</w:t></w:r></w:rt>'
            '<w:rubyBase><w:r><w:rPr><w:rFonts w:hint="eastAsia"/><w:sz w:val="{2}"/></w:rPr><w:t>{4}</w:t></w:r>'
            '</w:rubyBase></w:ruby></w:r>').format(size // 2, size + 7, size * 2, reading, base)


def hw_ruby():
    names = [("山田", "やまだ"), ("太郎", "たろう"), ("鈴木", "すずき"), ("花子", "はなこ")]
    line = "".join(ruby(b, r) + run("\u3000") for b, r in names)
    body = (para(ruby("東京", "とうきょう", 24), '<w:pPr><w:pStyle w:val="Title"/></w:pPr>') +
            para(line) +
            para(run("Text before ") + ruby("漢字", "かんじ") + run(" and after.")))
    Package(body).write("hw-ruby.docx")


PIC_RELS = f"{R}/image"


def hw_vml_pictures():
    floating = (
        '<w:r><w:pict><v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" o:preferrelative="t" '
        'path="m@4@5l@4@11@9@11@9@5xe" filled="f" stroked="f"><v:stroke joinstyle="miter"/>'
        '<v:path o:extrusionok="f" gradientshapeok="t" o:connecttype="rect"/><o:lock v:ext="edit" '
        'aspectratio="t"/></v:shapetype><v:shape id="Picture 1" o:spid="_x0000_s1026" type="#_x0000_t75" '
        'style="position:absolute;margin-left:36pt;margin-top:12pt;width:90pt;height:45pt;z-index:251659264;'
        'mso-position-horizontal-relative:margin;mso-position-vertical-relative:paragraph">'
        '<v:imagedata r:id="rIdFloat" o:title=""/><w10:wrap type="square"/></v:shape></w:pict></w:r>')
    behind = (
        '<w:r><w:pict><v:shape id="Picture 2" o:spid="_x0000_s1027" type="#_x0000_t75" '
        'style="position:absolute;left:0;text-align:left;margin-left:0;margin-top:0;width:60pt;height:60pt;'
        'z-index:-251658240;mso-position-horizontal:center;mso-position-horizontal-relative:page;'
        'mso-position-vertical:top;mso-position-vertical-relative:page"><v:imagedata r:id="rIdBehind" '
        'o:title=""/></v:shape></w:pict></w:r>')
    inline = ('<w:r><w:pict><v:shape id="Picture 3" type="#_x0000_t75" style="width:30pt;height:15pt">'
              '<v:imagedata r:id="rIdFloat" o:title=""/></v:shape></w:pict></w:r>')
    group = (
        '<w:r><w:pict><v:group id="Group 4" o:spid="_x0000_s1028" style="position:absolute;margin-left:200pt;'
        'margin-top:20pt;width:120pt;height:80pt;z-index:251660288" coordorigin="0,0" coordsize="1200,800">'
        '<v:shape id="Picture 5" o:spid="_x0000_s1029" type="#_x0000_t75" style="position:absolute;left:0;top:0;'
        'width:600;height:400"><v:imagedata r:id="rIdGroup" o:title=""/></v:shape>'
        '<v:rect id="Box 6" o:spid="_x0000_s1030" style="position:absolute;left:600;top:400;width:600;height:400" '
        'fillcolor="#ffc"><v:textbox><w:txbxContent><w:p><w:r><w:t>caption in a group</w:t></w:r></w:p>'
        '</w:txbxContent></v:textbox></v:rect><w10:wrap type="topAndBottom"/></v:group></w:pict></w:r>')
    body = (para(run("A floating picture at the margin: ") + floating) +
            para(run("One behind the text, centred on the page.") + behind) +
            para(run("An inline VML picture ") + inline + run(" in the line.")) +
            para(run("A floating group of a picture and a text box.") + group) +
            para(run("The end.")))
    p = Package(body)
    p.part("word/media/image1.png", png(6, 3, (220, 40, 40)))
    p.part("word/media/image2.png", png(4, 4, (40, 40, 220)))
    p.part("word/media/image3.png", png(5, 2, (40, 180, 40)))
    p.rel("word/document.xml", "rIdFloat", PIC_RELS, "media/image1.png")
    p.rel("word/document.xml", "rIdBehind", PIC_RELS, "media/image2.png")
    p.rel("word/document.xml", "rIdGroup", PIC_RELS, "media/image3.png")
    p.write("hw-vml-pictures.docx")


def hw_vml_group():
    """An inline VML picture, a floating one and a floating group of two,
    all placed on the page, the group through a coordinate space whose
    origin is not 0,0; solid colours, so a page picture shows each place."""
    page = "mso-position-horizontal-relative:page;mso-position-vertical-relative:page"
    inline = ('<w:r><w:pict><v:shape id="Picture 1" type="#_x0000_t75" style="width:40pt;height:20pt">'
              '<v:imagedata r:id="rIdRed" o:title=""/></v:shape></w:pict></w:r>')
    floating = ('<w:r><w:pict><v:shape id="Picture 2" o:spid="_x0000_s1026" type="#_x0000_t75" '
                f'style="position:absolute;margin-left:72pt;margin-top:300pt;width:60pt;height:30pt;z-index:1;{page}">'
                '<v:imagedata r:id="rIdGreen" o:title=""/></v:shape></w:pict></w:r>')
    group = ('<w:r><w:pict><v:group id="Group 3" o:spid="_x0000_s1027" style="position:absolute;margin-left:200pt;'
             f'margin-top:420pt;width:240pt;height:120pt;z-index:2;{page}" coordorigin="-100,50" '
             'coordsize="2400,1200"><v:shape id="Picture 4" o:spid="_x0000_s1028" type="#_x0000_t75" '
             'style="position:absolute;left:-100;top:50;width:1000;height:600"><v:imagedata r:id="rIdBlue" '
             'o:title=""/></v:shape><v:shape id="Picture 5" o:spid="_x0000_s1029" type="#_x0000_t75" '
             'style="position:absolute;left:1300;top:650;width:1000;height:600"><v:imagedata r:id="rIdOrange" '
             'o:title=""/></v:shape></v:group></w:pict></w:r>')
    body = (para(run("An inline picture ") + inline + run(" in the line.")) +
            para(run("A floating picture on the page.") + floating) +
            para(run("A floating group of two pictures.") + group) + para(run("The end.")))
    p = Package(body)
    for rid, name, rgb in (("rIdRed", "image1.png", (230, 20, 20)), ("rIdGreen", "image2.png", (20, 200, 20)),
                           ("rIdBlue", "image3.png", (20, 20, 230)), ("rIdOrange", "image4.png", (250, 150, 0))):
        p.part(f"word/media/{name}", png(40, 24, rgb))
        p.rel("word/document.xml", rid, PIC_RELS, f"media/{name}")
    p.write("hw-vml-group.docx")


def hw_vml_group_text_box():
    """A floating group of a picture and a text box whose content is a
    paragraph of text and a paragraph holding a picture of its own, placed
    through a coordinate space of 2000 by 1000 over 200 by 100 pt."""
    page = "mso-position-horizontal-relative:page;mso-position-vertical-relative:page"
    inner = ('<w:r><w:pict><v:shape id="Picture 3" type="#_x0000_t75" style="width:40pt;height:20pt">'
             '<v:imagedata r:id="rIdBlue" o:title=""/></v:shape></w:pict></w:r>')
    group = ('<w:r><w:pict><v:group id="Group 1" o:spid="_x0000_s1025" style="position:absolute;margin-left:100pt;'
             f'margin-top:300pt;width:200pt;height:100pt;z-index:1;{page}" coordorigin="0,0" coordsize="2000,1000">'
             '<v:shape id="Picture 2" o:spid="_x0000_s1026" type="#_x0000_t75" style="position:absolute;left:0;top:0;'
             'width:800;height:500"><v:imagedata r:id="rIdRed" o:title=""/></v:shape>'
             '<v:shape id="Text Box 4" o:spid="_x0000_s1027" type="#_x0000_t202" style="position:absolute;left:1000;'
             'top:0;width:1000;height:1000" fillcolor="#ffc" strokecolor="black"><v:textbox><w:txbxContent>'
             f'<w:p><w:r><w:t>Caption in the box</w:t></w:r></w:p><w:p>{inner}</w:p>'
             '</w:txbxContent></v:textbox></v:shape><w10:wrap type="topAndBottom"/></v:group></w:pict></w:r>')
    body = para(run("A floating group of a picture and a text box with a picture.") + group) + para(run("The end."))
    p = Package(body)
    for rid, name, rgb in (("rIdRed", "image1.png", (230, 20, 20)), ("rIdBlue", "image2.png", (20, 20, 230))):
        p.part(f"word/media/{name}", png(40, 24, rgb))
        p.rel("word/document.xml", rid, PIC_RELS, f"media/{name}")
    p.write("hw-vml-group-text-box.docx")


def inline_drawing(uri, inner, cx, cy, name, docpr=1):
    return (f'<w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="{cx}" cy="{cy}"/>'
            f'<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="{docpr}" name="{name}"/>'
            f'<wp:cNvGraphicFramePr/><a:graphic><a:graphicData uri="{uri}">{inner}</a:graphicData></a:graphic>'
            '</wp:inline></w:drawing>')


def anchor_drawing(uri, inner, cx, cy, name, docpr=1):
    return (f'<w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
            f'relativeHeight="251659264" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1" '
            f'wp14:anchorId="1A2B3C{docpr:02d}" wp14:editId="4D5E6F{docpr:02d}"><wp:simplePos x="0" y="0"/>'
            '<wp:positionH relativeFrom="column"><wp:posOffset>1143000</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="paragraph"><wp:posOffset>127000</wp:posOffset></wp:positionV>'
            f'<wp:extent cx="{cx}" cy="{cy}"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare '
            f'wrapText="bothSides"/><wp:docPr id="{docpr}" name="{name}"/><wp:cNvGraphicFramePr/><a:graphic>'
            f'<a:graphicData uri="{uri}">{inner}</a:graphicData></a:graphic>'
            '<wp14:sizeRelH relativeFrom="margin"><wp14:pctWidth>0</wp14:pctWidth></wp14:sizeRelH>'
            '<wp14:sizeRelV relativeFrom="margin"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV>'
            '</wp:anchor></w:drawing>')


def wsp(sid, name, x, y, cx, cy, geometry="rect", text=None, fill="FFF2CC"):
    body = ""
    if text:
        body = f'<wps:txbx><w:txbxContent><w:p><w:r><w:t>{text}</w:t></w:r></w:p></w:txbxContent></wps:txbx>'
    return (f'<wps:wsp><wps:cNvPr id="{sid}" name="{name}"/><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x="{x}" '
            f'y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm><a:prstGeom prst="{geometry}"><a:avLst/></a:prstGeom>'
            f'<a:solidFill><a:srgbClr val="{fill}"/></a:solidFill><a:ln w="12700"><a:solidFill><a:srgbClr '
            f'val="1F3864"/></a:solidFill></a:ln></wps:spPr>{body}<wps:bodyPr rot="0" vert="horz" wrap="square" '
            'lIns="91440" tIns="45720" rIns="91440" bIns="45720" anchor="t"/></wps:wsp>')


def pic(pid, name, rid, x, y, cx, cy):
    return (f'<pic:pic><pic:nvPicPr><pic:cNvPr id="{pid}" name="{name}"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="{rid}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            f'<pic:spPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>')


def alternate(requires, choice, fallback):
    return (f'<mc:AlternateContent><mc:Choice Requires="{requires}">{choice}</mc:Choice>'
            f'<mc:Fallback>{fallback}</mc:Fallback></mc:AlternateContent>')


CANVAS_URI = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"
SHAPE_URI = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"
GROUP_URI = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"


def canvas_run(rid):
    canvas = ("<wpc:wpc><wpc:bg/><wpc:whole/>" + wsp(2, "Rectangle 2", 228600, 114300, 1371600, 685800) +
              pic(3, "Picture 3", rid, 1828800, 114300, 914400, 685800) + "</wpc:wpc>")
    fallback = (
        '<w:pict><v:group id="Canvas 1" o:spid="_x0000_s1025" editas="canvas" style="width:252pt;height:72pt;'
        'mso-position-horizontal-relative:char;mso-position-vertical-relative:line" coordorigin="0,0" '
        'coordsize="32004,9144"><o:lock v:ext="edit" aspectratio="t"/><v:shape id="_x0000_s1026" '
        'type="#_x0000_t75" style="position:absolute;width:32004;height:9144;visibility:visible" filled="t">'
        '<v:fill o:detectmouseclick="t"/><v:path o:connecttype="none"/></v:shape><v:rect id="Rectangle 2" '
        'o:spid="_x0000_s1027" style="position:absolute;left:2286;top:1143;width:13716;height:6858" '
        'fillcolor="#fff2cc" strokecolor="#1f3864" strokeweight="1pt"/><v:shape id="Picture 3" '
        'o:spid="_x0000_s1028" type="#_x0000_t75" style="position:absolute;left:18288;top:1143;width:9144;'
        f'height:6858"><v:imagedata r:id="{rid}" o:title=""/></v:shape><w10:anchorlock/></v:group></w:pict>')
    return "<w:r><w:rPr><w:noProof/></w:rPr>" + alternate(
        "wpc", inline_drawing(CANVAS_URI, canvas, 3200400, 914400, "Canvas 1"), fallback) + "</w:r>"


def hw_header_canvas():
    header = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:hdr {ROOT_NS}>' +
              para(canvas_run("rIdHdrPic")) + para(run("Header text under the canvas")) + "</w:hdr>")
    sect = SECT.replace("<w:sectPr>", '<w:sectPr><w:headerReference w:type="default" r:id="rIdHdr"/>')
    p = Package(para(run("The body of a document whose header holds a drawing canvas.")), sect)
    p.part("word/header1.xml", header, f"{WML}.header+xml", kind=f"{R}/header", rid="rIdHdr")
    p.part("word/media/image1.png", png(4, 3, (240, 160, 20)))
    p.rel("word/header1.xml", "rIdHdrPic", PIC_RELS, "media/image1.png")
    p.write("hw-header-canvas.docx")


def hw_body_canvas():
    p = Package(para(run("A canvas in the body:")) + para(canvas_run("rIdPic")) + para(run("After it.")))
    p.part("word/media/image1.png", png(3, 3, (20, 160, 240)))
    p.rel("word/document.xml", "rIdPic", PIC_RELS, "media/image1.png")
    p.write("hw-body-canvas.docx")


def vml_rect(style, text=None, extra=""):
    box = ""
    if text:
        box = f'<v:textbox><w:txbxContent><w:p><w:r><w:t>{text}</w:t></w:r></w:p></w:txbxContent></v:textbox>'
    return (f'<w:pict><v:rect id="s" o:spid="_x0000_s1031" style="{style}" fillcolor="#fff2cc" '
            f'strokecolor="#1f3864" strokeweight="1pt"{extra}>{box}</v:rect></w:pict>')


def hw_wps_shapes():
    modelled = "<w:r>" + alternate(
        "wps", anchor_drawing(SHAPE_URI, wsp(1, "Text Box 1", 0, 0, 1828800, 457200, text="a text box shape"),
                              1828800, 457200, "Text Box 1", 1),
        vml_rect("position:absolute;margin-left:90pt;margin-top:10pt;width:144pt;height:36pt;z-index:251659264",
                 "a text box shape")) + "</w:r>"
    star = wsp(2, "Star 2", 0, 0, 914400, 914400, geometry="star5")
    kept = "<w:r>" + alternate(
        "wps", anchor_drawing(SHAPE_URI, star, 914400, 914400, "Star 2", 2),
        vml_rect("position:absolute;margin-left:90pt;margin-top:60pt;width:72pt;height:72pt;z-index:251660288")
    ) + "</w:r>"
    p = Package(para(run("A shape Word 2010 writes with its VML fallback.") + modelled) +
                para(run("A star, which no model here draws.") + kept) + para(run("After the shapes.")))
    p.write("hw-wps-shapes.docx")


def hw_wpg_group():
    group = ('<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2743200" '
             'cy="914400"/><a:chOff x="0" y="0"/><a:chExt cx="2743200" cy="914400"/></a:xfrm></wpg:grpSpPr>' +
             wsp(11, "Box 11", 0, 0, 1371600, 914400, text="left box") +
             wsp(12, "Oval 12", 1371600, 0, 1371600, 914400, geometry="ellipse", fill="DDEBF7") +
             "</wpg:wgp>")
    fallback = ('<w:pict><v:group id="Group 10" o:spid="_x0000_s1040" style="position:absolute;margin-left:0;'
                'margin-top:10pt;width:216pt;height:72pt;z-index:251661312" coordsize="2743200,914400">'
                '<v:rect id="Box 11" style="position:absolute;width:1371600;height:914400" fillcolor="#fff2cc">'
                '<v:textbox><w:txbxContent><w:p><w:r><w:t>left box</w:t></w:r></w:p></w:txbxContent>'
                '</v:textbox></v:rect><v:oval id="Oval 12" style="position:absolute;left:1371600;'
                'width:1371600;height:914400" fillcolor="#ddebf7"/></v:group></w:pict>')
    body = (para(run("A group of a box and an oval:") + "<w:r>" +
                 alternate("wpg", anchor_drawing(GROUP_URI, group, 2743200, 914400, "Group 10", 10), fallback) +
                 "</w:r>") + para(run("After the group.")))
    Package(body).write("hw-wpg-group.docx")


def hw_w14_ink():
    """Word 2010's ink: a content part in a w14 choice, a picture of it as the fallback."""
    ink = ('<w14:contentPart bwMode="auto" r:id="rIdInk"><w14:nvContentPartPr><w14:cNvPr id="5" name="Ink 5"/>'
           '<w14:cNvContentPartPr/></w14:nvContentPartPr><w14:xfrm><a:off x="0" y="0"/><a:ext cx="914400" '
           'cy="457200"/></w14:xfrm></w14:contentPart>')
    fallback = inline_drawing("http://schemas.openxmlformats.org/drawingml/2006/picture",
                              pic(5, "Ink 5", "rIdInkPic", 0, 0, 914400, 457200), 914400, 457200, "Ink 5", 5)
    body = (para(run("Handwriting: ") + "<w:r>" + alternate("w14", ink, fallback) + "</w:r>" + run(" (ink).")) +
            para(run("After the ink.")))
    p = Package(body)
    p.part("word/ink/ink1.xml",
           '<inkml:ink xmlns:inkml="http://www.w3.org/2003/InkML"><inkml:trace>0 0, 10 10, 20 5</inkml:trace>'
           '</inkml:ink>', "application/inkml+xml")
    p.rel("word/document.xml", "rIdInk", "http://schemas.microsoft.com/office/2011/relationships/ink",
          "ink/ink1.xml")
    p.part("word/media/image1.png", png(6, 3, (0, 0, 0)))
    p.rel("word/document.xml", "rIdInkPic", PIC_RELS, "media/image1.png")
    p.write("hw-w14-ink.docx")


def hw_w15_choice():
    """A w15 choice in a run with a plain text fallback."""
    choice = '<w15:webExtensionLinked/><w:t>linked</w:t>'
    body = (para(run("Before ") + "<w:r>" + alternate("w15", choice, "<w:t>fallback text</w:t>") + "</w:r>" +
                 run(" after.")) + para(run("Second paragraph.")))
    Package(body).write("hw-w15-choice.docx")


def hw_spaces():
    body = (para(run("Unpreserved:") + "<w:r><w:t>  leading and trailing  </w:t></w:r>" + run("|")) +
            para("<w:r><w:t xml:space=\"preserve\">  preserved  </w:t></w:r>" + run("|")) +
            para("<w:r><w:t>word </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t> bold</w:t></w:r>") +
            para("<w:r><w:t>inner   spaces stay</w:t></w:r>") +
            para("<w:r><w:t>\n   </w:t></w:r><w:r><w:t>only white space before</w:t></w:r>") +
            para('<w:ins w:id="1" w:author="A"><w:r><w:t> inserted </w:t></w:r></w:ins>'
                 '<w:del w:id="2" w:author="A"><w:r><w:delText> deleted </w:delText></w:r></w:del>'))
    Package(body).write("hw-spaces.docx")


def heading(text, style, num=None):
    numpr = f'<w:numPr><w:ilvl w:val="{num[1]}"/><w:numId w:val="{num[0]}"/></w:numPr>' if num else ""
    return para(run(text), f'<w:pPr><w:pStyle w:val="{style}"/>{numpr}</w:pPr>')


def hw_headings_plain():
    body = (heading("Introduction", "Heading1") + para(run("Body text.")) + heading("Background", "Heading2") +
            para(run("More text.")) + heading("Details", "Heading3") + heading("Conclusion", "Heading1"))
    Package(body).write("hw-headings-plain.docx")


def outline_numbering(levels=3, linked=3):
    """Decimal outline levels, the first `linked` tied to heading styles."""
    def link(i):
        return f'<w:pStyle w:val="Heading{i + 1}"/>' if i < linked else ""

    lvls = "".join(
        f'<w:lvl w:ilvl="{i}"><w:start w:val="1"/><w:numFmt w:val="decimal"/>{link(i)}'
        f'<w:lvlText w:val="{".".join(f"%{k + 1}" for k in range(i + 1))}."/><w:lvlJc w:val="left"/><w:pPr>'
        f'<w:ind w:left="{432 + 144 * i}" w:hanging="{432 + 144 * i}"/></w:pPr></w:lvl>' for i in range(levels))
    return (f'<w:numbering {ROOT_NS}><w:abstractNum w:abstractNumId="0"><w:multiLevelType w:val="multilevel"/>'
            f'{lvls}</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num></w:numbering>')


def numbered_styles(numbered):
    text = STYLES
    for i in numbered:
        text = text.replace(f'<w:outlineLvl w:val="{i}"/>',
                            f'<w:numPr><w:ilvl w:val="{i}"/><w:numId w:val="1"/></w:numPr><w:outlineLvl w:val="{i}"/>')
    return text


def hw_headings_outline():
    body = (heading("Introduction", "Heading1") + para(run("Body text.")) + heading("Scope", "Heading2") +
            heading("Terms", "Heading2") + heading("Method", "Heading1") + heading("Setup", "Heading2") +
            para(run("The end.")))
    p = Package(body)
    p.parts["word/styles.xml"] = numbered_styles([0, 1])
    p.part("word/numbering.xml", outline_numbering(), f"{WML}.numbering+xml", kind=f"{R}/numbering",
           rid="rIdNum")
    p.write("hw-headings-outline.docx")


def hw_headings_mixed():
    """Numbered first and second levels, an unnumbered third level and a
    heading style used without its number."""
    body = (heading("Chapter", "Heading1") + heading("Section", "Heading2") + heading("Unnumbered detail", "Heading3") +
            para(run("text")) + heading("Appendix, no number", "Heading1", (0, 0)) + heading("Next", "Heading1"))
    p = Package(body)
    p.parts["word/styles.xml"] = numbered_styles([0, 1])
    p.part("word/numbering.xml", outline_numbering(linked=2), f"{WML}.numbering+xml", kind=f"{R}/numbering",
           rid="rIdNum")
    p.write("hw-headings-mixed.docx")


def hw_headings_own_styles():
    """Headings whose outline comes from the file's own styles: a numbered
    heading style, a custom style with only an outline level, a paragraph
    with a direct outline level and no style, and direct numbering over a
    heading style that has none."""
    titre = ('<w:style w:type="paragraph" w:customStyle="1" w:styleId="Titre3"><w:name w:val="Titre 3"/>'
             '<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/>'
             '<w:outlineLvl w:val="2"/></w:pPr><w:rPr><w:i/></w:rPr></w:style>')
    body = (heading("Chapitre", "Heading1") + para(run("Texte.")) + heading("Partie", "Heading2") +
            heading("Sous-partie", "Titre3") + para(run("Sans style"), '<w:pPr><w:outlineLvl w:val="1"/></w:pPr>') +
            heading("Annexe", "Heading3", (1, 2)) + heading("Suite", "Heading1"))
    p = Package(body)
    p.parts["word/styles.xml"] = numbered_styles([0, 1]).replace("</w:styles>", titre + "</w:styles>")
    p.part("word/numbering.xml", outline_numbering(linked=2), f"{WML}.numbering+xml", kind=f"{R}/numbering",
           rid="rIdNum")
    p.write("hw-headings-own-styles.docx")


def hw_emoji_symbols():
    """Word 2016's emoji: a w16se symbol with the character as the fallback."""
    sym = ('<w:r>' + alternate('w16se', '<w16se:symEx w16se:font="Segoe UI Emoji" w16se:char="1F600"/>',
                               '<w:t>\U0001F600</w:t>') + '</w:r>')
    body = para(run("Smile ") + sym + run(" please."))
    pkg = Package(body)
    pkg.document = pkg.document.replace(
        'mc:Ignorable="w14 w15 wp14"',
        'xmlns:w16se="http://schemas.microsoft.com/office/word/2015/wordml/symex" mc:Ignorable="w14 w15 wp14 w16se"')
    pkg.write("hw-emoji-symbols.docx")


def hw_vml_after_anchors():
    """A VML text box that defines its shape type, as Word writes the type's
    first use, read into the model and so written back as a DrawingML anchor;
    then a floating VML group, kept whole, whose text boxes name that type."""
    page = "mso-position-horizontal-relative:page;mso-position-vertical-relative:page"
    shapetype = ('<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe">'
                 '<v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>')

    def box(sid, style, text):
        return (f'<v:shape id="Text Box {sid}" o:spid="_x0000_s10{sid}" type="#_x0000_t202" style="{style}" '
                'fillcolor="#ffc" strokecolor="black"><v:textbox><w:txbxContent>'
                f'<w:p><w:r><w:t>{text}</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape>')
    first = ('<w:r><w:pict>' + shapetype +
             box(25, f"position:absolute;margin-left:72pt;margin-top:100pt;width:150pt;height:40pt;z-index:1;{page}",
                 "First box") + '</w:pict></w:r>')
    group = ('<w:r><w:pict><v:group id="Group 1" o:spid="_x0000_s1030" style="position:absolute;margin-left:72pt;'
             f'margin-top:300pt;width:300pt;height:100pt;z-index:2;{page}" coordorigin="0,0" coordsize="3000,1000">' +
             box(31, "position:absolute;left:0;top:0;width:1400;height:1000", "Group box one") +
             box(32, "position:absolute;left:1600;top:0;width:1400;height:1000", "Group box two") +
             '<v:oval id="Oval 3" o:spid="_x0000_s1033" style="position:absolute;left:1400;top:400;width:200;height:200"'
             ' fillcolor="#1f3864"/></v:group></w:pict></w:r>')
    body = para(run("A text box first.") + first) + para(run("Then a group of two boxes.") + group) + para(
        run("The end."))
    Package(body).write("hw-vml-after-anchors.docx")


def hw_symbol_fonts():
    """Symbols of fonts that have no Unicode reading here, as Word's Insert Symbol
    writes them: a w:sym in a run whose own face is a text face."""
    def sym(font, code):
        return f'<w:r><w:rPr><w:rFonts w:ascii="Verdana" w:hAnsi="Verdana"/></w:rPr><w:sym w:font="{font}" w:char="{code}"/></w:r>'
    verdana = '<w:rPr><w:rFonts w:ascii="Verdana" w:hAnsi="Verdana"/></w:rPr>'
    body = (para(run("Boxes ", verdana) + sym("Wingdings 2", "F052") + sym("Wingdings 2", "F0A3") +
                 sym("Wingdings 2", "F097") + run(" done.", verdana)) +
            para(run("Arrows ", verdana) + sym("Wingdings 3", "F075") + sym("Wingdings 3", "F066") +
                 run(" and ", verdana) + sym("Webdings", "F061") + sym("Webdings", "F034")))
    Package(body).write("hw-symbol-fonts.docx")


def hw_page_picture():
    """A page colour and a tiled texture over it, as Word's Page Color > Fill
    Effects > Texture writes them: a VML background in w:background, shown by
    the settings' w:displayBackgroundShape. The texture is 32 pixels square,
    a dark left half beside a light right half, so its tiles can be seen."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = []
    for y in range(32):
        row = b""
        for x in range(32):
            # A little grain keeps the picture a picture, not a flat fill.
            grain = (x * 7 + y * 13) % 5
            row += bytes((120 + grain, 80 + grain, 40)) if x < 16 else bytes((235 - grain, 215 - grain, 170))
        rows.append(b"\0" + row)
    texture = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 32, 32, 8, 2, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
    background = ('<w:background w:color="FFFFCC"><v:background id="_x0000_s1025" o:bwmode="white" '
                  'fillcolor="#ffc" o:targetscreensize="1024,768"><v:fill r:id="rIdTexture" o:title="Grain" '
                  'color2="black" type="tile"/></v:background></w:background>')
    pkg = Package(para(run("Text over a tiled page.")))
    pkg.document = pkg.document.replace("<w:body>", background + "<w:body>", 1)
    pkg.part("word/media/texture.png", texture)
    pkg.rel("word/document.xml", "rIdTexture", f"{R}/image", "media/texture.png")
    pkg.part("word/settings.xml",
             f'<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
             '<w:displayBackgroundShape/></w:settings>', f"{WML}.settings+xml", kind=f"{R}/settings", rid="rIdSet")
    pkg.write("hw-page-picture.docx")


for make in (pd_runs, pd_paragraphs, pd_styles, pd_lists, pd_tables, pd_sections, pd_headers, pd_pictures, pd_breaks,
             pd_properties, pd_long, pd_notes, pd_comments, pd_links_fields, pd_changes, hw_ruby, hw_vml_pictures,
             hw_vml_group, hw_vml_group_text_box,
             hw_header_canvas, hw_body_canvas, hw_wps_shapes, hw_wpg_group, hw_w14_ink, hw_w15_choice, hw_spaces,
             hw_headings_plain, hw_headings_outline, hw_headings_mixed, hw_headings_own_styles, hw_emoji_symbols,
             hw_symbol_fonts, hw_vml_after_anchors, hw_page_picture):
    make()
